// A time of day that moves on by a fixed step at every reading, for tests whose layout
// depends on the counts: preloaded into krelo (LD_PRELOAD), with KRELO_CLOCK_STEP_NS
// the step in nanoseconds. A step that divides a second gives every measured second the
// same count, 10^9 / step, whatever the machine's speed. The time starts at the real
// time of the first reading, moved on by KRELO_CLOCK_OFFSET_S seconds when that is set
// (a clock past 2038, say). Only CLOCK_REALTIME is changed: the monotonic clock times
// the keyboard's waits, which must stay real.
#include <cstdint>
#include <cstdlib>

#include "time_entry.h"

namespace {

std::int64_t fromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
}

std::int64_t stepNanoseconds() {
    static const std::int64_t step = fromEnvironment("KRELO_CLOCK_STEP_NS");
    return step;
}

std::int64_t offsetSeconds() {
    static const std::int64_t offset = fromEnvironment("KRELO_CLOCK_OFFSET_S");
    return offset;
}

constexpr std::int64_t second = 1000000000;

}  // namespace

int krelo::shim::shimClock(clockid_t clock, WideTime& time) {
    if (clock != CLOCK_REALTIME) return realClock(clock, time);
    if (stepNanoseconds() <= 0) {
        const int result = realClock(clock, time);
        time.seconds += offsetSeconds();
        return result;
    }
    static std::int64_t now = -1;
    if (now < 0) {
        WideTime start{};
        realClock(CLOCK_REALTIME, start);
        now = (start.seconds + offsetSeconds()) * second + start.nanoseconds;
    } else {
        now += stepNanoseconds();
    }
    time = {now / second, now % second};
    return 0;
}
