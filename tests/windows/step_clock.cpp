// A time of day that moves on by a fixed step at every reading, linked into a test build
// of krelo.exe (krelo_stepclock.exe) in place of the real one (clock.cpp): the shipped
// image stays as it is. A step that divides a second gives every measured second
// the same count, 10^9 / step, in a moment of real time. KRELO_CLOCK_STEP_NS gives the
// step in nanoseconds, 10 us without it; the time starts at the real time of the first
// reading. With KRELO_CLOCK_HOLD_S=S and KRELO_CLOCK_HOLD_FILE=PATH, the first reading S
// or more stepped seconds after the first one makes the file PATH and waits there until a
// key is in the console's input (120 s at most): a test's key then comes at a known point
// of the run, whatever the machine's load.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "console/platform.h"
#include "console/windows/clock_units.h"

namespace {

constexpr std::int64_t second = 1000000000;
constexpr std::int64_t day = 86400 * second;
constexpr std::int64_t defaultStep = 10000;

std::int64_t stepNanoseconds() {
    const char* text = std::getenv("KRELO_CLOCK_STEP_NS");
    const std::int64_t step = text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
    return step > 0 ? step : defaultStep;
}

std::int64_t holdAfter() {
    const char* text = std::getenv("KRELO_CLOCK_HOLD_S");
    const std::int64_t seconds = text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
    return seconds > 0 && std::getenv("KRELO_CLOCK_HOLD_FILE") != nullptr ? seconds * second : 0;
}

void holdForKey() {
    const HANDLE mark = CreateFileA(std::getenv("KRELO_CLOCK_HOLD_FILE"), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    const HANDLE keyboard = GetStdHandle(STD_INPUT_HANDLE);
    DWORD waiting = 0;
    for (int tries = 0; tries < 12000; ++tries) {
        if (GetNumberOfConsoleInputEvents(keyboard, &waiting) && waiting > 0) return;
        Sleep(10);
    }
}

}  // namespace

namespace krelo::platform {

TimeOfDay timeOfDay() {
    static const std::int64_t step = stepNanoseconds();
    static std::int64_t hold = holdAfter();
    static std::int64_t now = -1;
    static std::int64_t elapsed = 0;
    if (now < 0) {
        SYSTEMTIME start;
        GetLocalTime(&start);
        now = ((start.wHour * 60 + start.wMinute) * 60 + start.wSecond) * second +
              std::int64_t{windows::hundredthsOf(start.wMilliseconds)} * 10000000;
    } else {
        now = (now + step) % day;
        elapsed += step;
        if (hold > 0 && elapsed >= hold) {
            hold = 0;
            holdForKey();
        }
    }
    const std::int64_t seconds = now / second;
    return {static_cast<std::uint8_t>(seconds / 3600), static_cast<std::uint8_t>(seconds / 60 % 60),
            static_cast<std::uint8_t>(seconds % 60),
            static_cast<std::uint8_t>(now % second / 10000000)};
}

}  // namespace krelo::platform
