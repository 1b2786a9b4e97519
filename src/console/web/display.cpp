// The screen is the page's: the printer's model, with the cursor, goes to the page at
// each flush, and the page draws it. Between flushes nothing is sent.
#include <emscripten/emscripten.h>

#include "console/platform.h"
#include "console/web/machine.h"

namespace krelo::platform {
namespace {

// The model's size on this backend, always; the page scales it to its window.
constexpr int columns = 80;
constexpr int rows = 25;

Cell cells[columns * rows];
int cursorRow = 1;
int cursorColumn = 1;
bool cursorShown = true;  // a console's cursor, until the run hides it
bool changed = true;

// clang-format off
EM_JS(void, kreloPostScreen, (const void* cells, int count, int row, int column, bool shown), {
    const screen = HEAPU8.slice(cells, cells + count);
    postMessage({type: 'screen', cells: screen, row: row, column: column, cursor: !!shown},
                [screen.buffer]);
});
// clang-format on

}  // namespace

// A fresh page: blank, with the cursor at the top.
DisplayInfo displayInfo() { return {columns, rows, 1, 1}; }

Cell* displayStorage(int cellCount) { return cellCount == columns * rows ? cells : nullptr; }

void displayBegin() { changed = true; }

// The model holds the cells already; the page is sent the whole of it at the flush.
void displayWrite(int, int, const Cell*, int) { changed = true; }
void displayScrollUp(std::uint8_t) { changed = true; }
void displayClear(std::uint8_t) { changed = true; }
void consoleOutputWrite(int, int, const Cell*, int, CellColours) { changed = true; }
void consoleOutputLineEnd(int) { changed = true; }

void displayCursor(int row, int column) {
    cursorRow = row;
    cursorColumn = column;
    changed = true;
}

void displayHideCursor() {
    cursorShown = false;
    changed = true;
}

void displayFlush() {
    web::takeZoneOffset();  // between seconds, never inside one
    if (!changed) return;
    changed = false;
    kreloPostScreen(cells, static_cast<int>(sizeof cells), cursorRow, cursorColumn, cursorShown);
}

// The page's window may change its size at any time: only the scale changes.
bool displayTakeBack() { return false; }

// The model's size never changes with the window: the page only scales it.
bool displayResized() { return false; }

void displayEnd(int row, int column) {
    cursorRow = row;
    cursorColumn = column;
    cursorShown = true;
    changed = true;
    displayFlush();
}

}  // namespace krelo::platform
