/*
 * Compares two ways of writing a 32-bit integer with texts spelled out by hand. plainForm puts a
 * blank or a minus before the digits and a blank after them, while pictureField right-aligns the
 * number in a field as wide as its picture. A number too wide for the field is written whole
 * behind a percent sign. One table drives both functions, and a second test takes pictures of
 * unusual shape.
 */
#include "console/number_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct FormCase {
    std::int32_t value;
    const char* plain;
    const char* index;  // "###", or nullptr where the report never uses it
    const char* count;  // "###,###"
};

// '.' stands for a blank in the expectations.
std::string blanks(const char* shown) {
    std::string text = shown;
    for (char& c : text) {
        if (c == '.') c = ' ';
    }
    return text;
}

TEST(NumberForms, PlainAndPictureTable) {
    // The minus takes a place of its own, so -100 is too wide for "###" while 999 fits.
    const FormCase cases[] = {
        {0, ".0.", "..0", "......0"},
        {7, ".7.", "..7", "......7"},
        {30, ".30.", ".30", ".....30"},
        {999, ".999.", "999", "....999"},
        {1000, ".1000.", "%1000", "..1,000"},
        {12345, ".12345.", "%12345", ".12,345"},
        {999999, ".999999.", nullptr, "999,999"},
        {1000000, ".1000000.", nullptr, "%1,000,000"},
        {12345678, ".12345678.", nullptr, "%12,345,678"},
        {999999999, ".999999999.", nullptr, "%999,999,999"},
        {-5, "-5.", ".-5", ".....-5"},
        {-100, "-100.", "%-100", "...-100"},
        {-12345, "-12345.", "%-12345", "-12,345"},
        {-123456, "-123456.", nullptr, "%-123,456"},
        // More than four positions too wide: the same "%" form, never cut.
        {1000000000, ".1000000000.", "%1000000000", "%1,000,000,000"},
        {-100000000, "-100000000.", "%-100000000", "%-100,000,000"},
        {INT32_MAX, ".2147483647.", "%2147483647", "%2,147,483,647"},
        {INT32_MIN, "-2147483648.", "%-2147483648", "%-2,147,483,648"},
        {1000, ".1000.", "%1000", "..1,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(krelo::plainForm(c.value).view(), blanks(c.plain));
        if (c.index) {
            EXPECT_EQ(krelo::pictureField("###", c.value).view(), blanks(c.index));
        }
        EXPECT_EQ(krelo::pictureField("###,###", c.value).view(), blanks(c.count));
    }
}

// The comma's own position counts towards the width: 12,345 needs six places, so it overflows
// ",####" but fits ",#####". The empty picture has width zero, so even 0 gets the percent sign.
TEST(NumberForms, CommaAnywhereGroupsTheWholeField) {
    EXPECT_EQ(krelo::pictureField(",####", 12345).view(), "%12,345");
    EXPECT_EQ(krelo::pictureField(",#####", 12345).view(), "12,345");
    EXPECT_EQ(krelo::pictureField("#,##", 5).view(), "   5");
    EXPECT_EQ(krelo::pictureField("", 0).view(), "%0");
}

}  // namespace
