// The controlling terminal as a device: which descriptors show the display and give
// the keys, its modes taken for the run and given back, and what the signals' handlers
// (signals.h) do to it. The giving back is async-signal-safe and happens once per taking.
#pragma once

#include <string_view>

namespace krelo::posix::terminal {

// Chooses the descriptors: the display is standard output when it is a terminal, else
// /dev/tty when it opens, else none; the keyboard is standard input when it is a
// terminal. Changes nothing on the terminal.
void open();

int displayFd();   // -1 without a display
int keyboardFd();  // -1 when standard input is not a terminal
int replyFd();     // where the display's answers to queries arrive; -1 when nowhere

// The display's size; false when it is not known.
bool size(int& columns, int& rows);

// Saves the terminal's modes and sets those of the run: no line editing, echo, signal
// keys or flow control, reads that never wait.
void take();

// The bytes written to the display when it is given back: the restore for row,
// column (with rewrite written there, see putRestore) when the display was begun, none
// before. Called whenever the writer's position settles, so a signal finds it ready.
void prepareRestore(int row, int column, bool displayBegun, std::string_view rewrite = {});

// The last giving back, at the end of the run: prepared for row, column, then written,
// the modes restored. Later calls, and signals after it, do nothing.
void end(int row, int column, bool displayBegun, std::string_view rewrite = {});

// The same from the prepared restore, for a program that leaves without an end.
void endAsPrepared();

// True from a stop from outside (the terminal was given back, or SIGSTOP left it to
// the shell) until the terminal is taken again after the continue.
bool releasedByStop();

// After every continue: takes the terminal's modes again when the program is in the
// foreground. True when it did (the display must then be set up and redrawn).
bool takeAgain();

// Whether takeAgain could take the terminal now: the program is in the foreground.
bool takeAgainPossible();

// A run started in the background with the terminal as its standard input takes that
// keyboard once it is in the foreground: `fg` sends no continue to a job that runs. True
// when it did now; one look at the terminal's foreground (a system call) while waiting.
bool takeKeyboardInForeground();

// For the handlers, each async-signal-safe. At a stop from outside: the keys typed before
// it stashed (key_stash.h), the terminal given back. At a signal that ends the process:
// the terminal given back. After a continue, or a stop that did not happen: the run's
// modes again, when the program is in the foreground.
void giveBackAtStop();
void giveBackAtEnd();
void takeAtContinue();

}  // namespace krelo::posix::terminal
