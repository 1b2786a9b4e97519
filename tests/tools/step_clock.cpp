// A time of day that moves on by a fixed step at every reading, for tests whose layout
// depends on the counts: preloaded into krelo (LD_PRELOAD), with KRELO_CLOCK_STEP_NS
// the step in nanoseconds. A step that divides a second gives every measured second the
// same count, 10^9 / step, whatever the machine's speed. The time starts at the real
// time of the first reading. Only CLOCK_REALTIME is stepped: the monotonic clock times
// the keyboard's waits, which must stay real.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

ClockGettime realClock() {
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

std::int64_t stepNanoseconds() {
    static const std::int64_t step = [] {
        const char* text = std::getenv("KRELO_CLOCK_STEP_NS");
        return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
    }();
    return step;
}

constexpr std::int64_t second = 1000000000;

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    const ClockGettime real = realClock();
    if (clock != CLOCK_REALTIME || stepNanoseconds() <= 0) return real(clock, time);
    static std::int64_t now = -1;
    if (now < 0) {
        timespec start{};
        real(CLOCK_REALTIME, &start);
        now = static_cast<std::int64_t>(start.tv_sec) * second + start.tv_nsec;
    } else {
        now += stepNanoseconds();
    }
    time->tv_sec = static_cast<time_t>(now / second);
    time->tv_nsec = static_cast<long>(now % second);
    return 0;
}
