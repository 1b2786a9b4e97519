// The characters of the terminal: cells as UTF-8 or ASCII bytes, typed UTF-8 as codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/platform.h"
#include "console/posix/key_decoding.h"
#include "console/posix/streams.h"
#include "console/posix/terminal_codes.h"

namespace {

using namespace krelo;
using namespace krelo::posix;

std::string cellBytes(std::uint8_t code, bool utf8) {
    char bytes[8];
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

TEST(TerminalCharacters, EachCodeGoesOutAsUtf8OrItsNearestAscii) {
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(cellBytes(g.code, true), g.utf8) << int(g.code);
        EXPECT_EQ(cellBytes(g.code, false), std::string(1, g.ascii)) << int(g.code);
    }
}

// A terminal that only takes lines gets the report's bytes as characters: ASCII and the
// line end as they are, every code from 80h up as its glyph.
TEST(TerminalCharacters, ATerminalOfLinesGetsEveryCodeFrom80hAsItsGlyph) {
    // 7Fh belongs to the ASCII part here and passes unchanged, although as a cell it is drawn as
    // U+2302.
    const std::string report = "A~\x7f\x80\xc4\xff\r\n";
    for (const bool utf8 : {true, false}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // Text still buffered for the real output has to leave before descriptor 1 is pointed at
        // the pipe, or it could end up among the bytes read back.
        std::fflush(stdout);
        const int savedOutput = dup(STDOUT_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        krelo::posix::streams::writeToTerminal(utf8);
        // The pipe is filled before it is read, which works because the output, 12 bytes at most,
        // is far below what a pipe holds.
        krelo::platform::outputWrite(report.data(), static_cast<int>(report.size()));
        // The flush must come before the old output is restored, or bytes still buffered would
        // miss the pipe.
        krelo::platform::outputFlush();
        dup2(savedOutput, STDOUT_FILENO);
        close(savedOutput);
        // Restoring descriptor 1 closed one write end and this closes the other; if one stayed
        // open, read would wait for more bytes instead of returning 0 at the end.
        close(ends[1]);
        std::string sent;
        char chunk[64];
        for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
            sent.append(chunk, static_cast<std::size_t>(n));
        }
        close(ends[0]);

        // The ASCII text is split into two literals because \x7fC would be taken as one long hex
        // escape. Codes 80h, C4h and FFh come out as C, - and a blank.
        EXPECT_EQ(sent, utf8 ? "A~\x7f\xc3\x87\xe2\x94\x80\xc2\xa0\r\n"
                             : "A~\x7f"
                               "C- \r\n");
    }
}

// Typed UTF-8 as the keyboard gives it: decoded, then mapped to its code.
TEST(TerminalCharacters, TypedUtf8CharactersBecomeTheirCodes) {
    const std::pair<std::string, int> cases[] = {
        {"\xc3\xa9", 0x82}, {"\xc3\x87", 0x80}, {"\xe2\x94\x80", 0xC4}, {"\xe2\x96\x88", 0xDB},
        {"\xcf\x80", 0xE3}, {"\xc2\xa0", 0xFF}, {"\xe2\x82\xac", -1},   {"\xf0\x9f\x98\x80", -1},
    };
    for (const auto& [typed, code] : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typed.data());
        // The false says that no more bytes follow, and the decoder must use up the whole typed
        // string as one character.
        const krelo::posix::KeyDecoding decoded =
            krelo::posix::decodeKey(bytes, static_cast<int>(typed.size()), false);
        ASSERT_EQ(decoded.match, krelo::posix::KeyMatch::character);
        EXPECT_EQ(decoded.length, static_cast<int>(typed.size()));
        EXPECT_EQ(cp437FromCodePoint(decoded.codePoint), code) << typed;
    }
}

}  // namespace
