// Services: video (int 10h) 00h set mode (only when the display is not in a text mode);
// 01h cursor shape; 02h/03h cursor position; 06h scroll up; 09h character and attribute
// (the bottom row); 0Ah character only (the fatal report's last column); 0Fh mode;
// 1130h rows (EGA and VGA only); 1002h palette; 0Bh CGA border; DOS (int 21h) 06h direct
// console output, for the fatal report; memory: the text page (B800h, B000h in mode 7),
// the page start 0040:004E.
#include "console/clamp.h"
#include "console/dos/break_handling.h"
#include "console/dos/machine.h"
#include "console/platform.h"

namespace krelo::platform {
namespace {

using dos::dosService;
using dos::Registers;
using dos::video;

constexpr std::uint16_t pageStartOffset = 0x4E;

constexpr std::uint16_t colourTextSegment = 0xB800;
constexpr std::uint16_t monochromeTextSegment = 0xB000;
constexpr std::uint8_t monochromeMode = 7;
constexpr std::uint16_t hiddenCursorShape = 0x2000;

// ---- Display state ---------------------------------------------------------------

struct Display {
    std::uint8_t mode = 3;
    std::uint8_t page = 0;
    int columns = 80;
    int rows = 25;
    std::uint16_t segment = colourTextSegment;
    std::uint16_t pageStart = 0;
    std::uint16_t cursorShape = 0x0607;
    bool egaOrVga = false;
    bool cga = false;         // cells go in during retrace; border through 0Bh
    bool switchMode = false;  // not in a text mode at start
    std::uint8_t startMode = 3;
    std::uint8_t textMode = 3;  // the mode of the run
    bool begun = false;
    bool ended = false;
} display;

// Room for the largest text screen a BIOS reports: 132 columns by 60 rows.
constexpr int storageCells = 132 * 60;
Cell storage[storageCells];

bool isTextMode(std::uint8_t mode) { return mode <= 3 || mode == monochromeMode; }

bool monochromeEquipment() { return (equipmentByte() & 0x30) == 0x30; }

// The standard 16-colour text palette and a black border, as the palette service wants it.
constexpr std::uint8_t textPalette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                          0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

void loadTextPalette() {
    if (!display.egaOrVga || display.mode == monochromeMode) return;
    Registers r{};
    r.ax = 0x1002;
    r.dx = dos::offsetOf(textPalette);
    r.es = dos::kreloCodeSegment();
    dos::kreloVideoService(&r);
}

void setCursor(int row, int column) {
    video(0x0200, dos::word(display.page, 0), 0,
          dos::word(static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1)));
}

}  // namespace

// ---- Display -----------------------------------------------------------------------

DisplayInfo displayInfo() {
    const Registers mode = video(0x0F00);
    display.mode = display.startMode = dos::low(mode.ax) & 0x7F;
    display.page = dos::high(mode.bx);
    display.columns = dos::high(mode.ax);

    // Only EGA and VGA know the font service; elsewhere it leaves the registers alone.
    const Registers font = video(0x1130, 0, 0, 24);
    display.egaOrVga = font.cx != 0;
    display.rows = display.egaOrVga ? dos::low(font.dx) + 1 : 25;

    const Registers cursor = video(0x0300, dos::word(display.page, 0));
    display.cursorShape = cursor.cx;
    int cursorRow = dos::high(cursor.dx) + 1;
    int cursorColumn = dos::low(cursor.dx) + 1;

    if (!isTextMode(display.mode)) {
        // The first screen operation switches to text, which blanks and homes.
        display.switchMode = true;
        const bool mono = monochromeEquipment() || display.mode == 0x0F;
        display.textMode = mono ? monochromeMode : display.columns == 40 ? 1 : 3;
        display.columns = display.textMode == 1 ? 40 : 80;
        display.rows = 25;
        display.page = 0;
        cursorRow = cursorColumn = 1;
    } else {
        display.textMode = display.mode;
    }
    const bool mono = display.textMode == monochromeMode;
    display.segment = mono ? monochromeTextSegment : colourTextSegment;
    display.pageStart =
        display.switchMode ? 0 : dos::kreloPeekWord(dos::biosDataSegment, pageStartOffset);
    display.cga = !display.egaOrVga && !mono;

    if (display.columns < 1) display.columns = 80;
    if (display.rows < 2) display.rows = 25;
    return {display.columns, display.rows, clamp(cursorRow, 1, display.rows),
            clamp(cursorColumn, 1, display.columns)};
}

