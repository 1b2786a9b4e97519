// KRELOSTP.COM: KRELO.COM with a time of day that moves on at every reading, for runs
// whose layout is what a test looks at. Linked from KRELO.COM's own objects with
// --wrap around platform::timeOfDay, so the rest is the same code. Clock second k after
// the first reading lasts 1000 + 10k readings. The clock text rounds to the nearest
// second, so a counted second runs from the middle of clock second 2n - 2 to the middle
// of 2n - 1, and the n-th count of a run is 985 + 20n (1,005, 1,025, ...) on any machine,
// in a small part of a real second. The time starts from the real time of day.
#include <cstdint>

#include "console/platform.h"

using krelo::platform::TimeOfDay;

TimeOfDay realTimeOfDay() __asm__("__real__ZN5krelo8platform9timeOfDayEv");
TimeOfDay steppingTimeOfDay() __asm__("__wrap__ZN5krelo8platform9timeOfDayEv");

namespace {

constexpr std::uint32_t secondsPerDay = 86400;

bool started = false;
std::uint32_t secondOfDay = 0;
std::uint32_t secondsSinceStart = 0;
std::uint32_t reading = 0;  // within the second

std::uint32_t readingsIn(std::uint32_t second) { return 1000 + 10 * second; }

}  // namespace

TimeOfDay steppingTimeOfDay() {
    if (!started) {
        const TimeOfDay now = realTimeOfDay();
        secondOfDay = (now.hours * 60UL + now.minutes) * 60UL + now.seconds;
        started = true;
    } else if (++reading == readingsIn(secondsSinceStart)) {
        reading = 0;
        ++secondsSinceStart;
        secondOfDay = (secondOfDay + 1) % secondsPerDay;
    }
    const std::uint32_t hundredths = reading * 100 / readingsIn(secondsSinceStart);
    return {static_cast<std::uint8_t>(secondOfDay / 3600),
            static_cast<std::uint8_t>(secondOfDay / 60 % 60),
            static_cast<std::uint8_t>(secondOfDay % 60), static_cast<std::uint8_t>(hundredths)};
}
