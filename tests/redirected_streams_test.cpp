// Standard output and input that are not the console: whole byte streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "measure/program.h"
#include "measure/run_driver.h"
#include "report_lines.h"
#include "screen_support.h"

namespace {

using namespace report_lines;

using screens::rule;

// The report as lines joined with CR LF; the last line is ended too.
std::string stream(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Checks, at every measured second, that all the bytes written so far were flushed.
struct FlushCheckingSampler {
    // Handed out in turn and then from the start again, so {123456} serves a run of any length.
    // The list must not be empty, because measure() takes a remainder by its size.
    std::vector<std::int32_t> counts;
    std::size_t next = 0;
    std::int32_t measure() {
        // Checked on entry, before the new count is taken, so text held back until a second has
        // passed fails here. EXPECT lets the run go on, and the message counts seconds from 1.
        EXPECT_EQ(fake::machine().outputFlushed, fake::machine().output.size())
            << "unflushed output before second " << next + 1;
        return counts.at(next++ % counts.size());
    }
};

// Runs the driver with standard output going to bytes, so that a test can compare those bytes
// whole. The state sits in the global fake machine: run() sets the command tail, and a test sets
// its input flags before calling run().
class Redirected : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        fake::machine().outputRedirected = true;
    }

    int run(const std::string& argument, std::vector<std::int32_t> counts) {
        fake::machine().commandTail = argument;
        sampler.counts = std::move(counts);
        // start() comes after the command tail and the redirection are set, and finish() after the
        // driver returns, so the tests judge the machine as a finished run leaves it.
        printer.start();
        krelo::RunDriver<FlushCheckingSampler> driver(printer, sampler);
        const int status = driver.run();
        printer.finish();
        return status;
    }

    // The screen: cleared to blue and nothing else, the column query stuck at 1.
    void expectOnlyTheClearedScreen() {
        // The report went to the output bytes, so the printer's model and the fake display must
        // both be 25 rows of 80 blanks in attribute 0x17.
        screens::expectScreen(printer, screens::expected({}));
        EXPECT_EQ(printer.cursorRow(), 1);
        EXPECT_EQ(printer.cursorColumn(), 1);
    }

    krelo::ConsolePrinter printer;
    FlushCheckingSampler sampler;
};

TEST_F(Redirected, FourSecondsJoinTheEntriesOnOneLine) {
    // An entry is 18 characters, so four take 72 of the 80 columns. The 55-character rule line
    // does not fit in the 8 left and starts a new line.
    EXPECT_EQ(run("4", {123456}), 0);
    EXPECT_EQ(fake::machine().output,
              stream(banner("4") +
                     std::vector<std::string>{
                         "   #  1 =  123,456   #  2 =  123,456   #  3 =  123,456   #  4 =  123,456",
                         rule} +
                     summary("4", "123,456")));
    EXPECT_EQ(fake::machine().outputFlushed, fake::machine().output.size());
    expectOnlyTheClearedScreen();
}

// The fifth entry's " =  " is the first item that does not fit before column 81.
TEST_F(Redirected, FiveSecondsBreakBeforeTheFifthEquals) {
    // Four entries and `   #  5` make 79 characters, and four more would reach 83. The remaining
    // 11 characters share their line with the rule line, 66 in all.
    EXPECT_EQ(run("5", {123456}), 0);
    EXPECT_EQ(
        fake::machine().output,
        stream(
            banner("5") +
            std::vector<std::string>{
                "   #  1 =  123,456   #  2 =  123,456   #  3 =  123,456   #  4 =  123,456   #  5",
                " =  123,456" + rule} +
            summary("5", "123,456")));
}

TEST_F(Redirected, FiveSecondsOfOverflowWidthCounts) {
    // Entries are 21 characters here. `   #  4 =  ` ends at 74 and the ten-character count still
    // follows it, up to 84: a count is not moved down on its own. The next entry starts the new
    // line.
    EXPECT_EQ(run("5", {1234567}), 0);
    EXPECT_EQ(fake::machine().output,
              stream(banner("5") +
                     std::vector<std::string>{
                         "   #  1 =  %1,234,567   #  2 =  %1,234,567   #  3 =  %1,234,567   #  4 "
                         "=  %1,234,567",
                         "   #  5 =  %1,234,567" + rule} +
                     summary("5", "%1,234,567")));
}