Cell* displayStorage(int cellCount) {
    return cellCount > 0 && cellCount <= storageCells ? storage : nullptr;
}

void displayBegin() {
    if (display.begun) return;
    display.begun = true;
    if (display.switchMode) {
        video(display.textMode);
        display.mode = display.textMode;
    }
    loadTextPalette();
    if (display.cga) video(0x0B00, 0x0000);  // border black
}

void displayWrite(int row, int column, const Cell* cells, int count) {
    if (row < 1 || row > display.rows || column < 1 || column > display.columns) return;
    count = clamp(count, 0, display.columns - column + 1);
    const int cell = (row - 1) * display.columns + (column - 1);
    dos::kreloWriteCells(display.segment, static_cast<std::uint16_t>(display.pageStart + 2 * cell),
                         cells, count, display.cga);
}

namespace {
// The text area is rows 1..rows-1: the bottom row never scrolls.
std::uint16_t textAreaCorner() {
    return dos::word(static_cast<std::uint8_t>(display.rows - 2),
                     static_cast<std::uint8_t>(display.columns - 1));
}
}  // namespace

void displayScrollUp(std::uint8_t fill) {
    video(0x0601, dos::word(fill, 0), 0x0000, textAreaCorner());
}

void displayClear(std::uint8_t fill) {
    video(0x0600, dos::word(fill, 0), 0x0000, textAreaCorner());
    setCursor(display.rows, 1);
    video(0x0900 | ' ', dos::word(display.page, fill), static_cast<std::uint16_t>(display.columns));
}

void displayCursor(int row, int column) {
    setCursor(clamp(row, 1, display.rows), clamp(column, 1, display.columns));
}

void displayHideCursor() { video(0x0100, 0, hiddenCursorShape); }

void displayFlush() {}  // every call above has already reached the display

bool displayTakeBack() { return false; }

bool displayResized() { return false; }

namespace {
// The console's own output, which the BIOS teletype puts at its cursor: each cell keeps
// its attribute, and a line feed on the bottom row scrolls the whole screen. Never
// 0FFh, which asks 06h for a key instead.
void consoleOutputByte(char byte) { dosService(0x0600, 0, 0, static_cast<std::uint8_t>(byte)); }
}  // namespace

void displayEnd(int row, int column) {
    if (display.begun && !display.ended) {
        display.ended = true;
        loadTextPalette();
        if (display.switchMode) video(display.startMode);
        if (column <= display.columns) {
            displayCursor(row, column);
        } else if (row < display.rows) {
            displayCursor(row + 1, 1);  // the pending column: the next row, nothing overwritten
        } else {
            consoleOutputLineEnd(row);  // on the bottom row the screen moves up, as DOS does it
        }
        video(0x0100, 0, display.cursorShape);
    }
    dos::giveBreakHandlingBack();
}

// ---- Console output ----------------------------------------------------------------

// The BIOS teletype moves on to the next row (and scrolls) as soon as the last column is
// written; the writer waits for the next character to do so, as a terminal does. So the
// last column gets its character alone, the cursor staying there.
void consoleOutputWrite(int row, int column, const Cell* cells, int count, CellColours) {
    displayCursor(row, column);  // the BIOS cursor in step with the writer
    for (int i = 0; i < count; ++i) {
        if (column + i < display.columns) {
            consoleOutputByte(static_cast<char>(cells[i].character));
        } else {
            video(0x0A00 | cells[i].character, dos::word(display.page, 0), 1);
        }
    }
}

void consoleOutputLineEnd(int row) {
    displayCursor(row, 1);
    consoleOutputByte('\r');
    consoleOutputByte('\n');
}

}  // namespace krelo::platform
