/*
 * Checks whole measuring runs by the screen they leave behind: how entries fall into rows, where
 * the rule line goes, how the text area scrolls and how a key ends a run. The fixture tests feed
 * scripted counts through the driver to a real printer on a fake machine. The last two tests call
 * runProgram() instead, where the counts come from readings of the fake clock. The machine is
 * global, so it is reset before each run, and the command tail, width, equipment and keys must be
 * set between that reset and the start of the run.
 */
#include "measure/run_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "measure/program.h"
#include "report_lines.h"
#include "screen_support.h"

namespace {

using namespace report_lines;

using screens::expected;
using screens::expectScreen;
using screens::rule;

// Replays the counts in a cycle, so one value can serve a run of any length; the list must not be
// empty, as the index is a remainder by its size. `next` itself is not wrapped and so tells how
// many seconds were measured, which several tests check.
struct ScriptedSampler {
    std::vector<std::int32_t> counts;
    std::size_t next = 0;
    std::int32_t measure() { return counts.at(next++ % counts.size()); }
};

class Driver : public ::testing::Test {
  protected:
    void SetUp() override { fake::reset(); }

    // One whole run, the end-of-run restore included; the fake's command tail is the
    // argument.
    int runOnce(std::vector<std::int32_t> counts) {
        sampler.counts = std::move(counts);
        // The printer was built before the test set up its machine. start() is the step that takes
        // up such settings as a width of 40 columns, so these must be in place by now.
        printer.start();
        krelo::RunDriver<ScriptedSampler> driver(printer, sampler);
        status = driver.run();
        printer.finish();
        return status;
    }

