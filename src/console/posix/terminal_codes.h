// The bytes krelo sends to a terminal, made by small pure functions. Every escape
// sequence the POSIX backend uses is here:
//
//   ESC [ row ; col H     CUP     cursor to row, col (counted from 1)
//   ESC [ top ; bottom r  DECSTBM scrolling region rows top..bottom; homes the cursor
//   ESC [ r               DECSTBM the whole screen scrolls again; homes the cursor
//   ESC D                 IND     cursor down; at the region's bottom the region scrolls up
//   ESC [ 0 ; f ; b m     SGR     colours: reset, foreground 30-37/90-97, background 40-47,
//                                 then 5 for blink
//   ESC [ 0 m             SGR     the terminal's default colours
//   ESC [ ? 25 l / h      DECTCEM cursor hidden / shown
//   ESC [ K               EL      erases from the cursor to the end of its row
//   ESC [ J               ED      erases from the cursor to the end of the screen
//   ESC [ ? 7 l / h       DECAWM  automatic margins off / on: off, a cell written in a
//                                 row's last column leaves the cursor there, no wrap
//   ESC [ 6 n             DSR     asks for the cursor position: ESC [ row ; col R
//   ESC [ 5 n             DSR     asks for the status: ESC [ 0 n; sent after 6n, its
//                                 answer shows no position answer is coming
//
// The functions write at out and give the end; the caller provides the room, at most
// longestCode bytes per call.
#pragma once

#include <cstdint>
#include <string_view>

namespace krelo::posix {

inline constexpr int longestCode = 32;
// A restore, and a cell written again in it: a cursor move, two colour codes, the
// margins, the region and the cursor shown.
inline constexpr int longestRestore = 2 * longestCode;

inline constexpr std::string_view hideCursorCode = "\x1b[?25l";
inline constexpr std::string_view marginsOffCode = "\x1b[?7l";
inline constexpr std::string_view eraseRowRestCode = "\x1b[K";
inline constexpr std::string_view eraseBelowCode = "\x1b[J";
inline constexpr std::string_view wholeScreenCode = "\x1b[r";
inline constexpr std::string_view defaultColoursCode = "\x1b[0m";
inline constexpr std::string_view indexCode = "\033D";
inline constexpr std::string_view positionQueryCode = "\x1b[6n\x1b[5n";

char* putCursorTo(char* out, int row, int column);
char* putScrollRegion(char* out, int top, int bottom);

// The SGR for a PC attribute: PC colours 0-7 (black, blue, green, cyan, red, magenta,
// brown, light grey) as ANSI 30, 34, 32, 36, 31, 35, 33, 37, 8-15 as 90-97, bit 7 blink.
char* putAttribute(char* out, std::uint8_t attribute);

// One cell's character: UTF-8 of its code page 437 glyph, or its nearest ASCII.
char* putCharacter(char* out, std::uint8_t code, bool utf8);

// What gives the terminal back at an end: automatic margins on, the whole screen
// scrolling again, the cursor at row, column and shown, the default colours. The
// region's reset homes the cursor, so it comes before the move; the margins come before
// the rewrite, which must leave the terminal waiting to wrap. rewrite (at most longestCode bytes),
// when given, is written at the cursor: the last cell of a row written again leaves the terminal
// waiting to wrap, so that what comes next starts on the next row.
char* putRestore(char* out, int row, int column, std::string_view rewrite = {});

}  // namespace krelo::posix
