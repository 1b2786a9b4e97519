// Standard output and standard input when they are not the terminal: bytes as they
// come, written and read without ever waiting on the program's account.
#pragma once

namespace krelo::posix::streams {

// Takes the redirection facts once, at start.
void setUp();

}  // namespace krelo::posix::streams
