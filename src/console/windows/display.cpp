#include "console/windows/display.h"

#include <vector>

#include "console/clamp.h"
#include "console/cp437.h"
#include "console/windows/console_device.h"
#include "console/windows/window_view.h"

namespace krelo::windows::display {
namespace {

constexpr int largestSide = 1024;
constexpr int largestCallCells = 8000;  // 32 KB of CHAR_INFO

HANDLE screen = INVALID_HANDLE_VALUE;
platform::DisplayInfo facts{80, 25, 25, 1};
SHORT left = 0;  // the window's place in the screen buffer at start: the model's
SHORT top = 0;
WindowView seen{80, 25, 0, 0, 80, 25};  // the buffer and the window when last looked at
WORD ownAttribute = 0x07;               // the console's own, for the rows its output scrolls in
std::vector<CHAR_INFO> window;          // what the window shows once the collected cells are sent

bool begun = false;
// From a repaint's start to its flush: untouched cells past a row's last non-blank one keep
// what the console shows there (a shell's lines the model does not know).
bool repainting = false;
bool hideWanted = false;
bool hidden = false;
int cursorRow = 1;
int cursorColumn = 1;
bool cursorMoved = false;

// The collected cells lie in rows firstRow..lastRow, columns firstColumn..lastColumn.
int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;

bool present() { return screen != INVALID_HANDLE_VALUE; }

WindowView viewOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return {info.dwSize.X,
            info.dwSize.Y,
            info.srWindow.Left,
            info.srWindow.Top,
            info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool viewNow(WindowView& view) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!present() || !GetConsoleScreenBufferInfo(screen, &info)) return false;
    view = viewOf(info);
    return true;
}

CHAR_INFO& at(int row, int column) {
    return window[static_cast<std::size_t>((row - 1) * facts.columns + (column - 1))];
}

CHAR_INFO cellOf(platform::Cell cell) {
    CHAR_INFO out{};
    out.Char.UnicodeChar = static_cast<WCHAR>(cp437CodePoint(cell.character));
    out.Attributes = cell.attribute;
    return out;
}

// Older consoles refuse a call of more than 64 KiB of cells: a band of rows at a time.
int bandOf(int columns) { return columns >= largestCallCells ? 1 : largestCallCells / columns; }

void collect(int row, int fromColumn, int toColumn) {
    if (lastRow < firstRow) {
        firstRow = lastRow = row;
        firstColumn = fromColumn;
        lastColumn = toColumn;
        return;
    }
    if (row < firstRow) firstRow = row;
    if (row > lastRow) lastRow = row;
    if (fromColumn < firstColumn) firstColumn = fromColumn;
    if (toColumn > lastColumn) lastColumn = toColumn;
}

// With the console locked for writing.
void sendCells() {
    if (lastRow < firstRow) return;
    const COORD size{static_cast<SHORT>(facts.columns), static_cast<SHORT>(facts.rows)};
    const int band = bandOf(lastColumn - firstColumn + 1);
    for (int row = firstRow; row <= lastRow; row += band) {
        const int last = row + band - 1 < lastRow ? row + band - 1 : lastRow;
        const COORD from{static_cast<SHORT>(firstColumn - 1), static_cast<SHORT>(row - 1)};
        SMALL_RECT region{
            static_cast<SHORT>(left + firstColumn - 1), static_cast<SHORT>(top + row - 1),
            static_cast<SHORT>(left + lastColumn - 1), static_cast<SHORT>(top + last - 1)};
        WriteConsoleOutputW(screen, window.data(), size, from, &region);
    }
    lastRow = firstRow - 1;
}

void blankRow(int row, std::uint8_t fill) {
    for (int column = 1; column <= facts.columns; ++column) at(row, column) = cellOf({' ', fill});
}

}  // namespace

