#include "console/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "console/posix/key_stash.h"
#include "console/posix/monotonic_clock.h"
#include "console/posix/signals.h"
#include "console/posix/terminal_codes.h"

namespace krelo::posix::terminal {
namespace {

int display = -1;
// Set by a continue's handler too, when a run started in the background takes its keyboard.
volatile sig_atomic_t keyboard = -1;
// The terminal on standard input of a run started in the background: its keyboard once
// the run is brought to the foreground.
int keyboardInWaiting = -1;
int reply = -1;
// The display again, in an open file description of the restore's own, so that it can
// be non-blocking without changing the one shared with the shell; -1 when it won't open.
int restoreDisplay = -1;

// The descriptors whose modes were taken (display and keyboard when they are
// different devices) and their modes from before.
struct SavedModes {
    int fd;
    termios modes;
    bool givesKeys;
};
SavedModes saved[2];
int savedCount = 0;

// Stopped: given back by a stop from outside, until it is taken again. Waiting: started
// in the background, nothing taken until a continue finds the run in the foreground.
enum State : int { notTaken, taken, stopped, ended, waiting };
std::atomic<int> state{notTaken};
static_assert(std::atomic<int>::is_always_lock_free);

// The restore bytes, prepared on the program's thread in one slot while a handler may
// read the other.
struct RestoreSlot {
    char bytes[longestRestore];
    int length;
};
RestoreSlot restoreSlots[2];
std::atomic<int> restoreSlot{0};

// A restore waits this long at most for a terminal whose reader has stalled.
constexpr int restoreWaitMilliseconds = 1000;

bool sameDevice(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

bool readable(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

// A terminal that is not read for keys keeps its signal keys: Ctrl-C still interrupts
// the pipeline krelo runs in.
termios rawModes(termios modes, bool givesKeys) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | ISTRIP | INPCK);
    modes.c_cflag |= CS8;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    if (givesKeys) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void setRawModes() {
    for (int i = 0; i < savedCount; ++i) {
        const termios raw = rawModes(saved[i].modes, saved[i].givesKeys);
        tcsetattr(saved[i].fd, TCSANOW, &raw);
    }
}

// Async-signal-safe and bounded: waits for room a short while at most, so a reader that
// has stalled costs the restore, not the end. Without a descriptor of its own that never
// blocks, one byte at a time, each when the terminal has room for it.
void writeBounded(const char* bytes, int count) {
    const int fd = restoreDisplay >= 0 ? restoreDisplay : display;
    const MonotonicClock& clock = monotonicClock();
    const long long until = clock.milliseconds() + restoreWaitMilliseconds;
    while (count > 0) {
        const long long left = until - clock.milliseconds();
        pollfd ready{fd, POLLOUT, 0};
        if (left <= 0 || clock.wait(ready, static_cast<int>(left)) <= 0) return;
        if (!(ready.revents & POLLOUT)) return;
        const ssize_t done = write(fd, bytes, restoreDisplay >= 0 ? count : 1);
        if (done > 0) {
            bytes += done;
            count -= static_cast<int>(done);
        } else if (!(done < 0 && (errno == EINTR || errno == EAGAIN))) {
            return;
        }
    }
}

int openNonBlocking(int fd) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int opened = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened >= 0 && !sameDevice(opened, fd)) {
        close(opened);
        return -1;
    }
    return opened;
}

// Async-signal-safe. TCSAFLUSH: the bytes of a half-read key must not reach the shell.
void giveBack() {
    const int savedErrno = errno;
    const RestoreSlot& slot = restoreSlots[restoreSlot.load()];
    if (display >= 0) writeBounded(slot.bytes, slot.length);
    for (int i = 0; i < savedCount; ++i) tcsetattr(saved[i].fd, TCSAFLUSH, &saved[i].modes);
    errno = savedErrno;
}

// True unless fd is the controlling terminal of another job in the foreground: a
// terminal that is no one's, or whose foreground is unknown, is free to use.
bool inForeground(int fd) {
    const pid_t foreground = tcgetpgrp(fd);
    return foreground <= 0 || foreground == getpgrp();
}

// Async-signal-safe. A run started in the background, now in the foreground: its keyboard
// is taken as at a foreground start, with the modes it has now as the ones to give back.
bool takeWaitingKeyboard() {
    const int fd = keyboardInWaiting;
    if (state.load() != waiting || !inForeground(fd) || tcgetattr(fd, &saved[0].modes) != 0) {
        return false;
    }
    saved[0].fd = fd;
    saved[0].givesKeys = true;
    savedCount = 1;
    keyboard = fd;
    setRawModes();
    state = taken;
    return true;
}

// Stopped, as the terminal stops a background job that writes to it, until brought to
// the foreground. False when that did not happen: the stop was refused (SIGTTOU
// ignored, a group no shell can continue) or the job was continued in the background.
bool awaitForeground(int fd) {
    if (inForeground(fd)) return true;
    kill(0, SIGTTOU);
    return inForeground(fd);
}

}  // namespace

