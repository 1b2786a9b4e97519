// The start of krelo on Windows: everything platform.h needs is found out and set up
// here, once, before the core runs.
#pragma once

namespace krelo::windows {

// Keeps the command tail, takes the redirection facts, finds the console's screen and
// keyboard, takes their modes for the run and installs the control handler. The
// console is given back at the end of the run, on closing, log-off and shutdown, on a
// fault, and at exit if the run left without an end.
void start();

// After the run, once the console is given back: started from Explorer in a console of its
// own, which closes when krelo ends, waits for one key so that the report can be read.
void finish();

}  // namespace krelo::windows