    krelo::ConsolePrinter printer;
    ScriptedSampler sampler;
    int status = -1;
};

TEST_F(Driver, DefaultRunOfThirtySecondsFillsRowsOneToTwentyThree) {
    std::vector<std::int32_t> counts;
    for (int i = 1; i <= 30; ++i) counts.push_back(i * 1111);
    EXPECT_EQ(runOnce(counts), 0);

    std::vector<std::string> rows =
        banner("30") + std::vector<std::string>{
                           "   #  1 =    1,111   #  2 =    2,222   #  3 =    3,333",
                           "   #  4 =    4,444   #  5 =    5,555   #  6 =    6,666",
                           "   #  7 =    7,777   #  8 =    8,888   #  9 =    9,999",
                           "   # 10 =   11,110   # 11 =   12,221   # 12 =   13,332",
                           "   # 13 =   14,443   # 14 =   15,554   # 15 =   16,665",
                           "   # 16 =   17,776   # 17 =   18,887   # 18 =   19,998",
                           "   # 19 =   21,109   # 20 =   22,220   # 21 =   23,331",
                           "   # 22 =   24,442   # 23 =   25,553   # 24 =   26,664",
                           "   # 25 =   27,775   # 26 =   28,886   # 27 =   29,997",
                           "   # 28 =   31,108   # 29 =   32,219   # 30 =   33,330",
                       };
    // 1111 * (1 + ... + 30) / 30 = 17220.5, truncated.
    rows = rows + std::vector<std::string>{rule} + summary("30", " 17,220");
    expectScreen(printer, expected(rows));
    // Eight banner lines, ten rows of entries, the rule line and four summary lines make 23, so
    // the cursor rests on row 24, the last of the text area, and nothing has scrolled.
    EXPECT_EQ(printer.cursorRow(), 24);
    EXPECT_EQ(fake::machine().endRow, 24);
    EXPECT_EQ(fake::machine().endColumn, 1);
}

TEST_F(Driver, ShortRunsPlaceTheRuleLineByTheFitRule) {
    struct Case {
        std::string argument;
        std::vector<std::string> rows;
    };
    const std::string e1 = "   #  1 =  123,456", e2 = "   #  2 =  123,456",
                      e3 = "   #  3 =  123,456", e4 = "   #  4 =  123,456";
    const Case cases[] = {
        // One more than a multiple of three: the rule follows the entry on its line.
        {"1", banner("1") + std::vector<std::string>{e1 + rule} + summary("1", "123,456")},
        // Two more: it does not fit in column 37 and starts on the next line.
        {"2", banner("2") + std::vector<std::string>{e1 + e2, rule} + summary("2", "123,456")},
        // A multiple of three: a fresh line after the full row.
        {"3", banner("3") + std::vector<std::string>{e1 + e2 + e3, rule} + summary("3", "123,456")},
        {"4",
         banner("4") + std::vector<std::string>{e1 + e2 + e3, e4 + rule} + summary("4", "123,456")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // The cases share one test, so machine, printer and sampler are all renewed for each.
        // runOnce() replaces the counts but leaves `next` alone, so without a fresh sampler the
        // check of `next` would include the earlier cases.
        SetUp();
        fake::machine().commandTail = c.argument;
        printer = krelo::ConsolePrinter();
        sampler = ScriptedSampler{};
        EXPECT_EQ(runOnce({123456}), 0);
        EXPECT_EQ(sampler.next, static_cast<std::size_t>(std::stoi(c.argument)));
        expectScreen(printer, expected(c.rows));
    }
}

// Entries of 22 characters (the overflow form) still make rows of three.
TEST_F(Driver, OverflowWidthCountsKeepThreeEntriesARow) {
    // The count needs ten characters and its field has seven, so it is printed whole behind a `%`.
    // Two entries end at 44 and a third still joins them, up to 66.
    EXPECT_EQ(runOnce({12345678}), 0);
    std::vector<std::string> rows =
        banner("30") + std::vector<std::string>{
                           "   #  1 =  %12,345,678   #  2 =  %12,345,678   #  3 =  %12,345,678",
                           "   #  4 =  %12,345,678   #  5 =  %12,345,678   #  6 =  %12,345,678",
                           "   #  7 =  %12,345,678   #  8 =  %12,345,678   #  9 =  %12,345,678",
                           "   # 10 =  %12,345,678   # 11 =  %12,345,678   # 12 =  %12,345,678",
                           "   # 13 =  %12,345,678   # 14 =  %12,345,678   # 15 =  %12,345,678",
                           "   # 16 =  %12,345,678   # 17 =  %12,345,678   # 18 =  %12,345,678",
                           "   # 19 =  %12,345,678   # 20 =  %12,345,678   # 21 =  %12,345,678",
                           "   # 22 =  %12,345,678   # 23 =  %12,345,678   # 24 =  %12,345,678",
                           "   # 25 =  %12,345,678   # 26 =  %12,345,678   # 27 =  %12,345,678",
                           "   # 28 =  %12,345,678   # 29 =  %12,345,678   # 30 =  %12,345,678",
                       };
    rows = rows + std::vector<std::string>{rule} + summary("30", "%12,345,678");
    expectScreen(printer, expected(rows));
}

// Entries of 24 characters make rows of two; 28 lines scroll the text area five rows,
// and the bottom row stays as the clearing left it.
TEST_F(Driver, WideEntriesMakeRowsOfTwoAndTheRunScrolls) {
    // Two entries fill 48 columns, and no third one joins them. The thirty counts add up to
    // -3,703,703,670, below the 32-bit range, and the average still comes out as the count itself.
    EXPECT_EQ(runOnce({-123456789}), 0);
    std::vector<std::string> lines =
        banner("30") + std::vector<std::string>{
                           "   #  1 =  %-123,456,789   #  2 =  %-123,456,789",
                           "   #  3 =  %-123,456,789   #  4 =  %-123,456,789",
                           "   #  5 =  %-123,456,789   #  6 =  %-123,456,789",
                           "   #  7 =  %-123,456,789   #  8 =  %-123,456,789",
                           "   #  9 =  %-123,456,789   # 10 =  %-123,456,789",
                           "   # 11 =  %-123,456,789   # 12 =  %-123,456,789",
                           "   # 13 =  %-123,456,789   # 14 =  %-123,456,789",
                           "   # 15 =  %-123,456,789   # 16 =  %-123,456,789",
                           "   # 17 =  %-123,456,789   # 18 =  %-123,456,789",
                           "   # 19 =  %-123,456,789   # 20 =  %-123,456,789",
                           "   # 21 =  %-123,456,789   # 22 =  %-123,456,789",
                           "   # 23 =  %-123,456,789   # 24 =  %-123,456,789",
                           "   # 25 =  %-123,456,789   # 26 =  %-123,456,789",
                           "   # 27 =  %-123,456,789   # 28 =  %-123,456,789",
                           "   # 29 =  %-123,456,789   # 30 =  %-123,456,789",
                       };
    lines = lines + std::vector<std::string>{rule} + summary("30", "%-123,456,789");
    // The sum is 8 banner lines, 15 rows of entries, the rule line and 4 summary lines. It is an
    // ASSERT because the next line steps five elements into the vector.
    ASSERT_EQ(lines.size(), 28u);
    const std::vector<std::string> shown(lines.begin() + 5, lines.end());
    expectScreen(printer, expected(shown));
    EXPECT_EQ(printer.cursorRow(), 24);
}

TEST_F(Driver, KeyInTheFirstSecondHaltsAfterItsEntry) {
    fake::machine().keyPolls.push_back(krelo::platform::KeyRecord{'q', 0x10});
    EXPECT_EQ(runOnce({123456}), 0);
    expectScreen(printer, expected(banner("30") +
                                   std::vector<std::string>{
                                       "   #  1 =  123,456",
                                       " ********* Halting due to operator request. ***********"}));
    EXPECT_EQ(sampler.next, 1u);
    // Row 9 has the entry and row 10 the halting line, each with its line end, so the cursor is at
    // the start of row 11.
    EXPECT_EQ(fake::machine().endRow, 11);
    EXPECT_EQ(fake::machine().endColumn, 1);
}

// A halt after a full row: the row's own line end is the only one before the halting line.
TEST_F(Driver, BreakRecordAfterTheThirdEntryHaltsWithoutABlankLine) {
    // One poll is used up per second, so the record arrives after the third entry. It is all zeros
    // and still counts as a key: std::nullopt is what says no key, not a character of 0.
    fake::machine().keyPolls = {std::nullopt, std::nullopt, krelo::platform::KeyRecord{0, 0}};
    EXPECT_EQ(runOnce({5}), 0);
    expectScreen(printer, expected(banner("30") +
                                   std::vector<std::string>{
                                       "   #  1 =        5   #  2 =        5   #  3 =        5",
                                       " ********* Halting due to operator request. ***********"}));
}

TEST_F(Driver, MonochromeDisplayIsLightGreyOnBlack) {
    // The printer takes its attribute from the machine's equipment value, so this must be set
    // before runOnce(). The key just keeps the run to one second.
    fake::machine().equipment = 0x30 | 0x01;
    fake::machine().keyPolls.push_back(krelo::platform::KeyRecord{'q', 0x10});
    runOnce({1});
    EXPECT_EQ(printer.textAttribute(), 0x07);
    EXPECT_EQ(screens::modelOf(printer).attributes[24], std::string(80, '\x07'));
}

// A 32-bit total of thirty counts near two thousand million would wrap and give a
// negative average; the total is kept in 64 bits.
TEST_F(Driver, AverageOfCountsWhoseTotalPassesThirtyTwoBits) {
    // Fifteen of each make 60,000,000,015; divided by 30 that is 2,000,000,000.5, cut to
    // 2,000,000,000.
    EXPECT_EQ(runOnce({2000000000, 2000000001}), 0);
    EXPECT_EQ(screens::modelOf(printer).text[19].substr(0, 57),
              "      The average of the  30  amounts is:  %2,000,000,000");
}

// 999.5 rounds to 1000 seconds: the last index is two characters wider than its field,
// and the usage line still says 30.
TEST_F(Driver, ThousandSecondsPrintTheLastIndexInTheOverflowForm) {
    fake::machine().commandTail = "999.5";
    EXPECT_EQ(runOnce({123456}), 0);
    EXPECT_EQ(sampler.next, 1000u);
    const auto rows = screens::modelOf(printer).text;
    // 1000 entries make 333 full rows and one more: the last entry alone, 20 characters,
    // with the rule line after it on the same line.
    EXPECT_EQ(rows[17],
              "   #997 =  123,456   #998 =  123,456   #999 =  123,456" + std::string(26, ' '));
    EXPECT_EQ(rows[18], "   #%1000 =  123,456" + rule + std::string(5, ' '));
    EXPECT_EQ(rows[19].substr(0, 53), "      The average of the  1000  amounts is:  123,456 ");
}

// A 40-column screen: long lines wrap, short items move down by the fit rule, and the
// run's last lines scroll the text area.
TEST_F(Driver, FortyColumnScreen) {
    fake::machine().columns = 40;
    fake::machine().commandTail = "2";
    EXPECT_EQ(runOnce({123456}), 0);
    const std::string rule39 = " " + std::string(39, '\xC4'), rule15(15, '\xC4');
    // An item that does not fit moves down whole: after 28 characters, ` amounts is:  ` would end
    // at 42. An item longer than a row also starts on a fresh one, which leaves the six blanks
    // before it alone on theirs, and then wraps at 40.
    expectScreen(printer, expected(
                              {
                                  "  The resulting factor varies with effec",
                                  "tive cpu speed.",
                                  "  Run with and without LAN, MS Windows, ",
                                  "etc. installed.",
                                  "  Usage: krelo  [ 1 - 999 ]   ...default",
                                  " is 30 seconds.",
                                  "         pressing any key during run wil",
                                  "l halt program.",
                                  rule39,
                                  rule15,
                                  "   #  1 =  123,456   #  2 =  123,456",
                                  rule39,
                                  rule15,
                                  "      The average of the  2 ",
                                  " amounts is:  123,456",
                                  "      ",
                                  "Record this amount,   and the environmen",
                                  "t in",
                                  "      ",
                                  "which it was run in for comparison purpo",
                                  "ses.",
                                  rule39,
                                  rule15,
                              },
                              40, 25));
    EXPECT_EQ(fake::machine().endRow, 24);
}

// The real sampler and driver together, on the fake clock.
TEST(Program, RunsTheSamplerAndRestoresTheDisplay) {
    fake::reset();
    fake::machine().clock = fake::countingClock({3, 1, 4});
    // With no argument the run would last 30 seconds; the key at the third poll ends it, in step
    // with the three scripted counts.
    fake::machine().keyPolls = {std::nullopt, std::nullopt, krelo::platform::KeyRecord{'x', 0}};
    EXPECT_EQ(krelo::runProgram(), 0);
    const auto screen = screens::displayOf(fake::machine());
    EXPECT_EQ(screen.text[8].substr(0, 54),
              "   #  1 =        3   #  2 =        1   #  3 =        4");
    EXPECT_TRUE(fake::machine().ended);
    EXPECT_EQ(fake::machine().endRow, 11);
}

// A resize that lands inside a measured second: the count goes on untouched, and the
// screen is whole again after it.
TEST(Program, AResizeDuringAMeasuredSecondIsRepaintedAfterIt) {
    fake::reset();
    auto counting = fake::countingClock({3, 5, 4});
    // Wraps the counting clock to act at one exact reading. `reading` lives in the lambda and
    // changes with each call, hence mutable.
    fake::machine().clock = [counting, reading = 0]() mutable {
        if (++reading == 8) {
            // Fills the display with a mark the report does not contain, in another attribute, so
            // that a cell left unpainted shows up in the full comparison at the end.
            for (auto& cell : fake::machine().screen) cell = {'?', 0x07};
            fake::machine().redrawRequested = true;
        }
        return counting();
    };
    fake::machine().commandTail = "3";
    EXPECT_EQ(krelo::runProgram(), 0);
    EXPECT_EQ(fake::machine().redraws, 1);
    const auto screen = screens::displayOf(fake::machine());
    EXPECT_EQ(screen.text[8].substr(0, 54),
              "   #  1 =        3   #  2 =        5   #  3 =        4");
    std::vector<std::string> rows =
        banner("3") +
        std::vector<std::string>{"   #  1 =        3   #  2 =        5   #  3 =        4", rule} +
        summary("3", "      4");
    EXPECT_EQ(screen, expected(rows));
}

}  // namespace
