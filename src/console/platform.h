// The operations krelo needs of the machine it runs on. The core (measure/ and
// console/) reaches the machine only through these; a backend (posix/, dos/, windows/,
// web/, or the tests' fake) defines them. A link-time seam: no virtual call, no platform struct.
//
// Where each group below is defined, in posix/ (Linux):
//   clock, command tail, equipment byte, code location   machine.cpp
//   redirection and standard streams                     streams.cpp
//   display                                              display.cpp
//   the terminal's modes and their restore               terminal.cpp
//   the signals behind them                              signals.cpp
//   keys typed before a stop, kept across it             key_stash.cpp
//   keyboard, pause                                      keyboard.cpp
// dos/ has machine, streams, display and keyboard, with break_handling.cpp for DOS's
// Ctrl-C vector; the tests' fake is tests/fake_platform.cpp; the Windows console backend
// is in windows/, the web page's in web/. What backends share is beside them: cp437.cpp
// (posix/, windows/, web/), and display_storage.cpp (displayStorage on the heap, for
// posix/ and windows/).
#pragma once

#include <cstdint>
#include <string_view>

namespace krelo::platform {

// ---- Clock -------------------------------------------------------------------

struct TimeOfDay {
    std::uint8_t hours;       // 0-23
    std::uint8_t minutes;     // 0-59
    std::uint8_t seconds;     // 0-59
    std::uint8_t hundredths;  // 0-99
};

// The local time of day, read afresh on every call; never cached. Where the clock
// cannot be read, the backend ends the program here: the display given back, a message
// on standard error, a non-zero status; it never returns a time that stands still.
TimeOfDay timeOfDay();

// ---- Start-up facts ----------------------------------------------------------

// The bytes that followed the program's name on its command line, as one text.
std::string_view commandTail();

// The low byte of the PC equipment word: bits 4-5 set (0x30) mean a monochrome display.
std::uint8_t equipmentByte();

// Whether standard output / standard input is something other than the console.
bool outputRedirected();
bool inputRedirected();

// ---- Display -----------------------------------------------------------------
// Rows and columns count from 1. The console printer owns the screen's contents;
// these calls only mirror its changes onto the real display.

struct Cell {
    std::uint8_t character;  // code page 437
    std::uint8_t attribute;  // PC text attribute: blink, background, foreground
};

struct DisplayInfo {
    int columns;       // at least 1
    int rows;          // at least 2
    int cursorRow;     // 1..rows; rows when the position is unknown
    int cursorColumn;  // 1..columns
    // A console that cannot place its cursor: the report goes to it as lines through the
    // standard output calls, as to a redirected output, but it is still the console.
    bool linesOnly = false;
};

// Called once at start; the display is not changed.
DisplayInfo displayInfo();

// Storage for the printer's model of columns x rows cells, obtained once at start.
Cell* displayStorage(int cellCount);

// The first screen operation of the run: take the display over (text mode, palette,
// the text area as the scrolling region).
void displayBegin();

// Cells written in one row, from column onwards.
void displayWrite(int row, int column, const Cell* cells, int count);

// The text area (rows 1..rows-1) moves up one row; its last row becomes blanks in fill.
void displayScrollUp(std::uint8_t fill);

// Every cell of every row, bottom row included, becomes a blank in fill.
void displayClear(std::uint8_t fill);

// Where the (hidden) cursor stands after a line end or a clearing.
void displayCursor(int row, int column);
void displayHideCursor();

// Sends what the calls above collected; at line ends, before every measured second
// and at every end.
void displayFlush();

// After the display had to be given up (a stop from outside and the continue), takes
// it back: its modes, the scrolling region and the hidden cursor set up again. Also
// after the window changed size, or could not show a scroll of the model (a window
// smaller than the screen). True once when it did; the printer then writes the whole
// screen again.
bool displayTakeBack();

// Whether displayTakeBack has a change of the window's size to take: a look at a flag,
// never a wait, since it is made between the readings of the unmeasured wait for a fresh
// second (never in the count), so that a repaint comes at once, not at the next entry.
// False where the display never changes size by itself. posix/ also takes a keyboard
// that waits for the foreground there, one system call in thousands of readings.
bool displayResized();

// The end of the run: the display's cursor shown at row, column with its shape from the
// start, the system's own settings put back; the cells keep their contents. Column
// columns + 1 is the pending column: what comes next starts on the next row, so nothing
// of the last row is overwritten.
void displayEnd(int row, int column);

// ---- Console output ----------------------------------------------------------
// The fatal report, as the system's own console output and not the text area: cells keep
// their colours; "untouched" cells (never written by the program) show in the system's own.

// The colours console output's cells show: the program's own (their attributes), or,
// for untouched cells, the system's.
enum class CellColours : std::uint8_t { program, system };

// Cells at row, column, each with the attribute it keeps (also redraws untouched rows).
void consoleOutputWrite(int row, int column, const Cell* cells, int count, CellColours colours);

// A line end (13 10) from row; on the bottom row the whole screen scrolls up a row.
void consoleOutputLineEnd(int row);

// ---- Keyboard ----------------------------------------------------------------

struct KeyRecord {
    std::uint8_t character;  // the key's character code, 0 for a key without one
    std::uint8_t scan;       // the PC scan code
};

// Takes one key out of the keyboard buffer when one is waiting; never waits.
bool keyboardKey(KeyRecord& key);

// For the fatal report's prompt: drop every key already waiting; then block (no busy
// loop) until one key is pressed and take the whole of it. False when the wait was
// broken off because the program was stopped and continued, or the window changed size:
// the caller redraws the screen and waits again.
void keyboardDiscard();
bool keyboardAwait();

// A short pause (about a quarter of a second), used only before the prompt's wait.
void pauseBriefly();

// ---- Standard streams --------------------------------------------------------

// Bytes for redirected standard output; written by outputFlush, failures ignored.
void outputWrite(const char* bytes, int count);
void outputFlush();

enum class InputByte : int { none = -1, end = -2 };

// One byte of redirected standard input (0-255), InputByte::none when none is ready
// yet, InputByte::end at the end of the input. Never waits.
int inputRead();

// ---- Fatal report ------------------------------------------------------------

// Where the failing call came from, as an offset into the program image (code
// location of the fatal error report).
std::uint32_t codeLocation(const void* returnAddress);

}  // namespace krelo::platform
