/*
 * Checks the code page 437 mapping in both directions. On the way out a code becomes its glyph in
 * UTF-8 or a similar ASCII character; on the way in a typed UTF-8 character is decoded to a code
 * point, which is then looked up as a code, with -1 for a character the page lacks. The UTF-8
 * encoder is also tested by itself.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/key_decoding.h"
#include "console/posix/terminal_codes.h"

namespace {

using namespace krelo;
using namespace krelo::posix;

std::string cellBytes(std::uint8_t code, bool utf8) {
    char bytes[8];
    // The returned length bounds the string, so the buffer needs no closing NUL.
    return {bytes, putCharacter(bytes, code, utf8)};
}

struct Glyph {
    std::uint8_t code;
    std::uint32_t codePoint;
    std::string utf8;
    char ascii;
};

const Glyph glyphs[] = {
    {0x00, 0x0020, " ", ' '},
    {0x01, 0x263A, "\xe2\x98\xba", 'o'},
    {0x1B, 0x2190, "\xe2\x86\x90", '<'},
    {0x41, 0x0041, "A", 'A'},
    {0x7F, 0x2302, "\xe2\x8c\x82", '^'},
    {0x82, 0x00E9, "\xc3\xa9", 'e'},
    {0x9E, 0x20A7, "\xe2\x82\xa7", 'P'},
    {0xB3, 0x2502, "\xe2\x94\x82", '|'},
    {0xC4, 0x2500, "\xe2\x94\x80", '-'},
    {0xCD, 0x2550, "\xe2\x95\x90", '='},
    {0xDB, 0x2588, "\xe2\x96\x88", '#'},
    {0xE1, 0x00DF, "\xc3\x9f", 'B'},
    {0xFD, 0x00B2, "\xc2\xb2", '2'},
    {0xFF, 0x00A0, "\xc2\xa0", ' '},
};

TEST(CodePage437, ShowsEachCodeAsItsGlyphOrItsNearestAscii) {
    for (const Glyph& g : glyphs) {
        // The int makes a failure print the code as a number, where a uint8_t would be streamed as
        // a character.
        EXPECT_EQ(cp437CodePoint(g.code), g.codePoint) << int(g.code);
        EXPECT_EQ(cellBytes(g.code, true), g.utf8) << int(g.code);
        EXPECT_EQ(cellBytes(g.code, false), std::string(1, g.ascii)) << int(g.code);
    }
}

TEST(CodePage437, EveryGlyphLeadsBackToItsCode) {
    // Code 0 is left out because it shares U+0020 with code 32, and looking up that code point
    // gives 32.
    for (int code = 1; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(cp437FromCodePoint(cp437CodePoint(c)), code);
        const char ascii = cp437Ascii(c);
        EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << code;  // never a control byte
    }
    EXPECT_EQ(cp437FromCodePoint(0x20), 0x20);  // a typed blank is 32, not 0
    EXPECT_EQ(cp437FromCodePoint(0x20AC), -1);  // the euro sign
    EXPECT_EQ(cp437FromCodePoint(0x0A), -1);
}

TEST(CodePage437, EncodesUtf8AtEveryLengthBoundary) {
    // The values stand on both sides of each step in length: U+007F is the last of one byte and
    // U+0080 the first of two, and so on up to U+10FFFF, the highest code point.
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
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(encodeUtf8(codePoint, out))), bytes)
            << codePoint;
    }
}

// Typed UTF-8 as the keyboard gives it: decoded, then mapped to its code.
TEST(CodePage437, TypedUtf8CharactersBecomeTheirCodes) {
    // The euro sign and the emoji decode properly but have no place in the code page, hence their
    // -1.
    const std::pair<std::string, int> cases[] = {
        {"\xc3\xa9", 0x82}, {"\xc3\x87", 0x80}, {"\xe2\x94\x80", 0xC4}, {"\xe2\x96\x88", 0xDB},
        {"\xcf\x80", 0xE3}, {"\xc2\xa0", 0xFF}, {"\xe2\x82\xac", -1},   {"\xf0\x9f\x98\x80", -1},
    };
    for (const auto& [typed, code] : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typed.data());
        const krelo::KeyDecoding decoded =
            krelo::decodeKey(bytes, static_cast<int>(typed.size()), false);
        ASSERT_EQ(decoded.match, krelo::KeyMatch::character);
        EXPECT_EQ(decoded.length, static_cast<int>(typed.size()));
        EXPECT_EQ(cp437FromCodePoint(decoded.codePoint), code) << typed;
    }
}

}  // namespace
