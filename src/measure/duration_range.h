// From the number read to a duration: the range test and the rounding to whole seconds.
#pragma once

#include <cstdint>

namespace krelo {

struct DurationChoice {
    bool accepted;         // x was above 0 and below 1000
    std::int16_t seconds;  // 0 to 1000 when accepted, else 0
};

// The test is on x as read, so 999.5 passes and rounds to 1000, and 0.5 rounds to 0.
// Halves go to the even neighbour.
constexpr DurationChoice durationFrom(double x) {
    if (!(x > 0.0 && x < 1000.0)) return {false, 0};
    auto whole = static_cast<std::int16_t>(x);  // truncated; x - whole is then exact
    const double fraction = x - whole;
    if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) ++whole;
    return {true, whole};
}

}  // namespace krelo
