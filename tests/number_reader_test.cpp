/*
 * Follows a command tail along the path that turns it into a duration: ArgumentText forms the
 * text, readNumber reads a double from it, and durationFrom checks the range and rounds to whole
 * seconds. Each stage has its own expectations, and one test then runs readDuration as a whole on
 * the fake machine. The rows of arguments.tsv serve both the staged checks and the whole reading,
 * so a row states its outcome, its value and its seconds together. Doubles travel between the
 * stages as 64-bit patterns, which lets the tests tell minus 0 from 0.
 */
#include "measure/number_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "measure/argument_text.h"
#include "measure/duration_argument.h"
#include "measure/duration_range.h"
#include "measure/fatal_error.h"

namespace {

using krelo::ArgumentText;
using krelo::durationFrom;
using krelo::readNumber;
using krelo::ReadOutcome;

constexpr std::size_t megabyte = std::size_t{1} << 20;

std::string repeated(std::size_t count, char c) { return std::string(count, c); }

// The tail as a trace line: control and high bytes escaped, long tails shortened.
std::string shown(const std::string& tail) {
    std::string text = "tail \"";
    for (std::size_t i = 0; i < tail.size() && i < 40; ++i) {
        // The cast keeps high bytes positive: where char is signed, 0x80 would reach snprintf as a
        // negative int and print as FFFFFF80.
        const auto byte = static_cast<unsigned char>(tail[i]);
        if (byte >= 32 && byte < 127) {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    if (tail.size() > 40) text += "...";
    return text + "\" (" + std::to_string(tail.size()) + " bytes)";
}

std::string formed(const ArgumentText& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) bytes += text[i];
    return bytes;
}

struct FormCase {
    std::string tail;
    std::string text;
};

TEST(ArgumentText, FormedFromTheTail) {
    // A tail holding a NUL is built with an explicit length, because a plain literal would end at
    // that byte. "4\0" and "5" are separate literals so that the 5 is not taken into the octal
    // escape.
    const std::vector<FormCase> cases = {
        {"", ""},
        {"    ", ""},
        {"\r45", ""},
        {"   \r45", ""},
        {std::string("  \0 45", 6), ""},
        {"45", "45"},
        {"   45", "45"},
        {"\t45", "\t45"},  // only blanks are skipped
        {"\n45", "\n45"},
        {"45   ", "45   "},  // trailing blanks stay
        {"4 5", "4 5"},
        {"45\r\n99", "45"},
        {std::string("4\0"
                     "5",
                     3),
         "4"},
        {"abc xyz", "ABC XYZ"},
        {"`az{@AZ[", "`AZ{@AZ["},  // the neighbours of a-z are not letters
        {"&h1f 4.5e1", "&H1F 4.5E1"},
        {"\x80\xE1\xFF\x7F\x01", "\x80\xE1\xFF\x7F\x01"},
        {"  " + repeated(megabyte, 'a') + "\rb", repeated(megabyte, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.tail));
        const ArgumentText text = ArgumentText::fromTail(c.tail);
        EXPECT_EQ(text.empty(), c.text.empty());
        EXPECT_EQ(formed(text), c.text);
    }
}

// One row per argument: the outcome of reading it, the value read and the seconds the
// run ends up with (30 when the value is out of range or the argument is absent).
struct ReadCase {
    std::string tail;
    ReadOutcome outcome;
    double x;
    // This is the final result with the default already applied: 0.1 is accepted and gives 0,
    // while -1 is refused and gives 30.
    int seconds;
    // Set when the tail must form an empty text. checkReadings then stops before readNumber, but
    // the readDuration test still expects the 30 seconds.
    bool absent = false;
};

ReadCase reads(std::string tail, double x, int seconds) {
    return {std::move(tail), ReadOutcome::value, x, seconds};
}
// The zeros only fill the row: after an error outcome neither the value nor the seconds are
// compared.
ReadCase fails(std::string tail, ReadOutcome outcome) { return {std::move(tail), outcome, 0.0, 0}; }

constexpr auto overflow = ReadOutcome::overflow;
// About 4.9E-324. A positive result above half of this must round up to it instead of vanishing to
// 0.
constexpr double smallest = std::numeric_limits<double>::denorm_min();

// The escapes of the table's argument column: \t \n \r \\ and \xHH.
std::string unescaped(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and stands for itself.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char c = text[++i];
        // Both hex digits must be there. \x0D becomes byte 13 and the index moves past the digits;
        // a cut-off \x4 falls to the other branch and gives the characters x4.
        if (c == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
    }
    return bytes;
}

// The table shared with the DOS tests, which run every row a DOS command line can carry.
std::vector<ReadCase> tableCases() {
    std::ifstream file(KRELO_TEST_DATA "/arguments.tsv");
    // EXPECT, not ASSERT, because a fatal assertion returns without a value and cannot be used in
    // a function that returns the cases.
    EXPECT_TRUE(file.is_open()) << KRELO_TEST_DATA "/arguments.tsv";
    std::vector<ReadCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        // An argument that itself begins with # has to be written \x23 in the table, or its row is
        // skipped as a comment.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream columns(line);
        // Columns are split before unescaping, so a tab inside an argument must be written \t.
        // Every row needs three fields, even an error row whose seconds are not read.
        for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
        EXPECT_GE(fields.size(), 3u) << line;
        if (fields.size() < 3) continue;
        const std::string tail = unescaped(fields[0]);
        const std::string& x = fields[1];
        if (x == "absent") {
            cases.push_back({tail, ReadOutcome::value, 0.0, 30, true});
        } else if (x == "mismatch") {
            cases.push_back(fails(tail, ReadOutcome::typeMismatch));
        } else if (x == "overflow") {
            cases.push_back(fails(tail, overflow));
        } else {
            // Literals in the table are exact or plainly the nearest double.
            cases.push_back(reads(tail, std::strtod(x.c_str(), nullptr), std::stoi(fields[2])));
        }
    }
    // Without this an empty table would let the tests that loop over it pass having checked
    // nothing.
    EXPECT_FALSE(cases.empty());
    return cases;
}

// Arguments too long for a table row.
std::vector<ReadCase> megabyteCases() {
    // In the last row with an exponent the 3 stands at decimal place 32767 + 324, so the value is
    // 3E-324. That is more than half of the smallest double and rounds up to it. The row of F
    // digits reads as -1, which is out of range and so ends at 30 seconds.
    return {
        reads(repeated(megabyte, ' ') + "45", 45, 45),
        reads("4" + repeated(megabyte, ' ') + "5", 45, 45),
        reads(repeated(megabyte, '0') + "45", 45, 45),
        reads("45." + repeated(megabyte, '9'), 46, 46),
        reads("0." + repeated(megabyte, '0') + "1", 0, 30),
        reads("45X" + repeated(megabyte, '7'), 45, 45),
        fails("1" + repeated(megabyte, '0'), overflow),
        fails("1" + repeated(megabyte, '0') + "%", overflow),
        fails("1E" + repeated(megabyte, '9'), overflow),
        // The exponent is capped before the places of the mantissa are added: 10^-1.
        reads("0." + repeated(32767, '0') + "1E99999", 0.1, 0),
        reads("0." + repeated(32767, '0') + "3E32767", 0.3, 0),
        reads("0." + repeated(32767 + 322, '0') + "1E32767", 1e-323, 0),
        reads("0." + repeated(32767 + 323, '0') + "3E32767", smallest, 0),
        reads("&H" + repeated(megabyte, 'F'), -1, 30),
    };
}

void checkReadings(const std::vector<ReadCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.tail));
        const ArgumentText text = ArgumentText::fromTail(c.tail);
        // The ASSERTs leave this helper at the first mismatch, since the value means nothing
        // unless the text and the outcome are right.
        ASSERT_EQ(text.empty(), c.absent);
        if (c.absent) continue;

        const auto reading = readNumber(text);
        ASSERT_EQ(reading.outcome, c.outcome);
        if (c.outcome != ReadOutcome::value) continue;
        // Bit for bit: minus 0 differs from 0, and 0.1 must be the nearest double.
        EXPECT_EQ(reading.value, std::bit_cast<std::uint64_t>(c.x))
            << "read " << std::hexfloat << std::bit_cast<double>(reading.value) << ", expected "
            << c.x;
        const auto choice = durationFrom(reading.value);
        // The 30 stands in for the caller's default, because durationFrom only reports a refusal.
        // An accepted 0 stays 0.
        EXPECT_EQ(choice.accepted ? choice.seconds : 30, c.seconds);
    }
}

