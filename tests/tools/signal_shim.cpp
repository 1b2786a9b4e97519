// Loaded with LD_PRELOAD by the end-to-end tests, to make krelo meet what a test cannot
// send from outside:
//
//   KRELO_SHIM_FAULT=SEGV|STACK|BUS|FPE|ILL|TRAP|ABRT with KRELO_SHIM_FAULT_FILE=path:
//   once path exists, the next clock reading faults for real on krelo's own thread
//   (STACK: a stack overflow, another SIGSEGV; CLOCK: no signal, but that reading and
//   every one after it fails with EOVERFLOW, as a 32-bit clock does after 2038).
//   KRELO_SHIM_STOP_BEFORE_WAIT=1: the first wait without a time-out (poll or ppoll)
//   stops the program with SIGTSTP just before it blocks, as a stop from outside could.
//   KRELO_SHIM_STOP_AGAIN=TSTP,TTIN,...: while the first stop gives the terminal back
//   (its first flushing tcsetattr with the stop signals held), the named stop signals
//   are sent to krelo once, as more stops sent quickly from outside would land.
//   KRELO_CLOCK_HOLD and KRELO_CLOCK_HOLD_FILE: the real time of day held at points a
//   test waits for (hold_point.h), as the scaled test clock holds its own.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hold_point.h"
#include "time_entry.h"

namespace {

using krelo::shim::nextDefinition;
using Poll = int (*)(pollfd*, nfds_t, int);

// The file is looked for every 10 ms of the time of day, not on every reading.
long long nextLook = 0;

__attribute__((noinline)) int overflow(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) return 0;  // never: the stack runs out first
    return overflow(depth + 1) + frame[0];
}

// The machine's own breakpoint instruction, so that SIGTRAP comes from the processor;
// where none is known here, the signal is raised.
void trap() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("int3");
#elif defined(__aarch64__)
    __asm__ volatile("brk #0");
#elif defined(__arm__) && defined(__thumb__)
    // The Linux breakpoint in Thumb state.
    __asm__ volatile(".inst.n 0xde01");
#elif defined(__arm__)
    // The Linux breakpoint in Arm state.
    __asm__ volatile(".inst 0xe7f001f0");
#else
    raise(SIGTRAP);
#endif
}

// An instruction the machine does not have, so that SIGILL comes from the processor
// (__builtin_trap is a breakpoint on some machines).
void illegal() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("ud2");
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ volatile("udf #0");
#else
    raise(SIGILL);
#endif
}

[[noreturn]] void fault(const char* kind) {
    if (std::strcmp(kind, "SEGV") == 0) {
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (std::strcmp(kind, "STACK") == 0) {
        overflow(0);
    } else if (std::strcmp(kind, "BUS") == 0) {
        // A page of a file beyond its end.
        char name[] = "/tmp/krelo-shim-XXXXXX";
        const int fd = mkstemp(name);
        unlink(name);
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        volatile int value = *static_cast<volatile int*>(page);
        (void)value;
    } else if (std::strcmp(kind, "FPE") == 0) {
#if defined(__i386__) || defined(__x86_64__)
        volatile int zero = 0;
        volatile int seven = 7;
        volatile int value = seven / zero;
        (void)value;
#else
        // Elsewhere an integer division by zero gives a number, not a fault.
        raise(SIGFPE);
#endif
    } else if (std::strcmp(kind, "ILL") == 0) {
        illegal();
    } else if (std::strcmp(kind, "TRAP") == 0) {
        trap();
    } else if (std::strcmp(kind, "ABRT") == 0) {
        std::abort();
    }
    std::_Exit(99);  // an unknown kind: the test sees the status
}

bool stopOnce() {
    static bool done = false;
    if (done || std::getenv("KRELO_SHIM_STOP_BEFORE_WAIT") == nullptr) return false;
    done = true;
    return true;
}

int stopSignalNamed(const char* name, std::size_t length) {
    const auto is = [&](const char* word) {
        return std::strlen(word) == length && std::strncmp(name, word, length) == 0;
    };
    if (is("TSTP")) return SIGTSTP;
    if (is("TTIN")) return SIGTTIN;
    if (is("TTOU")) return SIGTTOU;
    std::_Exit(98);  // an unknown name: the test sees the status
}

void stopAgain() {
    static bool done = false;
    const char* names = std::getenv("KRELO_SHIM_STOP_AGAIN");
    if (done || names == nullptr) return;
    sigset_t held;
    if (sigprocmask(SIG_BLOCK, nullptr, &held) != 0 || !sigismember(&held, SIGTSTP)) return;
    done = true;
    while (*names != '\0') {
        const char* end = std::strchr(names, ',');
        const std::size_t length = end ? static_cast<std::size_t>(end - names) : std::strlen(names);
        kill(getpid(), stopSignalNamed(names, length));
        names += length;
        if (*names == ',') ++names;
    }
}

}  // namespace

