#include "console/posix/display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "console/clamp.h"
#include "console/posix/signals.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_codes.h"
#include "console/posix/write_all.h"

namespace krelo::posix::display {
namespace {

platform::DisplayInfo facts{80, 25, 25, 1};
// The terminal's window now, and the part of the model it has room for; the rest is not
// sent until the window grows again.
int windowColumns = 80;
int windowRows = 25;
int shownColumns = 80;
int shownRows = 25;
bool utf8 = false;

bool begun = false;
bool cursorHidden = false;
// Console output has begun: the whole screen scrolls, the text area's region is off.
bool consoleOutputBegun = false;
std::string pending;

// Where the terminal's own cursor stands, when that is known: after the last cell of a
// row it waits to wrap, so it is not.
int terminalRow = 0;
int terminalColumn = 0;
bool terminalKnown = false;
int terminalAttribute = -1;
constexpr int defaultColours = 0x100;  // the terminal's own, for untouched cells

// A scroll of the model that the window is too small to show: the next take-back
// repaints instead. While a repaint is collected, rows written to the model's last
// column are erased on to the window's.
bool repaintWanted = false;
bool repainting = false;
// A repaint for a size change alone: untouched cells hold what the screen showed before krelo
// (a shell's lines), which the terminal kept through the change and the model does not
// know, so only a row's text up to its last non-blank cell is written again. After a
// continue the shell may have written over them: then they are all written, blank.
bool keepUntouched = false;

// Where the writer's cursor stands, for a restore from a signal; one beyond the last
// column in the pending column, whose last cell is then written again by the restore.
int writerRow = 1;
int writerColumn = 1;
char lastCell[longestCode];
int lastCellLength = 0;

// A display whose write failed (EIO after a hang-up) is given up for the rest of the
// run: nothing more is sent, the model goes on alone.
bool failed = false;
bool drawing = true;

bool present() { return terminal::displayFd() >= 0 && !failed && drawing; }

void append(std::string_view bytes) { pending.append(bytes); }
void append(const char* begin, const char* end) {
    pending.append(begin, static_cast<std::size_t>(end - begin));
}

void moveTo(int row, int column) {
    if (terminalKnown && row == terminalRow && column == terminalColumn) return;
    char code[longestCode];
    append(code, putCursorTo(code, row, column));
    terminalRow = row;
    terminalColumn = column;
    terminalKnown = true;
}

void useAttribute(std::uint8_t attribute) {
    if (attribute == terminalAttribute) return;
    char code[longestCode];
    append(code, putAttribute(code, attribute));
    terminalAttribute = attribute;
}

void useColours(int colours) {
    if (colours != defaultColours) {
        useAttribute(static_cast<std::uint8_t>(colours));
    } else if (terminalAttribute != defaultColours) {
        append(defaultColoursCode);
        terminalAttribute = defaultColours;
    }
}

void useColoursOf(const platform::Cell& cell, bool untouched) {
    useColours(untouched ? defaultColours : cell.attribute);
}

void advance(int count) {
    terminalColumn += count;
    if (terminalColumn > shownColumns) terminalKnown = false;
}

void placeWriter(int row, int column) {
    writerRow = clamp(row, 1, shownRows);
    writerColumn = clamp(column, 1, shownColumns);
}

// The writer after the last cell of a row: that cell, as the restore writes it again.
void placeWriterPending(int row, const platform::Cell& cell, bool untouched) {
    writerRow = clamp(row, 1, shownRows);
    writerColumn = shownColumns + 1;
    char* end = untouched ? lastCell + defaultColoursCode.copy(lastCell, defaultColoursCode.size())
                          : putAttribute(lastCell, cell.attribute);
    end = putCharacter(end, cell.character, utf8);
    lastCellLength = static_cast<int>(end - lastCell);
}

std::string_view rewrite() {
    return writerColumn > shownColumns ? std::string_view(lastCell, lastCellLength)
                                       : std::string_view();
}
int restoreColumn() { return writerColumn > shownColumns ? shownColumns : writerColumn; }

void followWindow() {
    int columns = 0;
    int rows = 0;
    if (terminal::size(columns, rows)) {
        windowColumns = columns;
        windowRows = rows;
    }
    shownColumns = windowColumns < facts.columns ? windowColumns : facts.columns;
    shownRows = windowRows < facts.rows ? windowRows : facts.rows;
}

// The text area, rows 1 to R - 1, scrolls as the terminal's scrolling region; a text
// area of one row has none and scrolls by being blanked.
bool hasRegion() { return facts.rows - 1 >= 2 && facts.rows - 1 <= shownRows; }

// The text area's rows, or for console output the model's whole screen, cut to the
// window: a taller window must not scroll rows below the model, and a region that ends
// beyond the window is not one every terminal takes.
void appendRegion() {
    int bottom = consoleOutputBegun ? facts.rows : facts.rows - 1;
    if (bottom > windowRows) bottom = windowRows;
    char code[longestCode];
    if (bottom >= 2 && bottom < windowRows) {
        append(code, putScrollRegion(code, 1, bottom));
    } else {
        append(wholeScreenCode);
    }
    terminalKnown = false;
}

// A window larger than the model shows the terminal's own blank beyond it: erased in
// its default colours, never written. Cells written there, or erased in a colour, are
// taken as text by terminals that rewrap lines, and a window narrowed again after the
// run would wrap every row of the report.
void eraseBeyond(int row) {
    if (windowColumns <= facts.columns || row > windowRows) return;
    moveTo(row, facts.columns + 1);
    useColours(defaultColours);
    append(eraseRowRestCode);
}

void eraseBelow() {
    if (windowRows <= facts.rows) return;
    moveTo(facts.rows + 1, 1);
    useColours(defaultColours);
    append(eraseBelowCode);
}

void writeCells(int row, int column, const platform::Cell* cells, int count, bool untouched) {
    if (!present() || row < 1 || row > shownRows || column < 1 || column > shownColumns) return;
    if (untouched && repainting && keepUntouched) {
        while (count > 0 && cells[count - 1].character == ' ') --count;
    }
    if (count > shownColumns - column + 1) count = shownColumns - column + 1;
    if (count <= 0) return;
    moveTo(row, column);
    // A terminal that reflows its lines marks a row it wrapped at a narrower edge and
    // joins it with the next when the window grows; a row repainted over such a mark
    // would be joined too. Erased first, the row is the terminal's own again.
    if (repainting && !untouched && column == 1) {
        useColours(defaultColours);
        append(eraseRowRestCode);
    }
    char bytes[8];
    for (int i = 0; i < count; ++i) {
        useColoursOf(cells[i], untouched);
        append(bytes, putCharacter(bytes, cells[i].character, utf8));
    }
    advance(count);
    if (repainting && column + count > facts.columns) eraseBeyond(row);
    // A model as wide as the terminal waits to wrap where the terminal does.
    if (column + count > shownColumns && shownColumns == facts.columns) {
        placeWriterPending(row, cells[count - 1], untouched);
    } else {
        placeWriter(row, column + count);
    }
}

void beginConsoleOutput() {
    if (consoleOutputBegun) return;
    consoleOutputBegun = true;
    if (hasRegion() || windowRows > facts.rows) appendRegion();
}

// Blanks written, not erased: the fill colour must not depend on the terminal's erase.
void blankRow(int row, std::uint8_t fill) {
    if (row > shownRows) return;
    moveTo(row, 1);
    useAttribute(fill);
    pending.append(static_cast<std::size_t>(shownColumns), ' ');
    advance(shownColumns);
}

}  // namespace

void setUp(const platform::DisplayInfo& info, int realColumns, int realRows, bool utf8Locale) {
    facts = info;
    windowColumns = realColumns;
    windowRows = realRows;
    shownColumns = realColumns < info.columns ? realColumns : info.columns;
    shownRows = realRows < info.rows ? realRows : info.rows;
    utf8 = utf8Locale;
    begun = cursorHidden = consoleOutputBegun = terminalKnown = repaintWanted = repainting = false;
    terminalAttribute = -1;
    pending.clear();
    placeWriter(info.cursorRow, info.cursorColumn);
}

void drawNothing() { drawing = false; }

void leave() {
    platform::displayFlush();
    terminal::endAsPrepared();
}

}  // namespace krelo::posix::display

