// The system time's milliseconds as the hundredths of a second that the time of day
// carries. Free of <windows.h>, so the host's tests check it too.
#pragma once

#include <cstdint>

namespace krelo::windows {

// milliseconds: 0 to 999, as GetLocalTime gives them.
constexpr std::uint8_t hundredthsOf(unsigned milliseconds) {
    return static_cast<std::uint8_t>(milliseconds / 10);
}

}  // namespace krelo::windows
