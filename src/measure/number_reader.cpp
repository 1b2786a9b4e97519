#include "measure/number_reader.h"

#include <cstddef>
#include <cstdint>

#include "measure/double_bits.h"
#include "measure/nearest_double.h"

namespace krelo {
namespace {

// Walks the text. NUL never occurs inside an argument text, so it marks the end.
class Cursor {
  public:
    explicit Cursor(const ArgumentText& text) : text_(text) {}

    char peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }
    void advance() { ++position_; }

    void skip(bool (*ignored)(char)) {
        while (ignored(peek())) advance();
    }

    // An optional plus or minus; true for minus.
    bool takeSign() {
        const char c = peek();
        if (c != '+' && c != '-') return false;
        advance();
        return c == '-';
    }

  private:
    const ArgumentText& text_;
    std::size_t position_ = 0;
};

bool isLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr NumberReading mismatch{ReadOutcome::typeMismatch, 0};
constexpr NumberReading overflowed{ReadOutcome::overflow, 0};

// whole: an integer written without point or exponent.
NumberReading withTypeMark(char mark, std::uint64_t value, bool whole) {
    switch (mark) {
        case '%':
            if (!whole || !double_bits::isWithin<-32768, 32767>(value)) return mismatch;
            break;
        case '&':
            if (!whole || !double_bits::isWithin<-2147483648LL, 2147483647>(value)) {
                return mismatch;
            }
            break;
        default:
            // "#" and "!" ask for a floating type, which the value already is. "@" (the
            // fixed-point currency type) is our choice: accepted like them, changing
            // nothing, so no argument ends the run for a type that plays no part here.
            break;
    }
    return {ReadOutcome::value, value};
}

int digitIn(char c, int radix) {
    if (isDigit(c) && c - '0' < radix) return c - '0';
    if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// After the ampersand: H for hexadecimal, O or anything else for octal.
NumberReading readAmpersandNumber(Cursor& cursor) {
    int radix = 8;
    int bitsPerDigit = 3;
    if (cursor.peek() == 'H') {
        radix = 16;
        bitsPerDigit = 4;
        cursor.advance();
    } else if (cursor.peek() == 'O') {
        cursor.advance();
    }
    const bool negative = cursor.takeSign();
    // Digits beyond 32 bits push the oldest ones out; no white space inside.
    std::uint32_t gathered = 0;
    for (int digit = digitIn(cursor.peek(), radix); digit >= 0;
         digit = digitIn(cursor.peek(), radix)) {
        gathered = (gathered << bitsPerDigit) | static_cast<std::uint32_t>(digit);
        cursor.advance();
    }
    if (negative) gathered = 0u - gathered;
    const std::int32_t value = (gathered >> 16) == 0 ? static_cast<std::int16_t>(gathered)
                                                     : static_cast<std::int32_t>(gathered);
    return withTypeMark(cursor.peek(), double_bits::fromInteger(value), true);
}

constexpr int significantDigits = 19;

NumberReading readDecimalNumber(Cursor& cursor) {
    cursor.skip(isInnerSpace);
    const bool negative = cursor.takeSign();

    // value = mantissa * 10^exponent, with kept significant digits in the mantissa.
    // The exponent counts at most one per byte of the text, so 64 bits never overflow.
    std::uint64_t mantissa = 0;
    int kept = 0;
    std::int64_t exponent = 0;
    bool point = false;
    bool digitSeen = false;
    for (;;) {
        cursor.skip(isInnerSpace);
        const char c = cursor.peek();
        if (isDigit(c)) {
            if (kept == 0 && c == '0') {
                if (point) --exponent;  // a leading zero only moves the point
            } else if (kept < significantDigits) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                ++kept;
                if (point) --exponent;
            } else if (!point) {
                ++exponent;  // read and dropped, but still a place before the point
            }
            digitSeen = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == '.' && !digitSeen) {
            // Another point before any digit is passed over; only after a digit does
            // it end the number.
        } else {
            break;
        }
        cursor.advance();
    }

    bool exponentWritten = false;
    if (cursor.peek() == 'E' || cursor.peek() == 'D') {
        exponentWritten = true;
        cursor.advance();
        cursor.skip(isInnerSpace);
        const bool exponentNegative = cursor.takeSign();
        std::int32_t written = 0;
        for (cursor.skip(isInnerSpace); isDigit(cursor.peek()); cursor.skip(isInnerSpace)) {
            written = written * 10 + (cursor.peek() - '0');
            if (written > 32767) written = 32767;
            cursor.advance();
        }
        exponent += exponentNegative ? -written : written;
    }
    const bool whole = !point && !exponentWritten;

    const DecimalReading magnitude = nearestDouble(mantissa, exponent);
    if (magnitude.overflow) return overflowed;
    const std::uint64_t value =
        negative && magnitude.bits != 0 ? magnitude.bits | double_bits::signBit : magnitude.bits;
    return withTypeMark(cursor.peek(), value, whole);
}

}  // namespace

NumberReading readNumber(const ArgumentText& text) {
    Cursor cursor(text);
    cursor.skip(isLeadingSpace);
    if (cursor.peek() == '&') {
        cursor.advance();
        return readAmpersandNumber(cursor);
    }
    return readDecimalNumber(cursor);
}

}  // namespace krelo
