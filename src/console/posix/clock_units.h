// The clock's nanoseconds as the hundredths of a second that the time of day carries.
#pragma once

#include <cstdint>

namespace krelo::posix {

// nanoseconds: 0 to 999,999,999, as clock_gettime gives them.
constexpr std::uint8_t hundredthsOf(long nanoseconds) {
    return static_cast<std::uint8_t>(nanoseconds / 10'000'000);
}

}  // namespace krelo::posix