int krelo::shim::shimClock(clockid_t clock, WideTime& time) {
    static const char* const kind = std::getenv("KRELO_SHIM_FAULT");
    static const char* const file = std::getenv("KRELO_SHIM_FAULT_FILE");
    static bool clockFailed = false;
    if (clockFailed && clock == CLOCK_REALTIME) {
        errno = EOVERFLOW;
        return -1;
    }
    const int result = realClock(clock, time);
    if (kind != nullptr && file != nullptr && result == 0 && clock == CLOCK_REALTIME) {
        const long long now = time.seconds * 1000LL + time.nanoseconds / 1000000;
        if (now >= nextLook) {
            nextLook = now + 10;
            struct stat seen {};
            if (stat(file, &seen) == 0) {
                if (std::strcmp(kind, "CLOCK") != 0) fault(kind);
                clockFailed = true;
                errno = EOVERFLOW;
                return -1;
            }
        }
    }
    if (result == 0 && clock == CLOCK_REALTIME) {
        const std::int64_t now = krelo::shim::heldTime(
            time.seconds * krelo::shim::nanosecondsPerSecond + time.nanoseconds);
        time = {now / krelo::shim::nanosecondsPerSecond, now % krelo::shim::nanosecondsPerSecond};
    }
    return result;
}

extern "C" int poll(pollfd* fds, nfds_t count, int milliseconds) {
    static const Poll real = nextDefinition<Poll>("poll");
    if (milliseconds < 0 && stopOnce()) raise(SIGTSTP);
    return real(fds, count, milliseconds);
}

// ppoll with the C library's timespec for the time-out; on a 32-bit glibc the 64-bit
// time entry too, under its own symbol.
template <class Timeout>
int stoppingPpoll(const char* name, pollfd* fds, nfds_t count, const Timeout* timeout,
                  const sigset_t* mask) {
    using Ppoll = int (*)(pollfd*, nfds_t, const Timeout*, const sigset_t*);
    static const Ppoll real = nextDefinition<Ppoll>(name);
    if (timeout == nullptr && stopOnce()) raise(SIGTSTP);
    return real(fds, count, timeout, mask);
}

#if defined(__GLIBC__) && __TIMESIZE == 32
extern "C" int ppollEntry32(pollfd*, nfds_t, const krelo::shim::Timespec32*,
                            const sigset_t*) __asm__("ppoll");
extern "C" int ppollEntry64(pollfd*, nfds_t, const krelo::shim::Timespec64*,
                            const sigset_t*) __asm__("__ppoll64");

extern "C" int ppollEntry32(pollfd* fds, nfds_t count, const krelo::shim::Timespec32* timeout,
                            const sigset_t* mask) {
    return stoppingPpoll("ppoll", fds, count, timeout, mask);
}

extern "C" int ppollEntry64(pollfd* fds, nfds_t count, const krelo::shim::Timespec64* timeout,
                            const sigset_t* mask) {
    return stoppingPpoll("__ppoll64", fds, count, timeout, mask);
}
#else
extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    return stoppingPpoll("ppoll", fds, count, timeout, mask);
}
#endif

using SetModes = int (*)(int, int, const termios*);

extern "C" int tcsetattr(int fd, int when, const termios* modes) {
    static const SetModes real = nextDefinition<SetModes>("tcsetattr");
    if (when == TCSAFLUSH) stopAgain();
    return real(fd, when, modes);
}
