// The time of day, alone in its file: the tests' stepping build (krelo_stepclock.exe)
// links every other object of krelo.exe with a clock of its own instead of this one.
#include <windows.h>

#include "console/platform.h"
#include "console/windows/clock_units.h"

namespace krelo::platform {

TimeOfDay timeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
            static_cast<std::uint8_t>(now.wSecond), windows::hundredthsOf(now.wMilliseconds)};
}

}  // namespace krelo::platform
