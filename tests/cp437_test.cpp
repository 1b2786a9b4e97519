// Code page 437 to and from Unicode and ASCII: what the POSIX and Windows backends
// share, run by both of their builds.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace krelo;

// The two expected values are independent: code 0xE1 must give U+00DF as its code point but a
// plain 'B' in ASCII.
struct Glyph {
    std::uint8_t code;
    std::uint32_t codePoint;
    char ascii;
};

const Glyph glyphs[] = {
    {0x00, 0x0020, ' '}, {0x01, 0x263A, 'o'}, {0x1B, 0x2190, '<'}, {0x41, 0x0041, 'A'},
    {0x7F, 0x2302, '^'}, {0x82, 0x00E9, 'e'}, {0x9E, 0x20A7, 'P'}, {0xB3, 0x2502, '|'},
    {0xC4, 0x2500, '-'}, {0xCD, 0x2550, '='}, {0xDB, 0x2588, '#'}, {0xE1, 0x00DF, 'B'},
    {0xFD, 0x00B2, '2'}, {0xFF, 0x00A0, ' '},
};

TEST(CodePage437, ShowsEachCodeAsItsGlyphOrItsNearestAscii) {
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(cp437CodePoint(g.code), g.codePoint) << int(g.code);
        EXPECT_EQ(cp437Ascii(g.code), g.ascii) << int(g.code);
    }
}

TEST(CodePage437, EveryGlyphLeadsBackToItsCode) {
    // Starts at 1 because code 0 shares code point 0x20 with the blank, which leads back to 32.
    // The counter is an int since a std::uint8_t would wrap at 255 and never end the loop.
    for (int code = 1; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(cp437FromCodePoint(cp437CodePoint(c)), code);
        const char ascii = cp437Ascii(c);
        EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << code;  // never a control byte
    }
    EXPECT_EQ(cp437FromCodePoint(0x20), 0x20);  // a typed blank is 32, not 0
    EXPECT_EQ(cp437FromCodePoint(0x20AC), -1);  // the euro sign
    // Code 10 has a glyph of its own, so the line feed's code point belongs to no code.
    EXPECT_EQ(cp437FromCodePoint(0x0A), -1);
}

TEST(CodePage437, EncodesUtf8AtEveryLengthBoundary) {
    // Neighbours on both sides of each change in length, such as 0x7FF in two bytes and 0x800 in
    // three, then the last Unicode code point.
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& [codePoint, bytes] : cases) {
        char out[4];
        // The buffer has no terminator, so the returned length alone decides how much is compared.
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(encodeUtf8(codePoint, out))), bytes)
            << codePoint;
    }
}

}  // namespace
