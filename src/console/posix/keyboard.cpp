#include "console/posix/keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"
#include "console/platform.h"
#include "console/posix/key_decoding.h"
#include "console/posix/key_stash.h"
#include "console/posix/monotonic_clock.h"
#include "console/posix/signals.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_codes.h"
#include "console/posix/write_all.h"

namespace krelo::posix::keyboard {
namespace {

constexpr int queryMilliseconds = 500;
// A report shape that comes later than this is a key (Shift-F3 sends ESC [ 1 ; 2 R).
constexpr int lateAnswerMilliseconds = 5000;
// How long the rest of a key's bytes may take behind its first one.
constexpr int keyRestMilliseconds = 50;

constexpr int capacity = 512;
std::uint8_t buffer[capacity];
int count = 0;

// Answers to the start-up query not yet come, and until when they are waited for.
bool positionOutstanding = false;
bool statusOutstanding = false;
long long outstandingUntil = 0;

long long nowMilliseconds() { return monotonicClock().milliseconds(); }

bool answersOutstanding() {
    if ((positionOutstanding || statusOutstanding) && nowMilliseconds() > outstandingUntil) {
        positionOutstanding = statusOutstanding = false;
    }
    return positionOutstanding || statusOutstanding;
}

// Set once the keyboard has hung up or failed: it is never read again, so nothing
// spins on it, and no key comes from it.
bool keyboardGone = false;

// Reads what is there; never waits, even when a stop from outside has just put the
// terminal back into modes whose reads would. False when fd can no longer be read (a
// hang-up, an error); for the keyboard that is remembered.
bool readFrom(int fd) {
    if (fd == terminal::keyboardFd()) {
        count += key_stash::takeStashedKeys(buffer + count, capacity - count);
    }
    bool working = true;
    while (count < capacity) {
        pollfd ready{fd, POLLIN, 0};
        const int result = poll(&ready, 1, 0);
        if (result < 0 && errno != EINTR) working = false;
        // A hung-up terminal stays readable, and every read gives nothing at once.
        if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) working = false;
        if (!working || result <= 0 || !(ready.revents & POLLIN)) break;
        const ssize_t done = read(fd, buffer + count, static_cast<size_t>(capacity - count));
        if (done > 0) {
            count += static_cast<int>(done);
        } else if (done == 0 || errno == EAGAIN) {
            break;
        } else if (errno != EINTR) {
            working = false;  // EIO, EBADF: the same on every later read
        }
    }
    if (!working && fd == terminal::keyboardFd()) keyboardGone = true;
    return working;
}

// Bytes held back while a late answer to the start-up query may still be on its way:
// only what can still become one (ESC [ digits and ';'). A lone ESC is the Esc key.
bool mayBeLateAnswer() {
    if (count < 2 || buffer[0] != 0x1B || buffer[1] != '[') return false;
    for (int i = 2; i < count; ++i) {
        if (!((buffer[i] >= '0' && buffer[i] <= '9') || buffer[i] == ';')) return false;
    }
    return true;
}

void remove(int at, int length) {
    std::memmove(buffer + at, buffer + at + length, static_cast<std::size_t>(count - at - length));
    count -= length;
}

// False on a time-out and when fd can no longer be read (a hang-up, an error).
bool waitReadable(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    int result;
    do {
        result = monotonicClock().wait(ready, milliseconds);
    } while (result < 0 && errno == EINTR && milliseconds != 0);
    return result > 0 && (ready.revents & POLLIN);
}

// The next key of the buffered bytes; late answers to the query are dropped while they
// are waited for. With more, a sequence cut short stays for the next read.
bool nextKey(platform::KeyRecord& key, bool more) {
    while (count > 0) {
        const KeyDecoding decoded = decodeKey(buffer, count, more);
        if (decoded.match == KeyMatch::partial) return false;
        remove(0, decoded.length);
        if (decoded.match == KeyMatch::cursorReport && positionOutstanding) {
            positionOutstanding = false;
            continue;
        }
        if (decoded.match == KeyMatch::statusReport && statusOutstanding) {
            positionOutstanding = statusOutstanding = false;
            continue;
        }
        if (decoded.match == KeyMatch::character) {
            const int code = cp437FromCodePoint(decoded.codePoint);
            key = {static_cast<std::uint8_t>(code < 0 ? '?' : code), 0};
        } else {
            key = decoded.key;
        }
        return true;
    }
    return false;
}

void pauseFor(int milliseconds) {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void writeAll(int fd, std::string_view bytes) { posix::writeAll(fd, bytes.data(), bytes.size()); }

void dropWaiting(int fd) {
    do {
        count = 0;
    } while (!keyboardGone && readFrom(fd) && count == capacity);
    count = 0;
}

}  // namespace

bool queryCursor(int& row, int& column) {
    const int fd = terminal::replyFd();
    if (fd < 0 || terminal::displayFd() < 0) return false;
    writeAll(terminal::displayFd(), positionQueryCode);

    const long long start = nowMilliseconds();
    positionOutstanding = statusOutstanding = true;
    outstandingUntil = start + lateAnswerMilliseconds;
    bool untouched = false;
    int scanned = 0;  // the bytes before are typed keys, kept
    while (statusOutstanding) {
        while (scanned < count) {
            const KeyDecoding decoded = decodeKey(buffer + scanned, count - scanned, true);
            if (decoded.match == KeyMatch::partial) break;
            if (decoded.match == KeyMatch::cursorReport && positionOutstanding) {
                row = decoded.row;
                column = decoded.column;
                untouched = true;
                positionOutstanding = false;
                remove(scanned, decoded.length);
            } else if (decoded.match == KeyMatch::statusReport) {
                // Its answer comes after the position's, so no position is coming now.
                positionOutstanding = statusOutstanding = false;
                remove(scanned, decoded.length);
            } else {
                scanned += decoded.length;
            }
        }
        const long long left = start + queryMilliseconds - nowMilliseconds();
        if (!statusOutstanding || left <= 0 || count == capacity) break;
        if (!waitReadable(fd, static_cast<int>(left)) || !readFrom(fd)) break;
    }
    // What was typed on a terminal that is not the keyboard is no key, and answers that
    // arrive there later are never read.
    if (fd != terminal::keyboardFd()) {
        count = 0;
        positionOutstanding = statusOutstanding = false;
    }
    return untouched;
}

}  // namespace krelo::posix::keyboard

