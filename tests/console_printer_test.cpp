#include "console/console_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_platform.h"
#include "screen_support.h"

namespace {

using screens::expected;
using screens::expectScreen;

class Printer : public ::testing::Test {
  protected:
    void SetUp() override { fake::reset(); }

    // A printer on a cleared light-grey-on-blue screen, as the run has it.
    krelo::ConsolePrinter& started(int columns = 80, int rows = 25) {
        fake::machine().columns = columns;
        fake::machine().rows = rows;
        printer.start();
        printer.setColours(7, 1);
        printer.clearScreen();
        return printer;
    }

    krelo::ConsolePrinter printer;
};

TEST_F(Printer, ClearingMakesTheWholeScreenBlueAndHomesTheCursor) {
    started();
    expectScreen(printer, expected({}));
    EXPECT_EQ(printer.cursorRow(), 1);
    EXPECT_EQ(printer.cursorColumn(), 1);
    EXPECT_EQ(printer.column(), 1);
    EXPECT_TRUE(fake::machine().cursorHidden);
    EXPECT_EQ(fake::machine().beginCalls, 1);
}

TEST_F(Printer, PendingColumnRules) {
    started();
    const std::string eighty(80, 'x');
    printer.writeText(eighty);
    EXPECT_EQ(printer.cursorRow(), 1);
    EXPECT_EQ(printer.cursorColumn(), 81) << "pending column";
    EXPECT_EQ(printer.column(), 1);
    printer.lineEnd();
    EXPECT_EQ(printer.cursorRow(), 2) << "a line end in the pending column advances one row";
    EXPECT_EQ(printer.cursorColumn(), 1);

    printer.writeText(eighty);
    printer.writeText("");  // an empty text never gets a line end
    EXPECT_EQ(printer.cursorRow(), 2);
    printer.writeConsoleOutput("abcde");  // five more start the next row
    expectScreen(printer, expected({eighty, eighty, "abcde"}));
    EXPECT_EQ(printer.column(), 6);
}

TEST_F(Printer, ColumnQueryAfterEntriesAndFullRows) {
    started();
    const std::string entry = "   #  1 =    1,234";  // 18 characters
    ASSERT_EQ(entry.size(), 18u);
    int want[] = {19, 37, 55};
    for (int expectedColumn : want) {
        printer.writeText(entry);
        EXPECT_EQ(printer.column(), expectedColumn);
    }
}

TEST_F(Printer, FitRuleTable) {
    struct Case {
        int startColumn;
        std::string text;
        bool plain;       // written as a plain number (the text is its digits)
        int row, column;  // where the item's first character lands
    };
    const Case cases[] = {
        {19, std::string(55, 'r'), false, 1, 19},  // 62 columns left: fits
        {37, std::string(55, 'r'), false, 2, 1},   // 44 left: moves down
        {26, std::string(55, 'r'), false, 1, 26},  // ends exactly in column 80
        {27, std::string(55, 'r'), false, 2, 1},
        {1, std::string(100, 'w'), false, 1, 1},  // longer than the row: wraps on
        {78, "7", true, 1, 78},                   // ·7· fits in 78..80
        {78, "30", true, 2, 1},                   // ·30· does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startColumn);
        SetUp();
        started();
        printer.writeConsoleOutput(std::string(static_cast<std::size_t>(c.startColumn - 1), '.'));
        if (c.plain) {
            printer.writePlain(std::stoi(c.text));
        } else {
            printer.writeText(c.text);
        }
        const char first = c.plain ? ' ' : c.text[0];
        EXPECT_EQ(printer.cell(c.row, c.column).character, static_cast<std::uint8_t>(first));
        if (c.row == 2) {
            EXPECT_EQ(printer.cell(1, c.startColumn).character, ' ');
        }
    }
}

TEST_F(Printer, PictureFieldIsSplitAtTheRightEdgeInsteadOfMoved) {
    started();
    printer.writeConsoleOutput(std::string(77, '.'));
    printer.writePicture("###,###", 1234567);  // "%1,234,567"
    expectScreen(printer, expected({std::string(77, '.') + "%1,", "234,567"}));
    EXPECT_EQ(printer.column(), 8);
}

TEST_F(Printer, LineEndOnTheLastTextRowScrollsAndLeavesTheBottomRow) {
    started(80, 5);
    printer.setColours(14, 4);  // new fill for the rows scrolled in
    for (const char* text : {"one", "two", "three", "four"}) {
        printer.writeText(text);
        printer.lineEnd();
    }
    // The fourth line end scrolled: the written characters carry the new attribute,
    // the blanks around them keep the clearing's, row 4 is fresh in the new fill and the
    // bottom row is untouched.
    auto want = expected({"two", "three", "four", "", ""}, 80, 5, 0x17);
    for (int r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < want.text[r].size(); ++c) {
            if (want.text[r][c] != ' ') want.attributes[r][c] = 0x4E;
        }
    }
    want.attributes[3] = std::string(80, '\x4E');
    expectScreen(printer, want);
    EXPECT_EQ(printer.cursorRow(), 4);
}

