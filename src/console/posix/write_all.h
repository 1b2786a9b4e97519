// The write loop of the backend's ordinary writes. The restore at an end has a loop of
// its own (terminal.cpp), bounded in time, because it may run in a signal handler.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace krelo::posix {

// Writes all the bytes, going on after an interruption and waiting (a second at most
// each time) while a non-blocking descriptor is full; any other failure drops the rest,
// since a lost write must never stop the run. False when the descriptor failed (a
// hang-up, an error), not merely stalled: its later writes would fail the same way.
// Async-signal-safe; keeps errno.
inline bool writeAll(int fd, const char* bytes, std::size_t count) {
    const int savedErrno = errno;
    bool working = true;
    while (count > 0) {
        const ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, 1000) > 0) continue;
            break;
        }
        if (done <= 0) {
            working = false;
            break;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    errno = savedErrno;
    return working;
}

}  // namespace krelo::posix
