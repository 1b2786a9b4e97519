#include "measure/nearest_double.h"

#include "measure/double_bits.h"

namespace krelo {
namespace {

// Decimal exponents that need the exact work: with digits in [1, 10^19) the value lies in
// [10^exponent, 10^(exponent+19)), so from 10^309 on it is beyond the largest double
// (about 1.8 * 10^308) and below 10^-325 it rounds to 0 (half the least subnormal is
// about 2.5 * 10^-324).
constexpr int highestExponent = 308;
constexpr int lowestExponent = -343;

// An unsigned integer of fixed size, in 32-bit limbs from the least significant; on the
// stack, as the core has no heap. Sized below for the largest number the work meets.
class Natural {
  public:
    static constexpr int limbs = 26;
    static constexpr int capacity = limbs * 32;

    constexpr explicit Natural(std::uint64_t value) {
        limb_[0] = static_cast<std::uint32_t>(value);
        limb_[1] = static_cast<std::uint32_t>(value >> 32);
    }

    constexpr void multiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limb_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }

    constexpr void multiplyByPowerOfFive(int power) {
        constexpr std::uint32_t fiveToThe13 = 1220703125;  // the largest that fits a limb
        for (; power >= 13; power -= 13) multiplyBy(fiveToThe13);
        for (; power > 0; --power) multiplyBy(5);
    }

    constexpr void shiftLeft(int count) {
        const int whole = count / 32;
        const int part = count % 32;
        for (int i = limbs - 1; i >= 0; --i) {
            const std::uint32_t high = i >= whole ? limb_[i - whole] : 0;
            const std::uint32_t low = i > whole ? limb_[i - whole - 1] : 0;
            limb_[i] = part == 0 ? high : (high << part) | (low >> (32 - part));
        }
    }

    constexpr void subtract(const Natural& other) {  // other must not be larger
        std::uint32_t borrow = 0;
        for (int i = 0; i < limbs; ++i) {
            const std::uint64_t taken = std::uint64_t{other.limb_[i]} + borrow;
            borrow = limb_[i] < taken ? 1 : 0;
            limb_[i] = static_cast<std::uint32_t>(limb_[i] - taken);
        }
    }

    constexpr bool isLessThan(const Natural& other) const {
        for (int i = limbs - 1; i >= 0; --i) {
            if (limb_[i] != other.limb_[i]) return limb_[i] < other.limb_[i];
        }
        return false;
    }

    constexpr bool isZero() const {
        for (const auto limb : limb_) {
            if (limb != 0) return false;
        }
        return true;
    }

    constexpr int bitLength() const {
        for (int i = limbs - 1; i >= 0; --i) {
            for (int bit = 31; bit >= 0; --bit) {
                if ((limb_[i] >> bit) & 1) return i * 32 + bit + 1;
            }
        }
        return 0;
    }

  private:
    std::uint32_t limb_[limbs] = {};
};

// The largest numbers: 5^343 as a divisor, and a remainder that stays below twice it.
// Under 10^19 * 5^308 as a dividend the product is smaller.
constexpr int largestBits() {
    Natural divisor(1);
    divisor.multiplyByPowerOfFive(-lowestExponent);
    return divisor.bitLength() + 1;
}
static_assert(largestBits() < Natural::capacity, "Natural is too small for the reading");

// significand * 2^exponent, significand in [2^63, 2^64).
struct Binary {
    std::uint64_t significand;
    std::int32_t exponent;
};

// dividend / divisor rounded to 64 significant bits, ties to even; both above 0. Plain
// long division, one bit at a time: it runs once per run.
Binary quotient(Natural dividend, Natural divisor) {
    // Line them up so that divisor <= dividend < 2 * divisor, the value being
    // dividend / divisor * 2^shift.
    std::int32_t shift = dividend.bitLength() - divisor.bitLength();
    if (shift >= 0) {
        divisor.shiftLeft(shift);
    } else {
        dividend.shiftLeft(-shift);
    }
    if (dividend.isLessThan(divisor)) {
        dividend.shiftLeft(1);
        --shift;
    }
    std::uint64_t significand = 0;
    for (int bit = 0; bit < 64; ++bit) {
        significand <<= 1;
        if (!dividend.isLessThan(divisor)) {
            dividend.subtract(divisor);
            significand |= 1;
        }
        dividend.shiftLeft(1);
    }
    const bool half = !dividend.isLessThan(divisor);
    if (half) dividend.subtract(divisor);
    const bool beyondHalf = half && !dividend.isZero();
    if (half && (beyondHalf || (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++shift;
        }
    }
    return {significand, shift - 63};
}

// The largest double, (2^53 - 1) * 2^971, with a 64-bit significand.
constexpr std::uint64_t largestSignificand = ~std::uint64_t{0} << 11;
constexpr std::int32_t largestExponent = 971 - 11;

bool isOverflow(Binary value) {
    return value.exponent > largestExponent ||
           (value.exponent == largestExponent && value.significand >= largestSignificand);
}

// To 53 bits, or to the fewer bits a subnormal keeps; ties to even.
std::uint64_t rounded(Binary value) {
    constexpr int leastExponent = -1074;  // of the least subnormal
    const std::int32_t top = value.exponent + 63;
    const std::int32_t dropped =
        value.exponent < leastExponent - 11 ? leastExponent - value.exponent : 11;
    if (dropped > 64) return 0;  // below half the least subnormal
    const std::uint64_t rest =
        dropped == 64 ? value.significand : value.significand & ((std::uint64_t{1} << dropped) - 1);
    std::uint64_t kept = dropped == 64 ? 0 : value.significand >> dropped;
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    // kept holds the leading 1 of a normal number, which adds one to the exponent field;
    // a carry out of the top, or a subnormal rounding up to the least normal, lands in it too.
    const std::int32_t field = top + double_bits::exponentBias - 1;
    return (field > 0 ? static_cast<std::uint64_t>(field) << double_bits::fractionBits : 0) + kept;
}

}  // namespace

DecimalReading nearestDouble(std::uint64_t digits, std::int64_t exponent) {
    if (digits == 0 || exponent < lowestExponent) return {false, 0};
    if (exponent > highestExponent) return {true, 0};
    const auto places = static_cast<std::int32_t>(exponent);
    Natural dividend(digits);
    Natural divisor(1);
    // 10^places = 5^places * 2^places: the powers of two only move the binary point.
    if (places >= 0) {
        dividend.multiplyByPowerOfFive(places);
    } else {
        divisor.multiplyByPowerOfFive(-places);
    }
    Binary value = quotient(dividend, divisor);
    value.exponent += places;
    if (isOverflow(value)) return {true, 0};
    return {false, rounded(value)};
}

}  // namespace krelo
