// The clock_gettime entry points of the C library, for a preloaded shim that changes
// the time a program reads. The shim defines
//   int krelo::shim::shimClock(clockid_t clock, krelo::shim::WideTime& time);
// which gives the time (it may ask realClock) and returns 0, or -1 with errno set; this
// header, included by that one source file only, defines the entries that call it.
//
// A 32-bit glibc has two entries: __clock_gettime64, which programs built with
// _TIME_BITS=64 call, and the 32-bit clock_gettime, which fails with EOVERFLOW once the
// seconds do not fit, as the library's own does. Both are defined here, whatever the
// shim itself is built with, so that one shim serves a program of either kind.
#pragma once

#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace krelo::shim {

struct WideTime {
    std::int64_t seconds;
    std::int64_t nanoseconds;
};

int shimClock(clockid_t clock, WideTime& time);

// Every definition of a shim but its own.
template <class Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

#if defined(__GLIBC__) && __TIMESIZE == 32
// glibc's struct __timespec64 on a 32-bit machine: the nanoseconds padded to 64 bits.
struct Timespec64 {
    std::int64_t seconds;
    std::int32_t nanoseconds;
    std::int32_t padding;
};
struct Timespec32 {
    std::int32_t seconds;
    std::int32_t nanoseconds;
};

inline int realClock(clockid_t clock, WideTime& time) {
    using Read = int (*)(clockid_t, Timespec64*);
    static const Read real = nextDefinition<Read>("__clock_gettime64");
    Timespec64 now{};
    const int result = real(clock, &now);
    time = {now.seconds, now.nanoseconds};
    return result;
}

}  // namespace krelo::shim

// Named by their symbols, so that neither clashes with what <time.h> declares.
using krelo::shim::Timespec32;
using krelo::shim::Timespec64;
using krelo::shim::WideTime;
extern "C" int clockEntry64(clockid_t clock, Timespec64* time) __asm__("__clock_gettime64");
extern "C" int clockEntry32(clockid_t clock, Timespec32* time) __asm__("clock_gettime");

extern "C" int clockEntry64(clockid_t clock, Timespec64* time) {
    WideTime now{};
    const int result = krelo::shim::shimClock(clock, now);
    if (result == 0) *time = {now.seconds, static_cast<std::int32_t>(now.nanoseconds), 0};
    return result;
}

extern "C" int clockEntry32(clockid_t clock, Timespec32* time) {
    WideTime now{};
    const int result = krelo::shim::shimClock(clock, now);
    if (result != 0) return result;
    if (now.seconds > std::numeric_limits<std::int32_t>::max() ||
        now.seconds < std::numeric_limits<std::int32_t>::min()) {
        errno = EOVERFLOW;
        return -1;
    }
    *time = {static_cast<std::int32_t>(now.seconds), static_cast<std::int32_t>(now.nanoseconds)};
    return 0;
}
#else
inline int realClock(clockid_t clock, WideTime& time) {
    using Read = int (*)(clockid_t, timespec*);
    static const Read real = nextDefinition<Read>("clock_gettime");
    timespec now{};
    const int result = real(clock, &now);
    time = {now.tv_sec, now.tv_nsec};
    return result;
}

}  // namespace krelo::shim

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    krelo::shim::WideTime now{};
    const int result = krelo::shim::shimClock(clock, now);
    if (result == 0) {
        time->tv_sec = static_cast<time_t>(now.seconds);
        time->tv_nsec = static_cast<long>(now.nanoseconds);
    }
    return result;
}
#endif
