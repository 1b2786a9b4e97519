/*
 * Turns a signed 32-bit integer into report text in a fixed buffer. Both forms split the magnitude
 * into decimal digits, then append sign and digits from left to right. No state is kept between
 * calls.
 */
#include "console/number_form.h"

namespace krelo {
namespace {

struct Digits {
    char bytes[10];
    int count;
};

// Most significant first; zero is the single digit 0.
Digits digitsOf(std::uint32_t magnitude) {
    // Ten digits hold the largest magnitude, 4294967295.
    char reversed[10];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    Digits digits{};
    digits.count = count;
    for (int i = 0; i < count; ++i) digits.bytes[i] = reversed[count - 1 - i];
    return digits;
}

// Two's complement magnitude, so the most negative value keeps all its digits.
std::uint32_t magnitudeOf(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - bits : bits;
}

// Does not check the capacity: callers bound the length and start from a zeroed text.
void append(NumberText& text, char c) { text.bytes[text.length++] = c; }

}  // namespace

NumberText plainForm(std::int32_t value) {
    NumberText text{};
    append(text, value < 0 ? '-' : ' ');
    const Digits digits = digitsOf(magnitudeOf(value));
    for (int i = 0; i < digits.count; ++i) append(text, digits.bytes[i]);
    append(text, ' ');
    return text;
}

NumberText pictureField(std::string_view picture, std::int32_t value) {
    constexpr int maxPositions = 32;
    int positions = 0;
    bool grouped = false;
    for (char c : picture) {
        if (c == '#' || c == ',') ++positions;
        if (c == ',') grouped = true;
    }
    // Bounds the padding, so the result fits NumberText.
    if (positions > maxPositions) positions = maxPositions;

    const Digits digits = digitsOf(magnitudeOf(value));
    // Six digits take one comma, seven take two.
    const int commas = grouped ? (digits.count - 1) / 3 : 0;
    const bool negative = value < 0;
    const int needed = digits.count + commas + (negative ? 1 : 0);

    NumberText text{};
    // With "##,###" (6 positions), 1234 needs 5 and gets one blank; -12345 needs 7 and becomes
    // "%-12,345".
    if (needed > positions) {
        append(text, '%');
    } else {
        for (int i = needed; i < positions; ++i) append(text, ' ');
    }
    if (negative) append(text, '-');
    for (int i = 0; i < digits.count; ++i) {
        const int left = digits.count - i;  // digits from this one to the units digit
        // Without the i != 0 test, 123456 would start with a comma.
        if (grouped && i != 0 && left % 3 == 0) append(text, ',');
        append(text, digits.bytes[i]);
    }
    return text;
}

}  // namespace krelo
