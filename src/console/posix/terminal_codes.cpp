/*
 * Formats cursor moves, scrolling regions, colours and characters as raw bytes in the caller's
 * buffer. Each function returns the place just after its last byte, so calls chain by passing that
 * on as the next out. No terminating null is written.
 */
#include "console/posix/terminal_codes.h"

#include "console/cp437.h"

namespace krelo::posix {
namespace {

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Async-signal-safe: no locale, no library call.
char* putText(char* out, std::string_view text) {
    for (char c : text) *out++ = c;
    return out;
}

// Digits come out lowest first, so they are buffered and copied in reverse; the do loop makes 0
// give one digit. Negative values become 0.
char* putNumber(char* out, int value) {
    if (value < 0) value = 0;
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

}  // namespace

char* putCursorTo(char* out, int row, int column) {
    out = putText(out, "\x1b[");
    out = putNumber(out, row);
    *out++ = ';';
    out = putNumber(out, column);
    *out++ = 'H';
    return out;
}

char* putScrollRegion(char* out, int top, int bottom) {
    out = putText(out, "\x1b[");
    out = putNumber(out, top);
    *out++ = ';';
    out = putNumber(out, bottom);
    *out++ = 'r';
    return out;
}

char* putAttribute(char* out, std::uint8_t attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    out = putText(out, "\x1b[0;");
    // For example, 0x1E has foreground 14 and background 1: 90 + ansiColour[6] is 93 and 40 +
    // ansiColour[1] is 44, giving ESC[0;93;44m.
    out = putNumber(out, (foreground >= 8 ? 90 : 30) + ansiColour[foreground & 7]);
    *out++ = ';';
    out = putNumber(out, 40 + ansiColour[background]);
    if (attribute & 0x80) out = putText(out, ";5");
    *out++ = 'm';
    return out;
}

char* putCharacter(char* out, std::uint8_t code, bool utf8) {
    if (!utf8) {
        *out++ = cp437Ascii(code);
        return out;
    }
    return out + encodeUtf8(cp437CodePoint(code), out);
}

char* putRestore(char* out, int row, int column, std::string_view rewrite) {
    out = putText(out, "\x1b[?7h\x1b[r");
    out = putCursorTo(out, row, column);
    out = putText(out, rewrite);
    out = putText(out, "\x1b[0m\x1b[?25h");
    return out;
}

}  // namespace krelo::posix
