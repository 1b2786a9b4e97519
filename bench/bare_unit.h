// The unit of work with nothing around it: the clock read, its hh:mm:ss text made, the
// seconds digits taken and compared, a counter raised. The yardstick for the program.
#pragma once

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include "console/web/local_time.h"
#else
#include <time.h>
#endif

#include <cstdint>

namespace bare {

struct Field {
    char tens, units;
};

// The time of day as each system's program reads it, hundredths included.
struct Clock {
    int hours, minutes, seconds, hundredths;
};

#ifdef __EMSCRIPTEN__
// The page's: the zone's offset taken before the count, as the program takes it.
inline double zoneOffset = 0;
#endif

inline Clock readClock() {
#ifdef _WIN32
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
#elif defined(__EMSCRIPTEN__)
    const krelo::platform::TimeOfDay now = krelo::web::readTimeOfDay(zoneOffset);
    return {now.hours, now.minutes, now.seconds, now.hundredths};
#else
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
#endif
}

inline Field readField(char (&text)[8]) {
    const Clock now = readClock();
    int hours = now.hours, minutes = now.minutes, seconds = now.seconds;
    if (now.hundredths >= 50 && ++seconds == 60) {
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++hours;
        }
    }
    text[0] = static_cast<char>('0' + hours / 10 % 10);
    text[1] = static_cast<char>('0' + hours % 10);
    text[2] = ':';
    text[3] = static_cast<char>('0' + minutes / 10);
    text[4] = static_cast<char>('0' + minutes % 10);
    text[5] = ':';
    text[6] = static_cast<char>('0' + seconds / 10);
    text[7] = static_cast<char>('0' + seconds % 10);
    return {text[6], text[7]};
}

inline bool same(Field a, Field b) { return a.tens == b.tens && a.units == b.units; }

}  // namespace bare
