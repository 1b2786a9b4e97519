#include "console/console_printer.h"

#include "console/clamp.h"
#include "console/number_form.h"

namespace krelo {
namespace {

constexpr std::uint8_t blank = ' ';
// The attribute the model gives cells it has not written: those of a screen as found.
constexpr std::uint8_t untouchedAttribute = 0x07;
constexpr int fallbackColumns = 80;
constexpr int fallbackRows = 25;
// Used only when the backend has no storage for the size it reported.
platform::Cell fallbackCells[fallbackColumns * fallbackRows];

}  // namespace

void ConsolePrinter::start() {
    const platform::DisplayInfo info = platform::displayInfo();
    width_ = info.columns < 1 ? 1 : info.columns;
    height_ = info.rows < 2 ? 2 : info.rows;
    cells_ = platform::displayStorage(width_ * height_);
    if (cells_ == nullptr) {
        width_ = clamp(width_, 1, fallbackColumns);
        height_ = clamp(height_, 2, fallbackRows);
        cells_ = fallbackCells;
    }
    for (int i = 0; i < width_ * height_; ++i) cells_[i] = {blank, untouchedAttribute};

    row_ = clamp(info.cursorRow, 1, height_);
    column_ = clamp(info.cursorColumn, 1, width_);
    // The bottom row lies outside the text area: the writer starts on the row above
    // it, and the text area moves up one row to make room at the first screen operation.
    if (row_ == height_) {
        row_ = height_ - 1;
        scrollAtBegin_ = true;
    }
    untouchedRows_ = height_;
    outputRedirected_ = platform::outputRedirected();
    lines_ = outputRedirected_ || info.linesOnly;
    inputRedirected_ = platform::inputRedirected();
}

void ConsolePrinter::firstScreenOperation() {
    if (begun_) return;
    begun_ = true;
    platform::displayBegin();
}

// The first write of the text area makes the room for it that start() left to make;
// the screen is the printer's from then on.
void ConsolePrinter::takeTextArea() {
    firstScreenOperation();
    untouchedRows_ = 0;
    if (!scrollAtBegin_) return;
    scrollAtBegin_ = false;
    scrollTextArea();
}

// Console output goes where the cursor really is: on the bottom row when it was found
// there and the text area never made room.
void ConsolePrinter::beginConsoleOutput() {
    firstScreenOperation();
    if (consoleOutputBegun_) return;
    consoleOutputBegun_ = true;
    if (scrollAtBegin_) {
        scrollAtBegin_ = false;
        row_ = height_;
    }
}

void ConsolePrinter::hideCursor() {
    if (cursorHidden_) return;
    cursorHidden_ = true;
    platform::displayHideCursor();
}

void ConsolePrinter::fitRule(int length) {
    if (length == 0) return;
    const int position = lines_ ? outputColumn_ : column_;
    if (position != 1 && length > width_ - position + 1) lineEnd();
}

void ConsolePrinter::writeText(std::string_view text) {
    fitRule(static_cast<int>(text.size()));
    emit(text);
}

void ConsolePrinter::writePlain(std::int32_t value) { writeText(plainForm(value).view()); }

void ConsolePrinter::writePicture(std::string_view picture, std::int32_t value) {
    emit(pictureField(picture, value).view());
}

void ConsolePrinter::writeConsoleOutput(std::string_view text) {
    emit(text, Output::consoleOutput);
}

void ConsolePrinter::emit(std::string_view text, Output output) {
    if (text.empty()) return;
    if (lines_) {
        platform::outputWrite(text.data(), static_cast<int>(text.size()));
        outputColumn_ += static_cast<int>(text.size());
        return;
    }
    put(text, output);
}

// Report text takes the text attribute; console output changes only the characters, as
// the system's own output does, so each cell keeps the colours it had. A character after
// the last cell of a row goes to the next row in both.
void ConsolePrinter::put(std::string_view text, Output output) {
    const bool consoleOutput = output == Output::consoleOutput;
    if (consoleOutput) {
        beginConsoleOutput();
    } else {
        takeTextArea();
    }
    std::size_t done = 0;
    while (done < text.size()) {
        if (column_ == width_ + 1) nextRow(output);
        // What fits in the rest of the row goes to the display as one block.
        const std::size_t room = static_cast<std::size_t>(width_ - column_ + 1);
        const std::size_t left = text.size() - done;
        const int run = static_cast<int>(left < room ? left : room);
        platform::Cell* first = &cells_[index(row_, column_)];
        for (int i = 0; i < run; ++i) {
            first[i].character = static_cast<std::uint8_t>(text[done + i]);
            if (!consoleOutput) first[i].attribute = textAttribute_;
        }
        if (consoleOutput) {
            platform::consoleOutputWrite(row_, column_, first, run,
                                         row_ >= firstUntouchedRow()
                                             ? platform::CellColours::system
                                             : platform::CellColours::program);
        } else {
            platform::displayWrite(row_, column_, first, run);
        }
        column_ += run;
        done += static_cast<std::size_t>(run);
    }
}

void ConsolePrinter::lineEnd() {
    if (lines_) {
        platform::outputWrite("\r\n", 2);
        outputColumn_ = 1;
        platform::outputFlush();
        return;
    }
    nextRow(Output::textArea);
    redrawIfNeeded();
    platform::displayFlush();
}

// Redirected, the fatal report's lines end as the report's do.
void ConsolePrinter::consoleOutputLineEnd() {
    if (lines_) {
        lineEnd();
        return;
    }
    nextRow(Output::consoleOutput);
    redrawIfNeeded();
    platform::displayFlush();
}

// The text area scrolls above the bottom row; console output scrolls the whole screen.
void ConsolePrinter::nextRow(Output output) {
    if (output == Output::textArea) {
        takeTextArea();
        hideCursor();
        column_ = 1;
        if (row_ >= height_ - 1) {
            scrollTextArea();
        } else {
            ++row_;
        }
        platform::displayCursor(row_, column_);
        return;
    }
    beginConsoleOutput();
    platform::consoleOutputLineEnd(row_);
    column_ = 1;
    if (row_ < height_) {
        ++row_;
        return;
    }
    for (int r = 1; r < height_; ++r) {
        for (int c = 1; c <= width_; ++c) cells_[index(r, c)] = cells_[index(r + 1, c)];
    }
    blankRow(height_, untouchedAttribute);
    if (untouchedRows_ < height_) ++untouchedRows_;
}

void ConsolePrinter::scrollTextArea() {
    const int lastRow = height_ - 1;
    for (int r = 1; r < lastRow; ++r) {
        for (int c = 1; c <= width_; ++c) cells_[index(r, c)] = cells_[index(r + 1, c)];
    }
    blankRow(lastRow, fillAttribute_);
    platform::displayScrollUp(fillAttribute_);
}

void ConsolePrinter::blankRow(int row, std::uint8_t attribute) {
    for (int c = 1; c <= width_; ++c) cells_[index(row, c)] = {blank, attribute};
}

int ConsolePrinter::column() const { return column_ == width_ + 1 ? 1 : column_; }

void ConsolePrinter::setColours(int foreground, int background) {
    firstScreenOperation();
    textAttribute_ = fillAttribute_ = attributeOf(foreground, background);
}

void ConsolePrinter::clearScreen() {
    firstScreenOperation();
    scrollAtBegin_ = false;  // the clearing makes all the room
    untouchedRows_ = 0;
    for (int r = 1; r <= height_; ++r) blankRow(r, fillAttribute_);
    platform::displayClear(fillAttribute_);
    row_ = 1;
    column_ = 1;
    hideCursor();
    platform::displayCursor(row_, column_);
    platform::displayFlush();
}

// After a continue or a change of the window's size; only where the program writes
// anyway (flushes, line ends, the key poll, the end, the unmeasured wait for a fresh
// second), never inside a measured second.
void ConsolePrinter::redrawIfNeeded() {
    if (!platform::displayTakeBack()) return;
    for (int r = 1; r <= height_; ++r) {
        if (r == row_) continue;
        redrawRow(r);
    }
    // The writer's row last, so that a writer in the pending column is left there.
    redrawRow(row_);
    if (column_ <= width_) platform::displayCursor(row_, column_);
    platform::displayFlush();
}

void ConsolePrinter::redrawRow(int row) {
    const platform::Cell* first = &cells_[index(row, 1)];
    if (row >= firstUntouchedRow()) {
        platform::consoleOutputWrite(row, 1, first, width_, platform::CellColours::system);
    } else {
        platform::displayWrite(row, 1, first, width_);
    }
}

KeyText ConsolePrinter::pollKey() {
    redrawIfNeeded();
    if (inputRedirected_) {
        const int byte = platform::inputRead();
        if (byte == static_cast<int>(platform::InputByte::end)) return endOfInput();
        if (byte < 0) return noKey();
        return oneCharacter(static_cast<std::uint8_t>(byte));
    }
    platform::KeyRecord key{};
    if (!platform::keyboardKey(key)) return noKey();
    return keyTextOf(key);
}

void ConsolePrinter::awaitKey() {
    flush();
    platform::pauseBriefly();
    platform::keyboardDiscard();
    while (!platform::keyboardAwait()) redrawIfNeeded();
}

void ConsolePrinter::repaint() { redrawIfNeeded(); }

void ConsolePrinter::flush() {
    redrawIfNeeded();
    platform::displayFlush();
    platform::outputFlush();
}

void ConsolePrinter::finish() {
    if (finished_) return;
    finished_ = true;
    redrawIfNeeded();
    platform::outputFlush();
    platform::displayFlush();
    platform::displayEnd(row_, column_);
}

}  // namespace krelo
