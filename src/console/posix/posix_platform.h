// The start of krelo on a POSIX system: everything platform.h needs is found out and
// set up here, once, before the core runs.
#pragma once

namespace krelo::posix {

// Keeps the arguments, takes the redirection facts, finds the display and its size,
// installs the signal handlers, takes the terminal's modes for the run and reads the
// cursor position. The terminal is given back at the end of the run, on a terminating
// signal, and at exit if the run left without an end.
void start(int argc, char** argv);

}  // namespace krelo::posix
