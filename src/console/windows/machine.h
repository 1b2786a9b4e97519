// The facts of the machine the core asks for: the command line, the kind of display,
// where in the program a call came from. The clock is in clock.cpp.
#pragma once

namespace krelo::windows::machine {

// Keeps the command tail: the command line after the program's name, as bytes of the
// console's code page.
void setUp();

}  // namespace krelo::windows::machine
