#include "console/posix/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "console/posix/terminal_codes.h"
#include "console/posix/write_all.h"

namespace krelo::posix::terminal {
namespace {

int display = -1;
int keyboard = -1;
int reply = -1;

// The descriptors whose modes were taken (display and keyboard when they are
// different devices) and their modes from before.
struct SavedModes {
    int fd;
    termios modes;
};
SavedModes saved[2];
int savedCount = 0;

enum State : int { notTaken, taken, ended };
std::atomic<int> state{notTaken};
static_assert(std::atomic<int>::is_always_lock_free);

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t stoppedAndContinued = 0;

// The restore bytes, prepared on the program's thread in one slot while a handler may
// read the other.
struct RestoreSlot {
    char bytes[longestRestore];
    int length;
};
RestoreSlot restoreSlots[2];
std::atomic<int> restoreSlot{0};

constexpr int terminatingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

bool sameDevice(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

bool readable(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

void writeAll(int fd, const char* bytes, int count) {
    posix::writeAll(fd, bytes, static_cast<std::size_t>(count));
}

termios rawModes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | ISTRIP | INPCK);
    modes.c_cflag |= CS8;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void setRawModes() {
    for (int i = 0; i < savedCount; ++i) {
        const termios raw = rawModes(saved[i].modes);
        tcsetattr(saved[i].fd, TCSANOW, &raw);
    }
}

// Async-signal-safe. TCSAFLUSH: the bytes of a half-read key must not reach the shell.
void giveBack() {
    const RestoreSlot& slot = restoreSlots[restoreSlot.load()];
    if (display >= 0) writeAll(display, slot.bytes, slot.length);
    for (int i = 0; i < savedCount; ++i) tcsetattr(saved[i].fd, TCSAFLUSH, &saved[i].modes);
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTSTP);
    for (int sig : terminatingSignals) sigaddset(&set, sig);
    return set;
}

// Blocks the handled signals for its lifetime, so a change of state is never cut in two.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t set = handledSignals();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

void setHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handledSignals();
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void setDefault(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onInterrupt(int) { interrupted = 1; }

void onTerminate(int sig) {
    const int savedErrno = errno;
    int expected = taken;
    if (state.compare_exchange_strong(expected, ended)) giveBack();
    setDefault(sig);
    unblock(sig);
    raise(sig);
    errno = savedErrno;
}

void onStop(int sig) {
    const int savedErrno = errno;
    int expected = taken;
    const bool gaveBack = state.compare_exchange_strong(expected, notTaken);
    if (gaveBack) giveBack();
    setDefault(sig);
    unblock(sig);
    raise(sig);
    // Continued: the program's thread takes the terminal again when it next looks.
    setHandler(sig, onStop);
    if (gaveBack) stoppedAndContinued = 1;
    errno = savedErrno;
}

}  // namespace

void open() {
    if (isatty(STDOUT_FILENO)) {
        display = STDOUT_FILENO;
    } else {
        display = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (display >= 0 && !isatty(display)) {
            close(display);
            display = -1;
        }
    }
    keyboard = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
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

void installSignalHandlers() {
    signal(SIGPIPE, SIG_IGN);
    setHandler(SIGINT, onInterrupt);
    setHandler(SIGTSTP, onStop);
    for (int sig : terminatingSignals) setHandler(sig, onTerminate);
}

void take() {
    const SignalsHeld held;
    savedCount = 0;
    const int candidates[2] = {display, keyboard};
    for (int fd : candidates) {
        if (fd < 0 || (fd == keyboard && display >= 0 && sameDevice(fd, display))) continue;
        if (tcgetattr(fd, &saved[savedCount].modes) == 0) saved[savedCount++].fd = fd;
    }
    if (savedCount == 0 && display < 0) return;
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
    const SignalsHeld held;
    prepareRestore(row, column, displayBegun, rewrite);
    if (state.exchange(ended) == taken) giveBack();
}

void endAsPrepared() {
    const SignalsHeld held;
    if (state.exchange(ended) == taken) giveBack();
}

bool givenUp() { return stoppedAndContinued != 0; }

bool takeAgainPossible() {
    const int fd = display >= 0 ? display : keyboard;
    return fd < 0 || tcgetpgrp(fd) == getpgrp();
}

bool takeAgain() {
    if (!stoppedAndContinued) return false;
    if (!takeAgainPossible()) return false;
    const SignalsHeld held;
    stoppedAndContinued = 0;
    int expected = notTaken;
    if (!state.compare_exchange_strong(expected, taken)) return false;
    setRawModes();
    return true;
}

bool takeInterrupt() {
    if (!interrupted) return false;
    interrupted = 0;
    return true;
}

void dropInterrupt() { interrupted = 0; }

}  // namespace krelo::posix::terminal
