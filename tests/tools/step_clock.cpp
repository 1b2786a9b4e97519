// A time of day for tests, preloaded into krelo (LD_PRELOAD). Two modes:
// - KRELO_CLOCK_STEP_NS: the time moves on by that many nanoseconds at every reading, for
//   tests whose layout depends on the counts. A step that divides a second gives every
//   measured second the same count, 10^9 / step, whatever the machine's speed.
// - KRELO_CLOCK_SCALE=K (when no step is set): the time runs K times as fast as the real
//   clock, for tests that must act while a run is in a given second: with K = 10 a
//   measured second lasts 100 ms of real time, yet a signal or a key still meets a run
//   that is reading the clock as it would.
// The time starts at the real time of the first reading, moved on by
// KRELO_CLOCK_OFFSET_S seconds when that is set (a clock past 2038, say). Only
// CLOCK_REALTIME is changed: the monotonic clock times the keyboard's waits, which must
// stay real.
//
// With a scale, the holds of hold_point.h (KRELO_CLOCK_HOLD).
#include <cstdint>
#include <cstdlib>

#include "hold_point.h"
#include "time_entry.h"

namespace {

using krelo::shim::realClock;
using krelo::shim::WideTime;

std::int64_t fromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
}

std::int64_t stepNanoseconds() {
    static const std::int64_t step = fromEnvironment("KRELO_CLOCK_STEP_NS");
    return step;
}

std::int64_t scale() {
    static const std::int64_t factor = fromEnvironment("KRELO_CLOCK_SCALE");
    return factor;
}

std::int64_t offsetSeconds() {
    static const std::int64_t offset = fromEnvironment("KRELO_CLOCK_OFFSET_S");
    return offset;
}

constexpr std::int64_t second = 1000000000;

std::int64_t nanosecondsOf(const WideTime& time) {
    return time.seconds * second + time.nanoseconds;
}

// Real time of day at the first reading plus K times the monotonic time since: the
// monotonic clock, so that a step of the system's clock does not jump the scaled one.
int scaledClock(WideTime& time) {
    static std::int64_t start = -1;
    static std::int64_t monotonicStart = 0;
    WideTime monotonic{};
    if (realClock(CLOCK_MONOTONIC, monotonic) != 0) return -1;
    if (start < 0) {
        WideTime real{};
        if (realClock(CLOCK_REALTIME, real) != 0) return -1;
        start = nanosecondsOf(real) + offsetSeconds() * second;
        monotonicStart = nanosecondsOf(monotonic);
    }
    const std::int64_t now =
        krelo::shim::heldTime(start + (nanosecondsOf(monotonic) - monotonicStart) * scale());
    time = {now / second, now % second};
    return 0;
}

}  // namespace

int krelo::shim::shimClock(clockid_t clock, WideTime& time) {
    if (clock != CLOCK_REALTIME) return realClock(clock, time);
    if (stepNanoseconds() <= 0) {
        if (scale() > 0) return scaledClock(time);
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
