/*
 * Holds up to 64 bytes in arrival order: the handler's side appends at stashCount, the keyboard's
 * side takes from the front and closes the gap.
 */
#include "console/posix/key_stash.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "console/posix/signals.h"

namespace krelo::posix::key_stash {
namespace {

constexpr int stashCapacity = 64;
unsigned char stash[stashCapacity];
volatile sig_atomic_t stashCount = 0;

}  // namespace

void stashWaitingKeys(int keyboard) {
    if (keyboard < 0) return;
    while (stashCount < stashCapacity) {
        // Polled before each read, since a read in a blocking mode would wait once the input is
        // drained.
        pollfd ready{keyboard, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
        const ssize_t done =
            read(keyboard, stash + stashCount, static_cast<size_t>(stashCapacity - stashCount));
        if (done <= 0) return;
        stashCount = stashCount + static_cast<int>(done);
    }
}

int takeStashedKeys(unsigned char* out, int room) {
    if (stashCount == 0) return 0;
    // Covers copy, shift and count together: bytes appended by a handler in between would be lost.
    const signals::HandledSignalsHeld held;
    const int moved = stashCount < room ? stashCount : room;
    std::memcpy(out, stash, static_cast<std::size_t>(moved));
    // With 10 stashed and room for 4, the last 6 move to the front.
    std::memmove(stash, stash + moved, static_cast<std::size_t>(stashCount - moved));
    stashCount = stashCount - moved;
    return moved;
}

}  // namespace krelo::posix::key_stash
