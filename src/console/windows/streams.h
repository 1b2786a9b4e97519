// Standard output and standard input when they are not the console: bytes as they
// come, written and read without ever waiting on the program's account.
#pragma once

namespace krelo::windows::streams {

// Takes the redirection facts once, at start (a handle is redirected when it is no
// console), and chooses how standard input is read without waiting.
void setUp();

}  // namespace krelo::windows::streams
