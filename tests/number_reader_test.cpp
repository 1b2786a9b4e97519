#include "measure/number_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "measure/argument_text.h"
#include "measure/duration_range.h"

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
    int seconds;
    bool absent = false;
};

ReadCase reads(std::string tail, double x, int seconds) {
    return {std::move(tail), ReadOutcome::value, x, seconds};
}
ReadCase fails(std::string tail, ReadOutcome outcome) { return {std::move(tail), outcome, 0.0, 0}; }
ReadCase absent(std::string tail) { return {std::move(tail), ReadOutcome::value, 0.0, 30, true}; }

constexpr auto mismatch = ReadOutcome::typeMismatch;
constexpr auto overflow = ReadOutcome::overflow;
constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallest = std::numeric_limits<double>::denorm_min();

std::vector<ReadCase> readCases() {
    return {
        // The documented arguments.
        absent(""),
        absent("     "),
        reads("45", 45, 45),
        reads("   45", 45, 45),
        reads("4 5", 45, 45),
        reads("45X", 45, 45),
        reads("+45", 45, 45),
        reads("4.5E1", 45, 45),
        reads("4.5e1", 45, 45),
        reads("30 DAYS", 30, 30),
        reads("-45", -45, 30),
        reads("&H20", 32, 32),
        reads("&h20", 32, 32),
        reads("X45", 0, 30),
        reads("\t", 0, 30),
        reads("0.6", 0.6, 1),
        reads("1.5", 1.5, 2),
        reads("2.5", 2.5, 2),
        reads("3.5", 3.5, 4),
        reads("999.4", 999.4, 999),
        reads("999.5", 999.5, 1000),
        reads("1000", 1000, 30),
        reads("1E3", 1000, 30),
        reads("1,5", 1, 1),
        reads("12 34", 1234, 30),
        reads("1D2", 100, 100),
        reads("&O17", 15, 15),
        reads("&17", 15, 15),
        reads("&HFFFF", -1, 30),
        reads("30%", 30, 30),
        reads("0.4", 0.4, 0),
        reads("0.5", 0.5, 0),
        fails("3.5%", mismatch),
        fails("1E400", overflow),

        // Ampersand numbers: 32 bits gathered, a 16-bit reading when the top half is 0.
        reads("&H7FFF", 32767, 30),
        reads("&H8000", -32768, 30),
        reads("&H10000", 65536, 30),
        reads("&H7FFFFFFF", 2147483647, 30),
        reads("&H80000000", -2147483648.0, 30),
        reads("&HFFFFFFFF", -1, 30),
        reads("&H123456789", 0x23456789, 30),  // the oldest digit is pushed out
        reads("&H-1", -1, 30),
        reads("&H-FFFF", -65535, 30),
        reads("&H-8000", -32768, 30),
        reads("&H+3E7", 999, 999),
        reads("&H-0", 0, 30),
        reads("&hff", 255, 255),
        reads("&O77777", 32767, 30),
        reads("&O177777", -1, 30),
        reads("&o1747", 999, 999),
        reads("&O37777777777", -1, 30),
        reads("&O40000000000", 0, 30),
        reads("&19", 1, 1),  // 9 is no octal digit
        reads("&8", 0, 30),
        reads("&", 0, 30),
        reads("&H", 0, 30),
        reads("&HG1", 0, 30),
        reads("&H 20", 0, 30),  // no white space inside
        reads("&H2 0", 2, 2),
        reads("& H20", 0, 30),
        reads("\t\n &H20", 32, 32),

        // Type marks after ampersand numbers.
        reads("&H20%", 32, 32),
        reads("&HFFFF%", -1, 30),
        fails("&H10000%", mismatch),
        reads("&HFFFF8000%", -32768, 30),
        reads("&H10000&", 65536, 30),
        reads("&H20#", 32, 32),
        reads("&H20!", 32, 32),
        reads("&H20@", 32, 32),
        reads("&H20 %", 32, 32),  // the blank ends it, so no mark

        // Type marks after decimal numbers.
        reads("45%", 45, 45),
        reads("45&", 45, 45),
        reads("45 %", 45, 45),
        reads("45.", 45, 45),
        fails("45.%", mismatch),
        fails("45.&", mismatch),
        fails("45E%", mismatch),
        fails("45E0&", mismatch),
        reads("45.5#", 45.5, 46),
        reads("45.5!", 45.5, 46),
        reads("45.5@", 45.5, 46),
        reads("32767%", 32767, 30),
        reads("-32768%", -32768, 30),
        fails("32768%", mismatch),
        fails("70000%", mismatch),
        reads("70000&", 70000, 30),
        reads("2147483647&", 2147483647, 30),
        reads("-2147483648&", -2147483648.0, 30),
        fails("2147483648&", mismatch),
        fails("99999999999999999999999%", mismatch),
        fails("1E400%", overflow),

        // White space inside a decimal number, signs and points.
        reads("4\t5", 45, 45),
        reads("4\n5", 45, 45),
        reads("\n45", 45, 45),
        reads("- 4 5 . 2 5", -45.25, 30),
        reads("4.5 E 1", 45, 45),
        reads("4.5E- 1", 0.45, 0),
        reads("45-3", 45, 45),
        reads("45+3", 45, 45),
        reads("++45", 0, 30),
        reads("-+45", 0, 30),
        reads("-", 0, 30),
        reads("1.5.5", 1.5, 2),
        reads("1..5", 1, 1),
        reads("..5", 0.5, 0),  // a second point before any digit is passed over
        reads(".75", 0.75, 1),
        reads("45   ", 45, 45),

        // The exponent.
        reads("45E", 45, 45),
        reads("45D", 45, 45),
        reads("45E+", 45, 45),
        reads("45E-", 45, 45),
        reads("E5", 0, 30),
        reads("1E2E3", 100, 100),
        reads("25D-1", 2.5, 2),
        fails("1E99999", overflow),
        reads("1E-99999", 0, 30),
        reads("0E99999", 0, 30),
        reads("0.0E99999", 0, 30),
        fails("0.01E32767", overflow),

        // The double range: overflow at the largest double, the nearest value below.
        fails("-1E400", overflow),
        reads("1E308", 1e308, 30),
        reads("1.7976931348623157E308", largest, 30),
        reads("1.797693134862315708E308", largest, 30),
        fails("1.797693134862315709E308", overflow),
        reads("1E-400", 0, 30),
        reads("-1E-400", 0, 30),
        reads("-1E-330", 0, 30),
        reads("-0", 0, 30),
        reads("-0.0", 0, 30),
        reads("2E-324", 0, 30),
        reads("3E-324", smallest, 0),
        reads("-4.9E-324", -smallest, 30),
        reads("2.2250738585072014E-308", std::numeric_limits<double>::min(), 0),

        // Nearest doubles.
        reads("0.1", 0.1, 0),
        reads("0.3", 0.3, 0),
        reads("123.456", 123.456, 123),
        reads("1E-5", 1e-5, 0),
        reads("6.02214076E23", 6.02214076e23, 30),
        reads("999.99999999999999999", 1000, 30),  // rounds to 1000 before the range test
        reads("999.9999999999999", 999.9999999999999, 1000),

        // At most 19 significant digits; a dropped digit before the point is still a place.
        reads("12345678901234567890123", 1.234567890123456789e22, 30),
        reads("0000000000000000000000045", 45, 45),
        reads("0.00000000000000000000045", 4.5e-22, 0),
        // 2^53 + 1 is halfway between two doubles: the 19th digit tips it, the 20th not.
        reads("9007199254740993.001", 9007199254740994.0, 30),
        reads("9007199254740993.0001", 9007199254740992.0, 30),

        // Bytes above 127, and the carriage return or NUL that ends the tail.
        reads("45\xE1", 45, 45),
        reads("\xC4"
              "45",
              0, 30),
        reads("&H2\xFF", 2, 2),
        reads("45\r99", 45, 45),
        reads("4\r5", 4, 4),
        reads(std::string("4\0"
                          "5",
                          3),
              4, 4),
        absent("   \r45"),

        // Megabyte arguments.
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
        reads("&H" + repeated(megabyte, 'F'), -1, 30),
    };
}

