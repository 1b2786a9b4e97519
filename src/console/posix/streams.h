// Standard output and standard input when they are not the terminal: bytes as they
// come, written and read without ever waiting on the program's account.
#pragma once

namespace krelo::posix::streams {

// Takes the redirection facts once, at start.
void setUp();

// Standard output is a terminal that cannot place its cursor: the report's lines go to
// it, each code page 437 character as UTF-8 or as its nearest ASCII.
void writeToTerminal(bool utf8);

}  // namespace krelo::posix::streams
