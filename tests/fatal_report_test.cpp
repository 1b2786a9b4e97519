// The fatal error report: its byte stream, its place on the screen, and its prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "measure/program.h"
#include "report_lines.h"
#include "screen_support.h"

namespace {

using namespace report_lines;

using screens::rule;

// The fake places every failing call at 0001:2345.
const std::string at = " in module ZRQKRELO at address 0001:2345";

const std::vector<std::string> prompt = {"pause", "discard", "await"};

struct Case {
    const char* argument;
    const char* error;
};
const Case argumentErrors[] = {
    {"3.5%", "Type mismatch"},
    {"70000%", "Type mismatch"},
    {"1E400", "Overflow"},
    {"&H7FFFFFFF&", nullptr},  // fits: no error, a run of 30 seconds
};

const std::string firstEntry = "   #  1 =        5";
const std::string halting = " ********* Halting due to operator request. ***********";

// For a row without an error: a run of 30 seconds, which the first second's key halts.
void scriptAHaltedRun() {
    fake::machine().clock = fake::countingClock({5});
    fake::machine().keyPolls.push_back(krelo::platform::KeyRecord{'x', 0x2D});
}

TEST(FatalReport, ArgumentErrorsComeBeforeTheClearingWithThePrompt) {
    for (const auto& c : argumentErrors) {
        SCOPED_TRACE(c.argument);
        fake::reset();
        fake::machine().commandTail = c.argument;
        fake::machine().cursorRow = 3;
        fake::machine().cursorColumn = 7;
        if (!c.error) {
            scriptAHaltedRun();
            EXPECT_EQ(krelo::runProgram(), 0);
            EXPECT_EQ(screens::displayOf(fake::machine()),
                      screens::expected(banner("30") + Lines{firstEntry, halting}));
            EXPECT_TRUE(fake::machine().promptEvents.empty());
            continue;
        }
        EXPECT_EQ(krelo::runProgram(), 255);
        // Not cleared: the report follows what the screen held, and like any console
        // output it leaves the colours of the cells it lands on as they were.
        const auto want = screens::expected(
            {"", "", "", std::string(c.error) + at, "", "Hit any key to return to system"}, 80, 25,
            0x07);
        EXPECT_EQ(screens::displayOf(fake::machine()), want);
        EXPECT_EQ(fake::machine().promptEvents, prompt);
        EXPECT_EQ(fake::machine().endRow, 7);
        EXPECT_EQ(fake::machine().endColumn, 1);
        EXPECT_EQ(fake::machine().readings, 0) << "nothing measured";
    }
}

TEST(FatalReport, RedirectedStreamsGetTheReportWithoutThePrompt) {
    for (bool outputRedirected : {true, false}) {
        for (const auto& c : argumentErrors) {
            SCOPED_TRACE(std::string(c.argument) + (outputRedirected ? " > file" : " < file"));
            fake::reset();
            fake::machine().commandTail = c.argument;
            fake::machine().outputRedirected = outputRedirected;
            fake::machine().inputRedirected = !outputRedirected;
            if (!c.error) {
                scriptAHaltedRun();
                EXPECT_EQ(krelo::runProgram(), 0);
                EXPECT_TRUE(fake::machine().promptEvents.empty());
                if (outputRedirected) {
                    std::string stream;
                    for (const auto& line : banner("30") + Lines{firstEntry, halting}) {
                        stream += line + "\r\n";
                    }
                    EXPECT_EQ(fake::machine().output, stream);
                } else {
                    // The empty input ends the run right after the first entry.
                    EXPECT_EQ(screens::displayOf(fake::machine()),
                              screens::expected(banner("30") + Lines{firstEntry}));
                }
                continue;
            }
            EXPECT_EQ(krelo::runProgram(), 255);
            EXPECT_TRUE(fake::machine().promptEvents.empty());
            if (outputRedirected) {
                EXPECT_EQ(fake::machine().output, "\r\n" + std::string(c.error) + at + "\r\n");
            } else {
                const std::string report = std::string(c.error) + at;
                EXPECT_EQ(screens::displayOf(fake::machine()).text[1].substr(0, report.size() + 1),
                          report + " ");
                EXPECT_EQ(fake::machine().endRow, 3);
            }
        }
    }
}

// A console that cannot place its cursor gets the report as lines, and still the prompt.
TEST(FatalReport, AConsoleOfLinesGetsTheReportAsLinesWithThePrompt) {
    for (const auto& c : argumentErrors) {
        if (!c.error) continue;
        SCOPED_TRACE(c.argument);
        fake::reset();
        fake::machine().commandTail = c.argument;
        fake::machine().linesOnly = true;
        EXPECT_EQ(krelo::runProgram(), 255);
        EXPECT_EQ(fake::machine().output, "\r\n" + std::string(c.error) + at +
                                              "\r\n\r\nHit any key to return to system\r\n");
        EXPECT_EQ(fake::machine().outputFlushed, fake::machine().output.size());
        EXPECT_EQ(fake::machine().promptEvents, prompt);
    }
}

TEST(FatalReport, ZeroDurationPrintsTheBannerAndTheRuleThenDivisionByZero) {
    fake::reset();
    fake::machine().commandTail = "0.4";
    EXPECT_EQ(krelo::runProgram(), 255);
    EXPECT_EQ(screens::displayOf(fake::machine()),
              screens::expected({
                  rule,
                  "",
                  "  A counter is incremented for each of  0  seconds.",
                  "  The resulting factor varies with effective cpu speed.",
                  "  Run with and without LAN, MS Windows, etc. installed.",
                  "  Usage: krelo  [ 1 - 999 ]   ...default is 30 seconds.",
                  "         pressing any key during run will halt program.",
                  rule,
                  rule,
                  "",
                  "Division by zero" + at,
                  "",
                  "Hit any key to return to system",
              }));
    EXPECT_EQ(fake::machine().promptEvents, prompt);
    EXPECT_EQ(fake::machine().readings, 0);
    EXPECT_EQ(fake::machine().endRow, 14);

    fake::reset();
    fake::machine().commandTail = "0.5";
    fake::machine().outputRedirected = true;
    EXPECT_EQ(krelo::runProgram(), 255);
    const std::string& out = fake::machine().output;
    const std::string tailWanted = rule + "\r\n" + rule + "\r\n\r\nDivision by zero" + at + "\r\n";
    ASSERT_GE(out.size(), tailWanted.size());
    EXPECT_EQ(out.substr(out.size() - tailWanted.size()), tailWanted);
    EXPECT_NE(out.find("each of  0  seconds."), std::string::npos);
}

// A screen as a shell leaves it: its lines from the top, in light grey on black.
std::vector<krelo::platform::Cell> shellScreen(const std::vector<std::string>& lines) {
    std::vector<krelo::platform::Cell> cells;
    for (int r = 0; r < 25; ++r) {
        std::string text = r < static_cast<int>(lines.size()) ? lines[r] : "";
        text.resize(80, ' ');
        for (unsigned char c : text) cells.push_back({c, 0x07});
    }
    return cells;
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> lines;
    for (int n = from; n <= to; ++n) lines.push_back(std::to_string(n));
    return lines;
}

// Rows of the fake display whose cells are all untouched (1) or none (0), else '?'.
std::string untouchedRows() {
    const auto& m = fake::machine();
    std::string rows;
    for (int r = 0; r < m.rows; ++r) {
        int untouched = 0;
        for (int c = 0; c < m.columns; ++c)
            untouched += m.untouched[static_cast<std::size_t>(r * m.columns + c)];
        rows += untouched == m.columns ? '1' : untouched == 0 ? '0' : '?';
    }
    return rows;
}

// Before the clearing, with the cursor on the bottom row of a full screen: the report is
// console output there, the whole screen scrolls up under it as a shell's output does,
// and every cell stays the screen's own. After a stop and continue at the prompt the
// model is drawn again: the report where it was, the cells it does not know blank.
TEST(FatalReport, OnTheBottomRowTheWholeScreenScrollsAndStaysFound) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at the prompt" : "straight");
        fake::reset();
        fake::machine().commandTail = "3.5%";
        fake::machine().cursorRow = 25;
        fake::machine().screenAtStart = shellScreen(numbers(37, 60));
        fake::machine().awaitBrokenOff = stopped ? 1 : 0;
        EXPECT_EQ(krelo::runProgram(), 255);
        std::vector<std::string> rows = stopped ? std::vector<std::string>(20) : numbers(41, 60);
        rows.insert(rows.end(), {"", "Type mismatch" + at, "", "Hit any key to return to system"});
        EXPECT_EQ(screens::displayOf(fake::machine()), screens::expected(rows, 80, 25, 0x07));
        EXPECT_EQ(untouchedRows(), std::string(25, '1'));
        EXPECT_EQ(fake::machine().endRow, 25);
        EXPECT_EQ(fake::machine().endColumn, 1);
    }
}

