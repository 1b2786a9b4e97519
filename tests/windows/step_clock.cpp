// A time of day that moves on by a fixed step at every reading, linked into a test build
// of krelo.exe (krelo_stepclock.exe) in place of the real one (clock.cpp): the shipped
// image stays as it is. A step that divides a second gives every measured second
// the same count, 10^9 / step, in a moment of real time. KRELO_CLOCK_STEP_NS gives the
// step in nanoseconds, 10 us without it; the time starts at the real time of the first
// reading.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "console/platform.h"

namespace {

constexpr std::int64_t second = 1000000000;
constexpr std::int64_t day = 86400 * second;
constexpr std::int64_t defaultStep = 10000;

std::int64_t stepNanoseconds() {
    const char* text = std::getenv("KRELO_CLOCK_STEP_NS");
    const std::int64_t step = text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
    return step > 0 ? step : defaultStep;
}

}  // namespace

namespace krelo::platform {

TimeOfDay timeOfDay() {
    static const std::int64_t step = stepNanoseconds();
    static std::int64_t now = -1;
    if (now < 0) {
        SYSTEMTIME start;
        GetLocalTime(&start);
        now = ((start.wHour * 60 + start.wMinute) * 60 + start.wSecond) * second +
              std::int64_t{start.wMilliseconds} / 10 * 10000000;
    } else {
        now = (now + step) % day;
    }
    const std::int64_t seconds = now / second;
    return {static_cast<std::uint8_t>(seconds / 3600), static_cast<std::uint8_t>(seconds / 60 % 60),
            static_cast<std::uint8_t>(seconds % 60),
            static_cast<std::uint8_t>(now % second / 10000000)};
}

}  // namespace krelo::platform