TEST(NumberReader, ArgumentsTable) { checkReadings(tableCases()); }

TEST(NumberReader, MegabyteArguments) { checkReadings(megabyteCases()); }

// The table's seconds column through the whole reading of a command tail, as the run
// does it: a duration kept, a duration replaced, or the fatal error that ends the run,
// given back to the caller with nothing written.
TEST(DurationArgument, EveryTableRowGivesItsSecondsOrItsError) {
    for (const auto& c : tableCases()) {
        SCOPED_TRACE(shown(c.tail));
        // The machine is shared by all rows, so without a reset the output, prompt events and call
        // counts of one row would carry into the next.
        fake::reset();
        fake::machine().commandTail = c.tail;
        // The argument is the default, the seconds expected back for an absent or out-of-range
        // value.
        const krelo::DurationOutcome outcome = krelo::readDuration(30);
        switch (c.outcome) {
            case ReadOutcome::value:
                EXPECT_EQ(outcome.fatalError, "");
                EXPECT_EQ(outcome.seconds, c.seconds);
                break;
            case ReadOutcome::typeMismatch:
                EXPECT_EQ(outcome.fatalError, krelo::typeMismatch);
                break;
            case ReadOutcome::overflow:
                EXPECT_EQ(outcome.fatalError, krelo::overflowError);
                break;
        }
        EXPECT_EQ(fake::machine().beginCalls, 0) << "the reading wrote to the display";
        EXPECT_EQ(fake::machine().output, "") << "the reading wrote to standard output";
        EXPECT_TRUE(fake::machine().promptEvents.empty()) << "the reading waited for a key";
    }
}

