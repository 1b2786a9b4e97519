#include "console/posix/key_decoding.h"

#include <string_view>

namespace krelo::posix {
namespace {

constexpr std::uint8_t escape = 0x1B;

// clang-format off
enum Key : std::uint8_t {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    home, up, pageUp, left, right, end, down, pageDown, insert, del, backTab,
};
// clang-format on

// The PC scan code of each key, plain and with Shift, Ctrl or Alt held.
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes scanCodes[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x0F, 0x0F, 0x94, 0xA5},
};

struct Sequence {
    std::string_view bytes;
    Key key;
};

// Sequences as sent without a modifier. A modified one (ESC [ 1 ; 5 A, ESC [ 5 ; 2 ~)
// is looked up here with its modifier taken out.
// clang-format off
constexpr Sequence sequences[] = {
    {"\x1bOP", f1},     {"\x1bOQ", f2},      {"\x1bOR", f3},      {"\x1bOS", f4},
    {"\x1b[11~", f1},   {"\x1b[12~", f2},    {"\x1b[13~", f3},    {"\x1b[14~", f4},
    {"\x1b[[A", f1},    {"\x1b[[B", f2},     {"\x1b[[C", f3},     {"\x1b[[D", f4},
    {"\x1b[[E", f5},    {"\x1b[15~", f5},    {"\x1b[17~", f6},    {"\x1b[18~", f7},
    {"\x1b[19~", f8},   {"\x1b[20~", f9},    {"\x1b[21~", f10},   {"\x1b[23~", f11},
    {"\x1b[24~", f12},  {"\x1b[P", f1},      {"\x1b[Q", f2},      {"\x1b[R", f3},
    {"\x1b[S", f4},     {"\x1b[A", up},      {"\x1b[B", down},    {"\x1b[C", right},
    {"\x1b[D", left},   {"\x1bOA", up},      {"\x1bOB", down},    {"\x1bOC", right},
    {"\x1bOD", left},   {"\x1b[H", home},    {"\x1b[F", end},     {"\x1bOH", home},
    {"\x1bOF", end},    {"\x1b[1~", home},   {"\x1b[2~", insert}, {"\x1b[3~", del},
    {"\x1b[4~", end},   {"\x1b[5~", pageUp}, {"\x1b[6~", pageDown}, {"\x1b[7~", home},
    {"\x1b[8~", end},   {"\x1b[Z", backTab},
};
// clang-format on

// Alt+A .. Alt+Z.
constexpr std::uint8_t altLetterScans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// A control sequence that runs on longer is taken as one unknown key of that length.
constexpr int longestSequence = 32;
constexpr int largestReportNumber = 9999;

KeyDecoding keyOf(platform::KeyRecord key, int length) {
    return {KeyMatch::key, length, key, 0, 0, 0};
}
KeyDecoding partial() { return {KeyMatch::partial, 0, {0, 0}, 0, 0, 0}; }
KeyDecoding loneEscape(int length) { return keyOf({escape, 0}, length); }

bool isLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool isParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Pieces of the bytes by hand: the library's substr and find would pull in the
// runtime's exception and search functions, which the DOS build does not have.
std::string_view piece(const std::uint8_t* bytes, int from, int to) {
    return {reinterpret_cast<const char*>(bytes) + from, static_cast<std::size_t>(to - from)};
}

std::uint8_t upper(std::uint8_t b) { return b >= 'a' ? static_cast<std::uint8_t>(b - 32) : b; }

KeyDecoding altLetter(std::uint8_t letter) {
    return keyOf({0, altLetterScans[upper(letter) - 'A']}, 2);
}

// Decimal digits of text as a number, saturating; -1 when text is not all digits.
int numberOf(std::string_view text) {
    if (text.empty()) return -1;
    int value = 0;
    for (char c : text) {
        if (!isDigit(static_cast<std::uint8_t>(c))) return -1;
        value = value * 10 + (c - '0');
        if (value > largestReportNumber) value = largestReportNumber;
    }
    return value;
}

// The modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) as the PC sees it:
// Ctrl wins over Alt (Meta counts as Alt), Alt over Shift.
std::uint8_t modifiedScan(Key key, int modifier) {
    const ScanCodes& codes = scanCodes[key];
    const int held = modifier > 0 ? modifier - 1 : 0;
    if (held & 4) return codes.ctrl;
    if (held & (2 | 8)) return codes.alt;
    if (held & 1) return codes.shift;
    return codes.plain;
}

bool lookUp(std::string_view bytes, Key& key) {
    for (const Sequence& sequence : sequences) {
        if (sequence.bytes == bytes) {
            key = sequence.key;
            return true;
        }
    }
    return false;
}

// A complete ESC [ ... or ESC O ... sequence: its introducer ("\x1b[" or "\x1bO"), its
// parameter text and its final byte.
KeyDecoding decodeControl(std::string_view whole, std::string_view introducer,
                          std::string_view parameters, char final) {
    const int length = static_cast<int>(whole.size());
    const bool csi = introducer == "\x1b[";
    if (csi && final == 'n') return {KeyMatch::statusReport, length, {escape, 0}, 0, 0, 0};

    std::size_t semicolon = 0;
    while (semicolon < parameters.size() && parameters[semicolon] != ';') ++semicolon;
    const bool modified = semicolon < parameters.size();
    std::string_view first(parameters.data(), semicolon);
    std::string_view modifierText;
    if (modified) {
        modifierText = {parameters.data() + semicolon + 1, parameters.size() - semicolon - 1};
    } else if (!csi) {
        modifierText = first;  // the older ESC O 5 P
        first = {};
    }

    // A modified key is looked up as it is sent plain: ESC [ n ~ keeps its number,
    // the other forms lose their "1".
    char plain[longestSequence + 2];
    int plainLength = 0;
    int modifier = 1;
    if (modifierText.empty()) {
        for (char c : whole) plain[plainLength++] = c;
    } else {
        modifier = numberOf(modifierText);
        for (char c : introducer) plain[plainLength++] = c;
        if (final == '~') {
            for (char c : first) plain[plainLength++] = c;
        } else if (!first.empty() && first != "1") {
            modifier = -1;
        }
        plain[plainLength++] = final;
    }

    Key key;
    const bool known = modifier >= 1 && lookUp({plain, static_cast<std::size_t>(plainLength)}, key);
    const platform::KeyRecord record = known ? platform::KeyRecord{0, modifiedScan(key, modifier)}
                                             : platform::KeyRecord{escape, 0};

    if (csi && final == 'R' && modified) {
        const int row = numberOf(first);
        const int column = numberOf(modifierText);
        if (row >= 0 && column >= 0)
            return {KeyMatch::cursorReport, length, record, 0, row, column};
    }
    return keyOf(record, length);
}

KeyDecoding decodeEscape(const std::uint8_t* bytes, int count, bool more) {
    const auto cutShort = [&]() {
        if (more) return partial();
        if (count == 2 && isLetter(bytes[1])) return altLetter(bytes[1]);
        return loneEscape(1);
    };
    if (count == 1) return cutShort();
    const std::uint8_t second = bytes[1];

    if (second == '[' || second == 'O') {
        // The console's own F1-F5: ESC [ [ and one letter.
        if (second == '[' && count >= 3 && bytes[2] == '[') {
            if (count == 3) return cutShort();
            Key key;
            if (lookUp(piece(bytes, 0, 4), key)) return keyOf({0, scanCodes[key].plain}, 4);
            return loneEscape(4);
        }
        int i = 2;
        while (i < count && i < longestSequence && isParameter(bytes[i])) ++i;
        const int parametersEnd = i;
        while (second == '[' && i < count && i < longestSequence && isIntermediate(bytes[i])) ++i;
        if (i >= longestSequence) return loneEscape(i);
        if (i == count) return cutShort();
        if (!isFinal(bytes[i])) {
            // Not a sequence after all: ESC [ is ESC and a bracket, ESC O is Alt+O.
            if (parametersEnd == 2 && second == 'O') return altLetter('O');
            return loneEscape(1);
        }
        return decodeControl(piece(bytes, 0, i + 1), piece(bytes, 0, 2),
                             piece(bytes, 2, parametersEnd), static_cast<char>(bytes[i]));
    }
    if (isLetter(second)) return altLetter(second);
    return loneEscape(1);
}

// The length of the UTF-8 sequence that lead begins, 0 when lead begins none.
int utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// A byte that is no valid UTF-8 stands for itself.
KeyDecoding decodeUtf8(const std::uint8_t* bytes, int count, bool more) {
    const KeyDecoding itself = keyOf({bytes[0], 0}, 1);
    const int length = utf8Length(bytes[0]);
    if (length == 0) return itself;
    for (int i = 1; i < length; ++i) {
        if (i == count) return more ? partial() : itself;
        if (!isContinuation(bytes[i])) return itself;
    }
    std::uint32_t codePoint = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || surrogate) return itself;
    return {KeyMatch::character, length, {0, 0}, codePoint, 0, 0};
}

}  // namespace

KeyDecoding decodeKey(const std::uint8_t* bytes, int count, bool more) {
    if (count <= 0) return partial();
    const std::uint8_t first = bytes[0];
    if (first == escape) return decodeEscape(bytes, count, more);
    // A NUL is what a BREAK or Ctrl-@ sends: the Ctrl-Break record.
    if (first < 0x80) return keyOf({first, 0}, 1);
    return decodeUtf8(bytes, count, more);
}

}  // namespace krelo::posix
