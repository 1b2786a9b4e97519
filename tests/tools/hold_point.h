// Points of a run's time of day that a test waits for instead of the real clock, for the
// preloaded clocks (step_clock.cpp's scaled one, signal_shim.cpp's real one):
// KRELO_CLOCK_HOLD=S[,S...] with KRELO_CLOCK_HOLD_FILE=path. S seconds after the first
// turn of the seconds text (krelo's text turns at half past a second), the time stops
// and the file is made. Every reading then gives that time, after a millisecond's pause,
// until the test removes the file; from there the time runs on to the next point. With
// S = 0.5 the run is held in its first measured second, with 1.5 in the unmeasured one
// after entry 1, with 2.5 in the measured second 2. Included by one source file only.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace krelo::shim {

inline constexpr std::int64_t nanosecondsPerSecond = 1000000000;

// The points, in nanoseconds after the first turn.
struct HoldPoints {
    std::int64_t after[8];
    int count;
};

inline HoldPoints holdPoints() {
    HoldPoints points{{}, 0};
    const char* text = std::getenv("KRELO_CLOCK_HOLD");
    if (text == nullptr || std::getenv("KRELO_CLOCK_HOLD_FILE") == nullptr) return points;
    while (*text != '\0' && points.count < 8) {
        char* end = nullptr;
        points.after[points.count++] = std::llround(std::strtod(text, &end) * nanosecondsPerSecond);
        if (end == text || *end != ',') break;
        text = end + 1;
    }
    return points;
}

// True while the time is held: the file made at the first call of each hold.
inline bool held(bool first) {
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

// The time of day `now` (nanoseconds, from the clock the shim gives) with the holds:
// stopped at a point while held, and behind by the time spent held since.
inline std::int64_t heldTime(std::int64_t now) {
    static const HoldPoints points = holdPoints();
    static int next = 0;
    static std::int64_t turn = -1;
    static std::int64_t lost = 0;
    static bool holding = false;
    if (points.count == 0) return now;
    now -= lost;
    if (turn < 0) {
        const std::int64_t half = nanosecondsPerSecond / 2;
        turn = ((now - half) / nanosecondsPerSecond + 1) * nanosecondsPerSecond + half;
    }
    if (next >= points.count || now < turn + points.after[next]) return now;
    const std::int64_t at = turn + points.after[next];
    holding = held(!holding);
    if (!holding) {
        // Released: the time runs on from the point, as if never stopped.
        lost += now - at;
        ++next;
    }
    return at;
}

}  // namespace krelo::shim