// A background job neither takes nor reads its terminal: with the report going to the
// terminal itself it waits for the foreground; otherwise, or when it cannot wait, it
// runs without the terminal.
void open() {
    if (isatty(STDOUT_FILENO)) {
        display = awaitForeground(STDOUT_FILENO) ? STDOUT_FILENO : -1;
    } else {
        display = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (display >= 0 && (!isatty(display) || !inForeground(display))) {
            close(display);
            display = -1;
        }
    }
    if (restoreDisplay >= 0) close(restoreDisplay);
    restoreDisplay = display >= 0 ? openNonBlocking(display) : -1;
    // A keyboard that cannot be read (opened for writing only) is no keyboard.
    const bool keysReadable = isatty(STDIN_FILENO) && readable(STDIN_FILENO);
    keyboard = keysReadable && inForeground(STDIN_FILENO) ? STDIN_FILENO : -1;
    keyboardInWaiting = keysReadable && keyboard < 0 && display < 0 ? STDIN_FILENO : -1;
    if (display >= 0 && keyboard >= 0 && sameDevice(display, keyboard)) {
        reply = keyboard;
    } else if (display >= 0 && readable(display)) {
        reply = display;
    }
}

int displayFd() { return display; }
int keyboardFd() { return keyboard; }
int replyFd() { return reply; }

bool size(int& columns, int& rows) {
    winsize window{};
    if (display < 0 || ioctl(display, TIOCGWINSZ, &window) != 0) return false;
    if (window.ws_col == 0 || window.ws_row == 0) return false;
    columns = window.ws_col;
    rows = window.ws_row;
    return true;
}

void take() {
    const signals::HandledSignalsHeld held;
    savedCount = 0;
    const int candidates[2] = {display, keyboard};
    for (int fd : candidates) {
        if (fd < 0 || (fd == keyboard && display >= 0 && sameDevice(fd, display))) continue;
        if (tcgetattr(fd, &saved[savedCount].modes) != 0) continue;
        saved[savedCount].fd = fd;
        saved[savedCount++].givesKeys =
            keyboard >= 0 && (fd == keyboard || sameDevice(fd, keyboard));
    }
    if (savedCount == 0 && display < 0) {
        if (keyboardInWaiting >= 0) state = waiting;
        return;
    }
    signals::dropContinue();
    setRawModes();
    state = taken;
}

void prepareRestore(int row, int column, bool displayBegun, std::string_view rewrite) {
    const int next = 1 - restoreSlot.load();
    RestoreSlot& slot = restoreSlots[next];
    slot.length = displayBegun
                      ? static_cast<int>(putRestore(slot.bytes, row, column, rewrite) - slot.bytes)
                      : 0;
    restoreSlot.store(next);
}

void end(int row, int column, bool displayBegun, std::string_view rewrite) {
    const signals::HandledSignalsHeld held;
    prepareRestore(row, column, displayBegun, rewrite);
    if (state.exchange(ended) == taken) giveBack();
}

void endAsPrepared() {
    const signals::HandledSignalsHeld held;
    if (state.exchange(ended) == taken) giveBack();
}

bool releasedByStop() { return signals::continuePending() || state.load() == stopped; }

bool takeAgainPossible() {
    const int fd = display >= 0 ? display : keyboard;
    return fd < 0 || inForeground(fd);
}

bool takeAgain() {
    if (!signals::continuePending()) return false;
    if (!takeAgainPossible()) return false;
    const signals::HandledSignalsHeld held;
    signals::dropContinue();
    const int now = state.load();
    if (now != taken && now != stopped) return false;
    state = taken;
    setRawModes();
    return true;
}

bool takeKeyboardInForeground() {
    if (state.load() != waiting) return false;
    const signals::HandledSignalsHeld held;
    return takeWaitingKeyboard();
}

// Async-signal-safe. In the foreground again, the run's modes come back at once, before a
// key can be read in the shell's; the screen is redrawn later, on the program's thread.
// In the background the terminal is left alone.
void takeAtContinue() {
    const int now = state.load();
    if (now == waiting) {
        takeWaitingKeyboard();
        return;
    }
    if (now != taken && now != stopped) return;
    const int fd = display >= 0 ? display : keyboard;
    if (fd >= 0 && !inForeground(fd)) return;
    setRawModes();
    state = taken;
}

void giveBackAtStop() {
    int expected = taken;
    if (state.load() == taken) key_stash::stashWaitingKeys(keyboard);
    if (state.compare_exchange_strong(expected, stopped)) giveBack();
}

void giveBackAtEnd() {
    int expected = taken;
    if (state.compare_exchange_strong(expected, ended)) giveBack();
}

}  // namespace krelo::posix::terminal