TEST_F(Redirected, DefaultRunOfOrdinaryAndOverflowCounts) {
    struct Case {
        std::int32_t count;
        std::vector<std::string> entries;
        std::string average;
    };
    // With ordinary counts the breaks alternate: one line ends at 79 characters, before ` =  `,
    // and the next at 83, where a count ran past column 80. In the overflow form a full line ends
    // at 88, after four entries of 22.
    const Case cases[] = {
        {123456,
         {"   #  1 =  123,456   #  2 =  123,456   #  3 =  123,456   #  4 =  123,456   #  5",
          " =  123,456   #  6 =  123,456   #  7 =  123,456   #  8 =  123,456   #  9 =  123,456",
          "   # 10 =  123,456   # 11 =  123,456   # 12 =  123,456   # 13 =  123,456   # 14",
          " =  123,456   # 15 =  123,456   # 16 =  123,456   # 17 =  123,456   # 18 =  123,456",
          "   # 19 =  123,456   # 20 =  123,456   # 21 =  123,456   # 22 =  123,456   # 23",
          " =  123,456   # 24 =  123,456   # 25 =  123,456   # 26 =  123,456   # 27 =  123,456",
          "   # 28 =  123,456   # 29 =  123,456   # 30 =  123,456", rule},
         "123,456"},
        {12345678,
         {"   #  1 =  %12,345,678   #  2 =  %12,345,678   #  3 =  %12,345,678   #  4 =  "
          "%12,345,678",
          "   #  5 =  %12,345,678   #  6 =  %12,345,678   #  7 =  %12,345,678   #  8 =  "
          "%12,345,678",
          "   #  9 =  %12,345,678   # 10 =  %12,345,678   # 11 =  %12,345,678   # 12 =  "
          "%12,345,678",
          "   # 13 =  %12,345,678   # 14 =  %12,345,678   # 15 =  %12,345,678   # 16 =  "
          "%12,345,678",
          "   # 17 =  %12,345,678   # 18 =  %12,345,678   # 19 =  %12,345,678   # 20 =  "
          "%12,345,678",
          "   # 21 =  %12,345,678   # 22 =  %12,345,678   # 23 =  %12,345,678   # 24 =  "
          "%12,345,678",
          "   # 25 =  %12,345,678   # 26 =  %12,345,678   # 27 =  %12,345,678   # 28 =  "
          "%12,345,678",
          "   # 29 =  %12,345,678   # 30 =  %12,345,678", rule},
         "%12,345,678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // GoogleTest calls SetUp() once for the whole test, so each case repeats it by hand;
        // otherwise the second case would find the first one's bytes in the output.
        SetUp();
        printer = krelo::ConsolePrinter();
        sampler = FlushCheckingSampler{};
        EXPECT_EQ(run("", {c.count}), 0);
        EXPECT_EQ(fake::machine().output,
                  stream(banner("30") + c.entries + summary("30", c.average)));
        expectOnlyTheClearedScreen();
    }
}

TEST_F(Redirected, KeyFromRedirectedInputHaltsWithTheHaltingLine) {
    fake::machine().inputRedirected = true;
    // The byte counts as a key press after the first entry. The entry's open line is ended before
    // the halting line, and no summary follows.
    fake::machine().inputBytes = "x";
    EXPECT_EQ(run("3", {123456}), 0);
    EXPECT_EQ(fake::machine().output,
              stream(banner("3") + std::vector<std::string>{
                                       "   #  1 =  123,456",
                                       " ********* Halting due to operator request. ***********"}));
}

// At the end of the input the run ends at once, with nothing more written.
TEST_F(Redirected, EndOfInputAfterTheFirstEntryEndsSilently) {
    fake::machine().inputRedirected = true;
    EXPECT_EQ(run("3", {123456}), 0);
    // The input has no bytes and is not held open, so its end is met after the first entry. That
    // entry's line stays without its CR LF.
    std::string want = stream(banner("3")) + "   #  1 =  123,456";
    EXPECT_EQ(fake::machine().output, want);
    EXPECT_EQ(fake::machine().outputFlushed, want.size());
    EXPECT_TRUE(fake::machine().ended);
}

TEST_F(Redirected, InputThatStaysOpenAndEmptyLetsTheRunFinish) {
    fake::machine().inputRedirected = true;
    // Held open, an empty input means no key yet rather than the end, so both seconds are measured
    // and the summary is printed.
    fake::machine().inputStaysOpen = true;
    EXPECT_EQ(run("2", {7}), 0);
    EXPECT_EQ(fake::machine().output,
              stream(banner("2") +
                     std::vector<std::string>{"   #  1 =        7   #  2 =        7", rule} +
                     summary("2", "      7")));
}

// Redirected input alone: the report is on the screen, the keys come from the bytes.
TEST(RedirectedInputOnly, EmptyInputEndsAfterTheFirstEntryOnTheScreen) {
    fake::reset();
    fake::machine().inputRedirected = true;
    fake::machine().clock = fake::countingClock({3});
    EXPECT_EQ(krelo::runProgram(), 0);
    const auto screen = screens::displayOf(fake::machine());
    EXPECT_EQ(screen.text[8].substr(0, 19), "   #  1 =        3 ");
    EXPECT_EQ(screen.text[9], std::string(80, ' '));
    // The banner fills rows 1 to 8 and the entry puts 18 characters on row 9, so the cursor is
    // left right behind them, with no line end.
    EXPECT_EQ(fake::machine().endRow, 9);
    EXPECT_EQ(fake::machine().endColumn, 19);
}

}  // namespace

// A console that cannot place its cursor gets the redirected report's lines; its keys
// come from the keyboard, as on any console.
TEST(ConsoleOfLines, GetsTheRedirectedReportAndItsKeyHalts) {
    fake::reset();
    fake::machine().linesOnly = true;
    // Two counts match the two polls below: the first finds no key, and the second halts the run
    // after entry 2.
    fake::machine().clock = fake::countingClock({123456, 123456});
    fake::machine().keyPolls = {std::nullopt, krelo::platform::KeyRecord{'x', 0x2D}};
    EXPECT_EQ(krelo::runProgram(), 0);
    EXPECT_EQ(
        fake::machine().output,
        stream(banner("30") + std::vector<std::string>{
                                  "   #  1 =  123,456   #  2 =  123,456",
                                  " ********* Halting due to operator request. ***********"}));
    EXPECT_EQ(fake::machine().outputFlushed, fake::machine().output.size());
    EXPECT_EQ(screens::displayOf(fake::machine()), screens::expected({}));
}
