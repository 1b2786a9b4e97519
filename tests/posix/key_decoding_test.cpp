#include "console/posix/key_decoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using krelo::posix::decodeKey;
using krelo::posix::KeyDecoding;
using krelo::posix::KeyMatch;

struct Case {
    std::string bytes;
    bool more;  // further bytes may still come
    KeyMatch match;
    int length;
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    std::uint32_t codePoint = 0;
    int row = 0;
    int column = 0;
};

constexpr bool more = true;
constexpr bool last = false;
constexpr KeyMatch key = KeyMatch::key;

// The run asks only whether a key came, but the key poll's text carries the PC scan
// code as its second character (F1 is 0 then 3Bh) on every backend alike: the values are
// that contract, so the table holds them.
const Case cases[] = {
    // Single bytes, Ctrl-Break's NUL and the control keys a raw terminal passes on.
    {"a", more, key, 1, 'a'},
    {"ab", more, key, 1, 'a'},
    {std::string(1, '\0'), more, key, 1, 0, 0},
    {"\x03", more, key, 1, 3},
    {"\r", more, key, 1, 13},
    {"\x1a", more, key, 1, 26},
    {"\x7f", more, key, 1, 0x7F},
    // Function keys in every form terminals send.
    {"\x1bOP", more, key, 3, 0, 0x3B},
    {"\x1bOS", more, key, 3, 0, 0x3E},
    {"\x1b[11~", more, key, 5, 0, 0x3B},
    {"\x1b[14~", more, key, 5, 0, 0x3E},
    {"\x1b[[A", more, key, 4, 0, 0x3B},
    {"\x1b[[E", more, key, 4, 0, 0x3F},
    {"\x1b[15~", more, key, 5, 0, 0x3F},
    {"\x1b[17~", more, key, 5, 0, 0x40},
    {"\x1b[21~", more, key, 5, 0, 0x44},
    {"\x1b[23~", more, key, 5, 0, 0x85},
    {"\x1b[24~x", more, key, 5, 0, 0x86},
    {"\x1b[16~", more, key, 5, 0x1B, 0},  // a gap in the numbering: unknown, one key
    // Cursor and editing keys.
    {"\x1b[A", more, key, 3, 0, 0x48},
    {"\x1b[B", more, key, 3, 0, 0x50},
    {"\x1b[C", more, key, 3, 0, 0x4D},
    {"\x1b[D", more, key, 3, 0, 0x4B},
    {"\x1bOA", more, key, 3, 0, 0x48},
    {"\x1bOD", more, key, 3, 0, 0x4B},
    {"\x1b[H", more, key, 3, 0, 0x47},
    {"\x1b[F", more, key, 3, 0, 0x4F},
    {"\x1bOH", more, key, 3, 0, 0x47},
    {"\x1bOF", more, key, 3, 0, 0x4F},
    {"\x1b[1~", more, key, 4, 0, 0x47},
    {"\x1b[2~", more, key, 4, 0, 0x52},
    {"\x1b[3~", more, key, 4, 0, 0x53},
    {"\x1b[4~", more, key, 4, 0, 0x4F},
    {"\x1b[5~", more, key, 4, 0, 0x49},
    {"\x1b[6~", more, key, 4, 0, 0x51},
    {"\x1b[7~", more, key, 4, 0, 0x47},
    {"\x1b[8~", more, key, 4, 0, 0x4F},
    {"\x1b[Z", more, key, 3, 0, 0x0F},
    // Modified keys give the PC's modified scan codes.
    {"\x1b[1;5A", more, key, 6, 0, 0x8D},
    {"\x1b[1;5D", more, key, 6, 0, 0x73},
    {"\x1b[1;2A", more, key, 6, 0, 0x48},
    {"\x1b[1;3B", more, key, 6, 0, 0xA0},
    {"\x1b[1;7C", more, key, 6, 0, 0x74},  // Ctrl wins over Alt
    {"\x1b[1;9H", more, key, 6, 0, 0x97},  // Meta counts as Alt
    {"\x1b[3;5~", more, key, 6, 0, 0x93},
    {"\x1b[5;3~", more, key, 6, 0, 0x99},
    {"\x1b[15;2~", more, key, 7, 0, 0x58},
    {"\x1b[24;5~", more, key, 7, 0, 0x8A},
    {"\x1b[1;2P", more, key, 6, 0, 0x54},
    {"\x1b[1;5S", more, key, 6, 0, 0x61},
    {"\x1bO5P", more, key, 4, 0, 0x5E},
    {"\x1b[2;5A", more, key, 6, 0x1B, 0},  // a number where none belongs: unknown
    {"\x1b[1;5;3A", more, key, 8, 0x1B, 0},
    // Alt+letter and ESC on its own.
    {"\033a", more, key, 2, 0, 0x1E},
    {"\x1bZ", more, key, 2, 0, 0x2C},
    {"\x1bq", more, key, 2, 0, 0x10},
    {"\0331", more, key, 1, 0x1B},
    {"\x1b\x1b", more, key, 1, 0x1B},
    {"\x1b\x1b[A", more, key, 1, 0x1B},
    {"\x1bO\x03", more, key, 2, 0, 0x18},  // ESC O and no sequence: Alt+O
    {"\x1b[\x03", more, key, 1, 0x1B},     // ESC [ and no sequence: ESC, then the rest
    {"\x1b[200~", more, key, 6, 0x1B, 0},  // an unknown sequence is one key
    {"\x1b[?1;2c", more, key, 7, 0x1B, 0},
    // Cut short: partial while more may come, else the first byte alone.
    {"\x1b", more, KeyMatch::partial, 0},
    {"\x1b", last, key, 1, 0x1B},
    {"\x1b[", more, KeyMatch::partial, 0},
    {"\x1b[", last, key, 1, 0x1B},
    {"\x1b[1;5", more, KeyMatch::partial, 0},
    {"\x1b[1;5", last, key, 1, 0x1B},
    {"\x1b[[", more, KeyMatch::partial, 0},
    {"\x1b[[", last, key, 1, 0x1B},
    {"\x1bO", more, KeyMatch::partial, 0},
    {"\x1bO", last, key, 2, 0, 0x18},
    {"\x1b[" + std::string(40, '1'), more, key, 32, 0x1B, 0},  // endless: skipped
    // Terminal reports.
    {"\x1b[0n", more, KeyMatch::statusReport, 4, 0x1B},
    {"\x1b[12;40R", more, KeyMatch::cursorReport, 8, 0x1B, 0, 0, 12, 40},
    {"\x1b[1;2R", more, KeyMatch::cursorReport, 6, 0, 0x56, 0, 1, 2},  // or Shift-F3
    {"\x1b[1;1R", more, KeyMatch::cursorReport, 6, 0, 0x3D, 0, 1, 1},
    {"\x1b[99999;7Rz", more, KeyMatch::cursorReport, 10, 0x1B, 0, 0, 9999, 7},
    {"\x1b[R", more, key, 3, 0, 0x3D},
    // UTF-8: a character for the caller to map; broken bytes stand for themselves.
    {"\xc3\xa9", more, KeyMatch::character, 2, 0, 0, 0xE9},
    {"\xe2\x94\x80!", more, KeyMatch::character, 3, 0, 0, 0x2500},
    {"\xf0\x9f\x98\x80", more, KeyMatch::character, 4, 0, 0, 0x1F600},
    {"\xe2\x94", more, KeyMatch::partial, 0},
    {"\xe2\x94", last, key, 1, 0xE2},
    {"\342a", more, key, 1, 0xE2},
    {"\x80", more, key, 1, 0x80},
    {"\xc0\x80", more, key, 1, 0xC0},          // overlong
    {"\xed\xa0\x80", more, key, 1, 0xED},      // a surrogate
    {"\xf4\x90\x80\x80", more, key, 1, 0xF4},  // beyond U+10FFFF
    {"\xff", more, key, 1, 0xFF},
};