TEST(NumberReader, ArgumentsTable) {
    for (const auto& c : readCases()) {
        SCOPED_TRACE(shown(c.tail));
        const ArgumentText text = ArgumentText::fromTail(c.tail);
        ASSERT_EQ(text.empty(), c.absent);
        if (c.absent) continue;

        const auto reading = readNumber(text);
        ASSERT_EQ(reading.outcome, c.outcome);
        if (c.outcome != ReadOutcome::value) continue;
        // Bit for bit: minus 0 differs from 0, and 0.1 must be the nearest double.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.value), std::bit_cast<std::uint64_t>(c.x))
            << "read " << testing::PrintToString(reading.value) << ", expected "
            << testing::PrintToString(c.x);
        const auto choice = durationFrom(reading.value);
        EXPECT_EQ(choice.accepted ? choice.seconds : 30, c.seconds);
    }
}

struct RangeCase {
    double x;
    bool accepted;
    int seconds;
};

TEST(DurationRange, RangeAndRoundingTable) {
    const RangeCase cases[] = {
        {0.0, false, 0},
        {-0.0, false, 0},
        {-45, false, 0},
        {1000, false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {smallest, true, 0},
        {0.5, true, 0},
        {0.5000000000000001, true, 1},
        {1, true, 1},
        {1.5, true, 2},
        {2.5, true, 2},
        {2.4999999999999996, true, 2},
        {45, true, 45},
        {998.5, true, 998},
        {999.4, true, 999},
        {999.5, true, 1000},
        {999.9999999999999, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.x));
        const auto choice = durationFrom(c.x);
        EXPECT_EQ(choice.accepted, c.accepted);
        EXPECT_EQ(choice.seconds, c.seconds);
    }
}

}  // namespace