platform::DisplayInfo setUp(HANDLE handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) {
        return facts;
    }
    screen = handle;
    seen = viewOf(info);
    ownAttribute = info.wAttributes;
    left = info.srWindow.Left;
    top = info.srWindow.Top;
    facts.columns = clamp(info.srWindow.Right - info.srWindow.Left + 1, 1, largestSide);
    facts.rows = clamp(info.srWindow.Bottom - info.srWindow.Top + 1, 2, largestSide);
    const int row = info.dwCursorPosition.Y - top + 1;
    const int column = info.dwCursorPosition.X - left + 1;
    const bool inside = row >= 1 && row <= facts.rows && column >= 1 && column <= facts.columns;
    facts.cursorRow = inside ? row : facts.rows;
    facts.cursorColumn = inside ? column : 1;

    window.assign(static_cast<std::size_t>(facts.columns * facts.rows), cellOf({' ', 0x07}));
    const COORD size{static_cast<SHORT>(facts.columns), static_cast<SHORT>(facts.rows)};
    const int band = bandOf(facts.columns);
    for (int row = 1; row <= facts.rows; row += band) {
        const int last = row + band - 1 < facts.rows ? row + band - 1 : facts.rows;
        SMALL_RECT region{left, static_cast<SHORT>(top + row - 1),
                          static_cast<SHORT>(left + facts.columns - 1),
                          static_cast<SHORT>(top + last - 1)};
        ReadConsoleOutputW(screen, window.data(), size, COORD{0, static_cast<SHORT>(row - 1)},
                           &region);
    }
    return facts;
}

bool windowChanged() {
    WindowView now{};
    return begun && viewNow(now) && placementAfter(seen, now, left, top).repaint;
}

}  // namespace krelo::windows::display

namespace krelo::platform {

using namespace krelo::windows;
using namespace krelo::windows::display;

DisplayInfo displayInfo() { return facts; }

void displayBegin() { begun = true; }

void displayWrite(int row, int column, const Cell* cells, int count) {
    if (!present() || row < 1 || row > facts.rows || column < 1 || column > facts.columns) return;
    count = clamp(count, 0, facts.columns - column + 1);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) at(row, column + i) = cellOf(cells[i]);
    collect(row, column, column + count - 1);
}

void displayScrollUp(std::uint8_t fill) {
    if (!present()) return;
    const int textRows = facts.rows - 1;
    if (textRows < 2) {
        blankRow(textRows, fill);
        collect(textRows, 1, facts.columns);
        return;
    }
    const bool writing = consoleDevice::lockForWriting();
    if (writing) sendCells();  // what was collected goes where it was written, before the move
    // Rows 2..R-1 move up over row 1; the bottom row is outside both rectangles.
    for (int row = 1; row < textRows; ++row) {
        for (int column = 1; column <= facts.columns; ++column) {
            at(row, column) = at(row + 1, column);
        }
    }
    blankRow(textRows, fill);
    if (!writing) return;
    const SMALL_RECT area{left, top, static_cast<SHORT>(left + facts.columns - 1),
                          static_cast<SHORT>(top + textRows - 1)};
    const SMALL_RECT moved{left, static_cast<SHORT>(top + 1), area.Right, area.Bottom};
    CHAR_INFO blank = cellOf({' ', fill});
    ScrollConsoleScreenBuffer(screen, &moved, &area, COORD{left, top}, &blank);
    consoleDevice::unlock();
}

namespace {
// The whole window moves up one row, the bottom row included, as the console's own
// output scrolls it; the new bottom row is blanks in the console's own colours.
void scrollWholeWindow() {
    const bool writing = consoleDevice::lockForWriting();
    if (writing) sendCells();
    for (int row = 1; row < facts.rows; ++row) {
        for (int column = 1; column <= facts.columns; ++column) {
            at(row, column) = at(row + 1, column);
        }
    }
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = ownAttribute;
    for (int column = 1; column <= facts.columns; ++column) at(facts.rows, column) = blank;
    if (!writing) return;
    const SMALL_RECT area{left, top, static_cast<SHORT>(left + facts.columns - 1),
                          static_cast<SHORT>(top + facts.rows - 1)};
    const SMALL_RECT moved{left, static_cast<SHORT>(top + 1), area.Right, area.Bottom};
    ScrollConsoleScreenBuffer(screen, &moved, &area, COORD{left, top}, &blank);
    consoleDevice::unlock();
}
}  // namespace

