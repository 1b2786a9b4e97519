// The text writer through which the whole report reaches the screen: its own cursor on
// a W x R screen model, line ends and scrolling of the text area (rows 1..R-1), the fit
// rule, the column query, clearing and colours, the key poll; and, when standard
// output or input is not the console, the byte stream in place of the cells and the
// input byte in place of the keyboard.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/key_text.h"
#include "console/platform.h"

namespace krelo {

class ConsolePrinter {
  public:
    // Takes the screen over as it is: size, cursor position, stream redirection.
    // Changes nothing on the display.
    void start();

    void writeText(std::string_view text);  // fit rule, then the characters
    void writePlain(std::int32_t value);    // fit rule on the whole plain form
    void writePicture(std::string_view picture, std::int32_t value);  // no fit rule
    // The fatal report, as the system's console output puts it: no fit rule, each cell
    // keeps the attribute it had, and a line end on the bottom row scrolls the whole
    // screen, bottom row included.
    void writeConsoleOutput(std::string_view text);
    void consoleOutputLineEnd();  // the fatal report's line end
    void lineEnd();               // the report's line end
    int column() const;           // 1..W; 1 in the pending column

    void setColours(int foreground, int background);
    void clearScreen();

    KeyText pollKey();  // never waits
    // For the fatal report's prompt: a short pause, waiting keys dropped, one key awaited.
    void awaitKey();

    void flush();    // sends what is collected; before every measured second
    void repaint();  // the whole screen again now, when the display was taken back
    void finish();   // the end of every run: cursor shown, the system's settings back

    // The model, for tests and for redrawing.
    int width() const { return width_; }
    int height() const { return height_; }
    int cursorRow() const { return row_; }        // R only after console output
    int cursorColumn() const { return column_; }  // W + 1 is the pending column
    platform::Cell cell(int row, int column) const { return cells_[index(row, column)]; }
    std::uint8_t textAttribute() const { return textAttribute_; }
    std::uint8_t fillAttribute() const { return fillAttribute_; }
    bool outputIsRedirected() const { return outputRedirected_; }
    bool inputIsRedirected() const { return inputRedirected_; }
    // Cells the program never wrote, in the system's own colours: the bottom rows from
    // here on.
    int firstUntouchedRow() const { return height_ - untouchedRows_ + 1; }

  private:
    void fitRule(int length);
    // Where a text goes: the report's text area, or the console output of the fatal report.
    enum class Output { textArea, consoleOutput };
    void emit(std::string_view text, Output output = Output::textArea);
    void put(std::string_view text, Output output);
    // The writer to the start of the next row, in the model and on the display, at a line
    // end and past a row's last cell; nothing is flushed.
    void nextRow(Output output);
    void takeTextArea();
    void beginConsoleOutput();
    void scrollTextArea();
    void blankRow(int row, std::uint8_t attribute);
    void firstScreenOperation();
    void hideCursor();
    void redrawIfNeeded();
    void redrawRow(int row);
    int index(int row, int column) const { return (row - 1) * width_ + (column - 1); }

    platform::Cell* cells_ = nullptr;
    int width_ = 80;
    int height_ = 25;
    int row_ = 1;
    int column_ = 1;
    int outputColumn_ = 1;
    std::uint8_t textAttribute_ = 0x07;
    std::uint8_t fillAttribute_ = 0x07;
    bool outputRedirected_ = false;
    // Output as a stream of lines: redirected, or a console that cannot place its cursor.
    bool lines_ = false;
    bool inputRedirected_ = false;
    bool begun_ = false;
    bool cursorHidden_ = false;
    bool scrollAtBegin_ = false;
    bool consoleOutputBegun_ = false;  // the cursor may stand on row R from then on
    // The rows at the bottom that hold only untouched cells: all at start, none once the
    // printer writes the text area or clears, one more at every console scroll.
    int untouchedRows_ = 0;
    bool finished_ = false;
};

// The attribute byte for a foreground 0-31 and a background 0-15: blink from
// foreground 16 and up, the background's low three bits, the foreground's low four.
constexpr std::uint8_t attributeOf(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground >= 16 ? 128 : 0) + 16 * (background % 8) +
                                     (foreground % 16));
}

}  // namespace krelo
