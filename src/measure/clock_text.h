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

// From the half second on, the text shows the next second; the carry runs into the
// minutes and hours, and the hours are not wrapped (24:00:00 at the day's last half
// second).
inline void makeClockText(const platform::TimeOfDay& time, ClockText& text) {
    int hours = time.hours;
    int minutes = time.minutes;
    int seconds = time.seconds;
    if (time.hundredths >= 50) {
        if (++seconds == 60) {
            seconds = 0;
            if (++minutes == 60) {
                minutes = 0;
                ++hours;
            }
        }
    }
    text[0] = static_cast<char>('0' + hours / 10 % 10);
    text[1] = static_cast<char>('0' + hours % 10);
    text[2] = ':';
    text[3] = static_cast<char>('0' + minutes / 10 % 10);
    text[4] = static_cast<char>('0' + minutes % 10);
    text[5] = ':';
    text[6] = static_cast<char>('0' + seconds / 10 % 10);
    text[7] = static_cast<char>('0' + seconds % 10);
}

inline SecondField secondFieldOf(const ClockText& text) { return {text[6], text[7]}; }

}  // namespace krelo