namespace krelo::platform {

using namespace krelo::posix;
using namespace krelo::posix::display;

DisplayInfo displayInfo() { return facts; }

// Nothing is shown yet: a size change before this needs no repaint, only the window's
// size. Automatic margins stay off, so that nothing wraps at a narrower window's edge.
void displayBegin() {
    begun = true;
    signals::takeResize();
    followWindow();
    if (!present()) return;
    append(marginsOffCode);
    if (hasRegion()) appendRegion();
}

void displayWrite(int row, int column, const Cell* cells, int count) {
    writeCells(row, column, cells, count, false);
}

void displayScrollUp(std::uint8_t fill) {
    if (!present()) return;
    const int last = facts.rows - 1;
    if (last > shownRows) {
        repaintWanted = true;  // the row that comes into view is not on the terminal
        return;
    }
    if (hasRegion()) {
        moveTo(last, 1);
        // The row scrolled in is erased in the colours in force, beyond the model too.
        if (windowColumns > facts.columns) useColours(defaultColours);
        append(indexCode);
    }
    blankRow(last, fill);
}

void displayClear(std::uint8_t fill) {
    if (!present()) return;
    for (int row = 1; row <= facts.rows; ++row) {
        blankRow(row, fill);
        eraseBeyond(row);
    }
    eraseBelow();
}

void displayCursor(int row, int column) {
    if (!present() || row < 1 || column < 1) return;
    placeWriter(row, column);
    moveTo(writerRow, writerColumn);
}

void displayHideCursor() {
    cursorHidden = true;
    if (present()) append(hideCursorCode);
}

void displayFlush() {
    repainting = false;
    // While the terminal is given up, the redraw after taking it again shows it all.
    if (!present() || terminal::releasedByStop()) {
        pending.clear();
        return;
    }
    // Ready before the bytes go out: a signal may cut their write short.
    terminal::prepareRestore(writerRow, restoreColumn(), begun, rewrite());
    if (!writeAll(terminal::displayFd(), pending.data(), pending.size())) failed = true;
    pending.clear();
}

// A stopped program's window may have changed without a signal to it (only the
// foreground hears of it), so a take-back looks at the size too. A size change while
// given up waits for the take-back.
bool displayTakeBack() {
    const bool back = terminal::takeAgain();
    if (!back && terminal::releasedByStop()) return false;
    const bool resized = signals::takeResize();
    if (back || resized) followWindow();
    const bool wanted = back || resized || repaintWanted;
    repaintWanted = false;
    if (!wanted || !begun || !present()) return false;
    terminalKnown = false;
    terminalAttribute = -1;
    append(marginsOffCode);
    appendRegion();
    if (cursorHidden) append(hideCursorCode);
    eraseBelow();
    repainting = true;
    keepUntouched = !back;
    return true;
}

bool displayResized() {
    // A keyboard waiting for `fg` is looked for here too, one system call in thousands of
    // unmeasured readings, so that keys typed after fg echo for a moment at most.
    static unsigned looks = 0;
    if (++looks % 4096 == 0) terminal::takeKeyboardInForeground();
    return signals::resizePending();
}

void displayEnd(int row, int column) {
    displayFlush();
    // In the pending column the last write left the writer there already.
    if (column <= facts.columns || writerColumn <= shownColumns) placeWriter(row, column);
    terminal::end(writerRow, restoreColumn(), begun && present(), rewrite());
}

// Untouched cells in the terminal's own colours; the program's own in theirs.
void consoleOutputWrite(int row, int column, const Cell* cells, int count, CellColours colours) {
    const bool untouched = colours == CellColours::system;
    if (!present()) return;
    beginConsoleOutput();
    writeCells(row, column, cells, count, untouched);
}

// From column 1 a line feed alone is the line end, whatever the terminal adds to it.
// Blanks scrolled in by it take the colours in force: the terminal's own.
void consoleOutputLineEnd(int row) {
    if (!present() || row < 1) return;
    beginConsoleOutput();
    if (row >= shownRows && (row < facts.rows || row > shownRows)) {
        // From the window's last row down nothing in view moves, but a scroll of the
        // model's bottom row brings rows into view the terminal does not have.
        if (row == facts.rows) repaintWanted = true;
        return;
    }
    moveTo(row, 1);
    useColoursOf(Cell{' ', 0}, true);
    append("\n");
    if (row < shownRows) ++row;
    terminalRow = row;
    terminalColumn = 1;
    placeWriter(row, 1);
}

}  // namespace krelo::platform
