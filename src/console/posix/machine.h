// The facts of the machine the core asks for: the clock, the command line, the kind
// of display, where in the program a call came from.
#pragma once

#include <cstdint>

namespace krelo::posix::machine {

// The exit status when the time of day cannot be read: the message is on standard error.
constexpr int clockFailureStatus = 1;

// Keeps the arguments as the command tail: joined with one blank between them.
void setUp(int argc, char** argv);

// 0x30 for a monochrome display, 0x20 for a colour one.
void setEquipment(std::uint8_t equipment);

}  // namespace krelo::posix::machine
