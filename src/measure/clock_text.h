// The time of day as the eight characters hh:mm:ss, rounded to the nearest second.
#pragma once

#include <array>

#include "console/platform.h"

namespace krelo {

using ClockText = std::array<char, 8>;

// The two seconds digits of a clock text, compared as a two-character text.
struct SecondField {
    char tens;
    char units;

    friend bool operator==(SecondField, SecondField) = default;
};

// The last two decimal digits of every value a field can reach: a byte, plus one for the
// carry. Looked up rather than divided: the text is made at every count step, and on a
// 16-bit machine six divisions were most of the program's own share of that step.
using DigitPair = std::array<char, 2>;
inline constexpr std::array<DigitPair, 257> digitPairs = [] {
    std::array<DigitPair, 257> pairs{};
    for (int value = 0; value < 257; ++value) {
        pairs[value] = {static_cast<char>('0' + value / 10 % 10),
                        static_cast<char>('0' + value % 10)};
    }
    return pairs;
}();

// From the half second on, the text shows the next second; the carry runs into the
// minutes and hours, and the hours are not wrapped (24:00:00 at the day's last half
// second). Made at every count step, so never behind a call of its own.
[[gnu::always_inline]] inline void makeClockText(const platform::TimeOfDay& time, ClockText& text) {
    unsigned hours = time.hours;
    unsigned minutes = time.minutes;
    unsigned seconds = time.seconds;
    if (time.hundredths >= 50) {
        if (++seconds == 60) {
            seconds = 0;
            if (++minutes == 60) {
                minutes = 0;
                ++hours;
            }
        }
    }
    // Each pair as one two-byte copy: a load and a store, where bytes would take four.
    __builtin_memcpy(&text[0], digitPairs[hours].data(), 2);
    text[2] = ':';
    __builtin_memcpy(&text[3], digitPairs[minutes].data(), 2);
    text[5] = ':';
    __builtin_memcpy(&text[6], digitPairs[seconds].data(), 2);
}

inline SecondField secondFieldOf(const ClockText& text) { return {text[6], text[7]}; }

}  // namespace krelo