// What the screen showed before the run moves up with the text area, so the writer's
// row above the bottom one is free; the bottom row stays.
TEST_F(Printer, CursorFoundOnTheBottomRowStartsAboveItAndScrollsFirst) {
    fake::machine().columns = 10;
    fake::machine().rows = 5;
    fake::machine().cursorRow = 5;
    fake::machine().cursorColumn = 9;
    printer.start();
    EXPECT_EQ(printer.cursorRow(), 4);
    EXPECT_EQ(fake::machine().beginCalls, 0) << "the display is not touched at start";
    // The shell's lines, in colours of their own.
    for (int i = 0; i < 50; ++i) {
        fake::machine().screen[static_cast<std::size_t>(i)] = {
            static_cast<std::uint8_t>('a' + i / 10), 0x1E};
    }
    printer.writeText("x");
    EXPECT_EQ(fake::machine().beginCalls, 1);
    const std::string shell(10, '\x1E'), fill(10, '\x07');
    EXPECT_EQ(
        screens::displayOf(fake::machine()),
        (screens::Screen{{"bbbbbbbbbb", "cccccccccc", "dddddddddd", "        x ", "eeeeeeeeee"},
                         {shell, shell, shell, fill, shell}}));
    EXPECT_EQ(printer.cell(4, 9).character, 'x');
}

TEST_F(Printer, ColoursFormula) {
    struct Case {
        int foreground, background;
        std::uint8_t attribute;
    };
    const Case cases[] = {{7, 1, 0x17},  {7, 0, 0x07},   {15, 9, 0x1F},
                          {16, 0, 0x80}, {31, 15, 0xFF}, {0, 7, 0x70}};
    for (const auto& c : cases) {
        EXPECT_EQ(krelo::attributeOf(c.foreground, c.background), c.attribute);
    }
    started();
    printer.setColours(14, 4);
    EXPECT_EQ(printer.textAttribute(), 0x4E);
    EXPECT_EQ(printer.fillAttribute(), 0x4E);
    EXPECT_EQ(printer.cell(1, 1).attribute, 0x17) << "cells on the screen keep theirs";
}

TEST_F(Printer, TinyScreensHoldTheModel) {
    for (int columns : {1, 2, 3}) {
        for (int rows : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
            SetUp();
            fake::machine().columns = columns;
            fake::machine().rows = rows < 2 ? 2 : rows;  // the backend reports at least 2
            printer = krelo::ConsolePrinter();
            printer.start();
            printer.setColours(7, 1);
            printer.clearScreen();
            printer.writeText(screens::rule);
            printer.writePlain(-2147483647 - 1);
            printer.writePicture("###,###", 123456789);
            printer.lineEnd();
            EXPECT_GE(printer.cursorRow(), 1);
            EXPECT_LE(printer.cursorRow(), printer.height() - 1);
            EXPECT_EQ(screens::modelOf(printer), screens::displayOf(fake::machine()));
        }
    }
}