struct RangeCase {
    double x;
    bool accepted;
    // Compared for refused values too: durationFrom must then give 0 and leave the default to its
    // caller.
    int seconds;
};

TEST(DurationRange, RangeAndRoundingTable) {
    // The range is judged before rounding: anything above 0 and below 1000 passes, so 999.5 is
    // accepted and becomes 1000, and the smallest double becomes 0. Halves go to the even
    // neighbour: 2.5 gives 2 and 5.5 gives 6. 0.49999999999999994 catches rounding done by adding
    // 0.5 and cutting off, since that sum already rounds to 1.
    const RangeCase cases[] = {
        {0.0, false, 0},
        {-0.0, false, 0},
        {-45, false, 0},
        {1000, false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {-smallest, false, 0},
        {-std::numeric_limits<double>::quiet_NaN(), false, 0},
        {smallest, true, 0},
        {std::numeric_limits<double>::min(), true, 0},
        {0.49999999999999994, true, 0},
        {0.5, true, 0},
        {0.5000000000000001, true, 1},
        {1, true, 1},
        {1.5, true, 2},
        {2.5, true, 2},
        {2.4999999999999996, true, 2},
        {4.5, true, 4},
        {5.5, true, 6},
        {45, true, 45},
        {511.5, true, 512},
        {512.5, true, 512},
        {998.5, true, 998},
        {999.4, true, 999},
        {999.5, true, 1000},
        {999.4999999999999, true, 999},
        {999.9999999999999, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.x));
        // Passing the bits, as readNumber's result does, keeps the sign of minus 0 and of the NaN
        // rows.
        const auto choice = durationFrom(std::bit_cast<std::uint64_t>(c.x));
        EXPECT_EQ(choice.accepted, c.accepted);
        EXPECT_EQ(choice.seconds, c.seconds);
    }
}

}  // namespace