// After the clearing the cells are the program's: the report keeps their colours, and
// the rows the console's scroll brings in at the bottom are untouched ones. A stop and
// continue at the prompt draws exactly the same again.
TEST(FatalReport, AfterTheClearingTheReportKeepsTheColoursAndScrollsInFoundRows) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at the prompt" : "straight");
        fake::reset();
        fake::machine().commandTail = "0.5";
        fake::machine().rows = 12;
        fake::machine().awaitBrokenOff = stopped ? 1 : 0;
        EXPECT_EQ(krelo::runProgram(), 255);
        // The banner's first rule and blank row have scrolled off the top.
        Lines rows = banner("0") + Lines{rule, "", "Division by zero" + at, "",
                                         "Hit any key to return to system"};
        rows.erase(rows.begin(), rows.begin() + 2);
        auto want = screens::expected(rows, 80, 12);
        for (int r = 10; r < 12; ++r) want.attributes[r] = std::string(80, '\x07');
        EXPECT_EQ(screens::displayOf(fake::machine()), want);
        EXPECT_EQ(untouchedRows(), "000000000011");
        EXPECT_EQ(fake::machine().endRow, 12);
    }
}

// A stop and continue during the prompt's wait: the screen is drawn again and the wait
// goes on.
TEST(FatalReport, PromptWaitBrokenOffByAStopRedrawsAndWaitsAgain) {
    fake::reset();
    fake::machine().commandTail = "3.5%";
    fake::machine().awaitBrokenOff = 1;
    EXPECT_EQ(krelo::runProgram(), 255);
    const std::vector<std::string> events = {"pause", "discard", "await", "await"};
    EXPECT_EQ(fake::machine().promptEvents, events);
    EXPECT_FALSE(fake::machine().redrawRequested) << "the redraw was taken";
    EXPECT_EQ(screens::displayOf(fake::machine()).text[1].substr(0, 13), "Type mismatch");
}

}  // namespace
