// The clock the terminal code's time limits are kept on (how long a query's answer is
// waited for, how long a late one is still dropped, how long a key's rest may take, how
// long a restore waits for a stalled reader), with the waits those limits bound. The
// real one by default; a test hands in one whose time it sets itself.
#pragma once

#include <poll.h>

namespace krelo::posix {

struct MonotonicClock {
    long long (*milliseconds)();  // from any origin, never going back
    // poll of one descriptor for at most `milliseconds` (0: a look only), as poll answers.
    int (*wait)(pollfd& ready, int milliseconds);
};

// Async-signal-safe, as the real clock's operations are: the restore uses it in handlers.
const MonotonicClock& monotonicClock();

// nullptr: the real clock again.
void useMonotonicClock(const MonotonicClock* clock);

}  // namespace krelo::posix
