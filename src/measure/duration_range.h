// From the number read to a duration: the range test and the rounding to whole seconds.
#pragma once

#include <cstdint>

#include "measure/double_bits.h"

namespace krelo {

struct DurationChoice {
    bool accepted;         // x was above 0 and below 1000
    std::int16_t seconds;  // 0 to 1000 when accepted, else 0
};

// x is a double's pattern. The test is on x as read, so 999.5 passes and rounds to 1000,
// and 0.5 rounds to 0. Halves go to the even neighbour.
constexpr DurationChoice durationFrom(std::uint64_t x) {
    using namespace double_bits;
    constexpr std::uint64_t thousand = fromInteger(1000);
    // Minus 0, infinities and NaNs fail too: the sign, or a pattern above 1000's.
    if (isNegative(x) || x == 0 || x >= thousand) return {false, 0};
    const auto field = static_cast<int>(x >> fractionBits);
    const std::uint64_t significand = field == 0 ? x : (x & fractionMask) | (fractionMask + 1);
    // x = significand / 2^places; below 1000 places is at least 43.
    const int places = exponentBias + fractionBits - (field == 0 ? 1 : field);
    if (places > 63) return {true, 0};  // below 2^-11
    auto whole = static_cast<std::int16_t>(significand >> places);
    const std::uint64_t rest = significand & ((std::uint64_t{1} << places) - 1);
    const std::uint64_t half = std::uint64_t{1} << (places - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return {true, whole};
}

}  // namespace krelo
