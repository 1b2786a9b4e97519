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
// With a scale, KRELO_CLOCK_HOLD=S[,S...] and KRELO_CLOCK_HOLD_FILE=path hold the time at
// points a test waits for instead of the real clock: S seconds after the first turn of
// the seconds text (krelo's text turns at half past a second), the time stops and the
// file is made. Every reading then gives that time, after a millisecond's pause, until
// the test removes the file; from there the time runs on to the next point. With S = 0.5
// the run is held in its first measured second, with 1.5 in the unmeasured one after
// entry 1, with 2.5 in the measured second 2.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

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

constexpr std::int64_t halfSecond = second / 2;

// The hold's points, in nanoseconds after the first turn.
struct HoldPoints {
    std::int64_t after[8];
    int count;
};

HoldPoints holdPoints() {
    HoldPoints points{{}, 0};
    const char* text = std::getenv("KRELO_CLOCK_HOLD");
    if (text == nullptr || std::getenv("KRELO_CLOCK_HOLD_FILE") == nullptr) return points;
    while (*text != '\0' && points.count < 8) {
        char* end = nullptr;
        points.after[points.count++] = std::llround(std::strtod(text, &end) * second);
        if (end == text || *end != ',') break;
        text = end + 1;
    }
    return points;
}

// True while the time is held: the file made at the first call of each hold.
bool held(bool first) {
    const char* file = std::getenv("KRELO_CLOCK_HOLD_FILE");
    if (first) {
        const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) std::_Exit(97);  // the test sees the status
        close(fd);
    }
    if (access(file, F_OK) != 0) return false;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
    return true;
}

// Real time of day at the first reading plus K times the monotonic time since: the
// monotonic clock, so that a step of the system's clock does not jump the scaled one.
int scaledClock(WideTime& time) {
    static std::int64_t start = -1;
    static std::int64_t monotonicStart = 0;
    static const HoldPoints points = holdPoints();
    static int nextPoint = 0;
    static std::int64_t turn = -1;
    static bool holding = false;
    WideTime monotonic{};
    if (realClock(CLOCK_MONOTONIC, monotonic) != 0) return -1;
    if (start < 0) {
        WideTime real{};
        if (realClock(CLOCK_REALTIME, real) != 0) return -1;
        start = nanosecondsOf(real) + offsetSeconds() * second;
        monotonicStart = nanosecondsOf(monotonic);
        turn = ((start - halfSecond) / second + 1) * second + halfSecond;
    }
    std::int64_t now = start + (nanosecondsOf(monotonic) - monotonicStart) * scale();
    const std::int64_t holdAt = nextPoint < points.count ? turn + points.after[nextPoint] : -1;
    if (holdAt >= 0 && now >= holdAt) {
        now = holdAt;
        const bool first = !holding;
        holding = held(first);
        if (!holding) {
            // Released: the time runs on from the point, as if never stopped.
            start = holdAt;
            monotonicStart = nanosecondsOf(monotonic);
            ++nextPoint;
        }
    }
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