void displayClear(std::uint8_t fill) {
    if (!present()) return;
    for (int row = 1; row <= facts.rows; ++row) blankRow(row, fill);
    collect(1, 1, facts.columns);
    collect(facts.rows, 1, facts.columns);
}

void displayCursor(int row, int column) {
    if (!present() || row < 1 || column < 1) return;
    cursorRow = clamp(row, 1, facts.rows);
    cursorColumn = clamp(column, 1, facts.columns);
    cursorMoved = true;
}

void displayHideCursor() { hideWanted = true; }

void displayFlush() {
    repainting = false;
    if (!present() || !consoleDevice::lockForWriting()) return;
    sendCells();
    if (cursorMoved) {
        SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(left + cursorColumn - 1),
                                               static_cast<SHORT>(top + cursorRow - 1)});
        cursorMoved = false;
    }
    if (hideWanted && !hidden) {
        CONSOLE_CURSOR_INFO cursor{};
        if (!GetConsoleCursorInfo(screen, &cursor)) cursor.dwSize = 25;
        cursor.bVisible = FALSE;
        SetConsoleCursorInfo(screen, &cursor);
        hidden = true;
    }
    consoleDevice::placeWriter(left + cursorColumn - 1, top + cursorRow - 1, begun);
    consoleDevice::unlock();
}

// A size change is seen only by asking the console (a system call), at the points where
// the printer may repaint anyway; the wait for a fresh second does not ask.
bool displayResized() { return false; }

// A console program is never stopped, but its window or buffer may change size: the
// model, where it was written in the buffer, is written again and the window brought
// back to it.
bool displayTakeBack() {
    WindowView now{};
    if (!begun || !viewNow(now)) return false;
    const WindowPlacement placement = placementAfter(seen, now, left, top);
    if (!placement.repaint) return false;
    if (placement.moveWindow) {
        const SMALL_RECT place{static_cast<SHORT>(placement.left),
                               static_cast<SHORT>(placement.top),
                               static_cast<SHORT>(placement.left + now.columns - 1),
                               static_cast<SHORT>(placement.top + now.rows - 1)};
        SetConsoleWindowInfo(screen, TRUE, &place);
    }
    if (!viewNow(seen)) seen = now;
    hidden = false;  // a console may show its cursor again after a resize
    cursorMoved = true;
    repainting = true;
    // The whole window from the copy, untouched cells as they were shown.
    collect(1, 1, facts.columns);
    collect(facts.rows, 1, facts.columns);
    return true;
}

void displayEnd(int row, int column) {
    if (present() && row >= 1 && column >= 1) {
        if (column <= facts.columns) {
            displayCursor(row, column);
        } else if (row < facts.rows) {
            displayCursor(row + 1, 1);  // the pending column: the next row, nothing overwritten
        } else {
            consoleOutputLineEnd(row);
        }
    }
    displayFlush();
    consoleDevice::end();
}

// ---- Console output ----------------------------------------------------------------

// The characters only: every cell keeps the attribute the console shows, untouched or not.
void consoleOutputWrite(int row, int column, const Cell* cells, int count, CellColours colours) {
    const bool untouched = colours == CellColours::system;
    if (!present() || row < 1 || row > facts.rows || column < 1 || column > facts.columns) return;
    if (untouched && repainting) {
        while (count > 0 && cells[count - 1].character == ' ') --count;
    }
    count = clamp(count, 0, facts.columns - column + 1);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        at(row, column + i).Char.UnicodeChar =
            static_cast<WCHAR>(cp437CodePoint(cells[i].character));
    }
    collect(row, column, column + count - 1);
    displayCursor(row, column + count);  // the console's cursor follows its output
}

void consoleOutputLineEnd(int row) {
    if (!present() || row < 1 || row > facts.rows) return;
    if (row == facts.rows) scrollWholeWindow();
    displayCursor(row < facts.rows ? row + 1 : row, 1);
}

}  // namespace krelo::platform