TEST_F(Printer, KeyPollTable) {
    using krelo::platform::KeyRecord;
    struct Case {
        KeyRecord record;
        std::string text;
    };
    const Case cases[] = {
        {{'x', 0x2D}, "x"},
        {{13, 0x1C}, "\r"},
        {{3, 0x2E}, "\x03"},
        {{0, 0x3B}, {"\0\x3B", 2}},
        {{0xE0, 0x48}, {"\0\x48", 2}},
        {{0xF0, 0x4D}, {"\0\x4D", 2}},
        {{0, 0}, {"\0\0", 2}},
        {{0xE0, 0}, "\xE0"},
        {{27, 0x01}, "\x1B"},
    };
    started();
    for (const auto& c : cases) fake::machine().keyPolls.push_back(c.record);
    for (const auto& c : cases) {
        const krelo::KeyText key = printer.pollKey();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.bytes),
                              static_cast<std::size_t>(key.length)),
                  c.text);
        EXPECT_FALSE(key.endOfInput);
    }
    EXPECT_TRUE(printer.pollKey().empty());
}

TEST_F(Printer, RedirectedInputIsTheKeyboardAndEndsAtItsEnd) {
    fake::machine().inputRedirected = true;
    fake::machine().inputBytes = std::string("a\0", 2);
    fake::machine().keyPolls.push_back(krelo::platform::KeyRecord{'k', 0});
    started();
    EXPECT_EQ(printer.pollKey().bytes[0], 'a');
    const auto nul = printer.pollKey();
    EXPECT_EQ(nul.length, 1);
    EXPECT_EQ(nul.bytes[0], 0);
    EXPECT_TRUE(printer.pollKey().endOfInput);
    EXPECT_EQ(fake::machine().keyboardCalls, 0) << "the keyboard is not looked at";

    SetUp();
    fake::machine().inputRedirected = true;
    fake::machine().inputStaysOpen = true;
    printer = krelo::ConsolePrinter();
    started();
    const auto none = printer.pollKey();
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.endOfInput);
}

TEST_F(Printer, RedrawWritesTheWholeModelAgain) {
    started(40, 6);
    printer.writeText("before the stop");
    printer.lineEnd();
    // The terminal lost its contents while the program was stopped.
    for (auto& cell : fake::machine().screen) cell = {'?', 0x07};
    fake::machine().redrawRequested = true;
    printer.pollKey();
    expectScreen(printer, expected({"before the stop"}, 40, 6));
}

// A change of the window's size is repainted at the next point where the printer sends
// anyway; a character write alone never repaints.
TEST_F(Printer, RepaintAfterAResizeComesAtTheNextSendingPoint) {
    const std::pair<const char*, void (*)(krelo::ConsolePrinter&)> points[] = {
        {"line end", [](krelo::ConsolePrinter& c) { c.lineEnd(); }},
        {"flush", [](krelo::ConsolePrinter& c) { c.flush(); }},
        {"key poll", [](krelo::ConsolePrinter& c) { c.pollKey(); }},
        {"console output line end", [](krelo::ConsolePrinter& c) { c.consoleOutputLineEnd(); }},
        {"finish", [](krelo::ConsolePrinter& c) { c.finish(); }},
    };
    for (const auto& [name, point] : points) {
        SCOPED_TRACE(name);
        SetUp();
        printer = krelo::ConsolePrinter();
        started(20, 5);
        printer.writeText("first");
        printer.lineEnd();
        // What a terminal's own rearranging leaves.
        for (auto& cell : fake::machine().screen) cell = {'?', 0x07};
        fake::machine().redrawRequested = true;
        printer.writeText("ab");
        EXPECT_EQ(fake::machine().redraws, 0) << "repainted at a character write";
        point(printer);
        EXPECT_EQ(fake::machine().redraws, 1);
        EXPECT_EQ(screens::displayOf(fake::machine()), screens::modelOf(printer));
    }
}

TEST_F(Printer, FinishShowsTheCursorWhereTheReportStoppedOnce) {
    started();
    printer.writeText("abc");
    printer.finish();
    printer.finish();
    EXPECT_TRUE(fake::machine().ended);
    EXPECT_EQ(fake::machine().endRow, 1);
    EXPECT_EQ(fake::machine().endColumn, 4);
}

}  // namespace

// A writer after the last cell of a row ends there, not on that cell: the backend must
// let what comes next start on the next row.
TEST_F(Printer, FinishInThePendingColumnSaysSo) {
    started(10, 5);
    printer.writeText(std::string(10, 'x'));
    printer.finish();
    EXPECT_EQ(fake::machine().endRow, 1);
    EXPECT_EQ(fake::machine().endColumn, 11);
}