std::string describe(const KeyDecoding& d) {
    return "match " + std::to_string(static_cast<int>(d.match)) + " length " +
           std::to_string(d.length) + " key " + std::to_string(d.key.character) + "/" +
           std::to_string(d.key.scan) + " code point " + std::to_string(d.codePoint) + " report " +
           std::to_string(d.row) + ";" + std::to_string(d.column);
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F) {
            text += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

TEST(KeyDecoding, DecodesTheKeyAtTheFrontOfTheBytes) {
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const KeyDecoding got = decodeKey(bytes, static_cast<int>(c.bytes.size()), c.more);
        const KeyDecoding want{c.match,     c.length, {c.character, c.scan},
                               c.codePoint, c.row,    c.column};
        EXPECT_EQ(describe(got), describe(want))
            << printable(c.bytes) << (c.more ? " (more may come)" : " (no more)");
    }
}

// Decoding a stream key by key, as the backend does with what one poll read.
TEST(KeyDecoding, SplitsAStreamIntoWholeKeys) {
    const std::string stream = "x\x1b[A\x1b[1;5C\xc3\xa9\x1b[2;3R\x1bOQ\x1b";
    std::string seen;
    std::size_t at = 0;
    while (at < stream.size()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data() + at);
        const KeyDecoding d = decodeKey(bytes, static_cast<int>(stream.size() - at), false);
        ASSERT_GT(d.length, 0);
        seen += describe(d) + "\n";
        at += static_cast<std::size_t>(d.length);
    }
    EXPECT_EQ(seen,
              "match 0 length 1 key 120/0 code point 0 report 0;0\n"
              "match 0 length 3 key 0/72 code point 0 report 0;0\n"
              "match 0 length 6 key 0/116 code point 0 report 0;0\n"
              "match 1 length 2 key 0/0 code point 233 report 0;0\n"
              "match 3 length 6 key 27/0 code point 0 report 2;3\n"
              "match 0 length 3 key 0/60 code point 0 report 0;0\n"
              "match 0 length 1 key 27/0 code point 0 report 0;0\n");
}

}  // namespace
