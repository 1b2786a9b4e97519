// What the compiler calls for on its own in a freestanding build: block moves and
// compares for copies and std::string_view, and 64-bit division, which a 386 has no
// instruction for.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* result = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to <= from || to >= from + count) return memcpy(destination, source, count);
    // Overlapping with the destination above: copy from the end down.
    to += count - 1;
    from += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    void* result = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return result;
}

int memcmp(const void* left, const void* right, std::size_t count) {
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::size_t strlen(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Shift-and-subtract, one quotient bit per step; the remainder through *remainder.
std::uint64_t __udivmoddi4(std::uint64_t dividend, std::uint64_t divisor,
                           std::uint64_t* remainder) {
    std::uint64_t quotient = 0;
    std::uint64_t rest = 0;
    if (divisor != 0) {
        for (int bit = 63; bit >= 0; --bit) {
            rest = rest << 1 | (dividend >> bit & 1);
            if (rest >= divisor) {
                rest -= divisor;
                quotient |= std::uint64_t{1} << bit;
            }
        }
    }
    if (remainder != nullptr) *remainder = rest;
    return quotient;
}

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor) {
    return __udivmoddi4(dividend, divisor, nullptr);
}

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor) {
    std::uint64_t rest;
    __udivmoddi4(dividend, divisor, &rest);
    return rest;
}

namespace {
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}
}  // namespace

// Signed: truncated toward zero, the remainder taking the dividend's sign.
std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor) {
    const std::uint64_t quotient = __udivmoddi4(magnitude(dividend), magnitude(divisor), nullptr);
    return static_cast<std::int64_t>((dividend < 0) != (divisor < 0) ? 0 - quotient : quotient);
}

std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor) {
    std::uint64_t rest;
    __udivmoddi4(magnitude(dividend), magnitude(divisor), &rest);
    return static_cast<std::int64_t>(dividend < 0 ? 0 - rest : rest);
}

}  // extern "C"