namespace krelo::platform {

using namespace krelo::posix;
using namespace krelo::posix::keyboard;

bool keyboardKey(KeyRecord& key) {
    if (signals::takeInterrupt()) {
        key = {0, 0};  // an interrupt signal is Ctrl-Break
        return true;
    }
    terminal::takeKeyboardInForeground();
    const int fd = terminal::keyboardFd();
    if (fd < 0 || terminal::releasedByStop()) return false;
    if (!keyboardGone) readFrom(fd);
    return nextKey(key, answersOutstanding() && mayBeLateAnswer());
}

void keyboardDiscard() {
    signals::dropInterrupt();
    const int fd = terminal::keyboardFd();
    if (fd >= 0) dropWaiting(fd);
}

bool keyboardAwait() {
    const int fd = terminal::keyboardFd();
    if (fd < 0) return true;
    const signals::FlagSignalsHeld held;
    for (;;) {
        if (terminal::releasedByStop()) {
            // Stopped and continued: the caller takes the terminal again and redraws. In
            // the background that cannot happen yet, so it waits a little, not busily.
            if (!terminal::takeAgainPossible()) pauseFor(100);
            return false;
        }
        if (signals::resizePending()) return false;  // the caller repaints the window
        if (signals::takeInterrupt()) break;
        if (keyboardGone || !readFrom(fd)) break;  // no key will come
        while (count > 0 && decodeKey(buffer, count, true).match == KeyMatch::partial &&
               waitReadable(fd, keyRestMilliseconds) && readFrom(fd)) {
        }
        KeyRecord key;
        if (nextKey(key, false) || keyboardGone) break;
        pollfd ready{fd, POLLIN, 0};
        if (held.wait(ready) < 0 && errno != EINTR) break;
    }
    dropWaiting(fd);
    return true;
}

void pauseBriefly() { pauseFor(250); }

}  // namespace krelo::platform
