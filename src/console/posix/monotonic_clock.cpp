/*
 * Reaches the time and the waits through one replaceable pointer, which starts at the system's
 * monotonic clock and poll.
 */
#include "console/posix/monotonic_clock.h"

#include <time.h>

namespace krelo::posix {
namespace {

long long realMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounds down to whole milliseconds: 2 s and 1999999 ns give 2001.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int realWait(pollfd& ready, int milliseconds) { return poll(&ready, 1, milliseconds); }

constexpr MonotonicClock realClock{realMilliseconds, realWait};
const MonotonicClock* current = &realClock;

}  // namespace

const MonotonicClock& monotonicClock() { return *current; }

// Only the pointer is kept, so the clock must live until it is replaced.
void useMonotonicClock(const MonotonicClock* clock) { current = clock ? clock : &realClock; }

}  // namespace krelo::posix
