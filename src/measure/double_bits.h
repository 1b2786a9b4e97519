// A double carried as its IEEE 754 bit pattern, so that the core needs no floating point
// (a 386 or 486SX has no coprocessor). Only what the argument's reading needs.
#pragma once

#include <cstdint>

namespace krelo::double_bits {

constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
constexpr int fractionBits = 52;
constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
constexpr int exponentBias = 1023;

constexpr bool isNegative(std::uint64_t bits) { return (bits & signBit) != 0; }
constexpr std::uint64_t magnitude(std::uint64_t bits) { return bits & ~signBit; }

// Exact for every integer below 2^53 in magnitude, which is all the callers give.
constexpr std::uint64_t fromInteger(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t size =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (size == 0) return 0;
    int top = 0;
    while ((size >> top) > 1) ++top;
    const std::uint64_t fraction = (size << (fractionBits - top)) & fractionMask;
    const auto exponent = static_cast<std::uint64_t>(top + exponentBias) << fractionBits;
    return (negative ? signBit : 0) | exponent | fraction;
}

// lowest <= value <= highest, for lowest <= 0 <= highest. For finite patterns the order of
// magnitudes is the order of the patterns as unsigned integers: no unpacking needed.
template <std::int64_t lowest, std::int64_t highest>
constexpr bool isWithin(std::uint64_t bits) {
    constexpr std::uint64_t below = magnitude(fromInteger(lowest));
    constexpr std::uint64_t above = fromInteger(highest);
    return isNegative(bits) ? magnitude(bits) <= below : bits <= above;
}

}  // namespace krelo::double_bits
