// The decimal value of a duration argument as a double, worked out exactly with integers.
#pragma once

#include <cstdint>

namespace krelo {

struct DecimalReading {
    bool overflow;       // the magnitude is at least the largest double
    std::uint64_t bits;  // else the nearest double's pattern, never negative; 0 on overflow
};

// The value digits * 10^exponent, for digits below 10^19, is first rounded to 64
// significant bits, then to the nearest double, subnormals included, down to 0; ties go
// to the even neighbour both times. That double rounding is intended: it is what a
// 64-bit mantissa gives, so the reading matches a machine that works it out in one.
// Overflow is judged on the 64-bit value.
DecimalReading nearestDouble(std::uint64_t digits, std::int64_t exponent);

}  // namespace krelo
