// The unit of work with nothing around it: the clock read, its hh:mm:ss text made, the
// seconds digits taken and compared, a counter raised. The yardstick for the program.
#pragma once

#include <time.h>

#include <cstdint>

namespace bare {

struct Field {
    char tens, units;
};

inline Field readField(char (&text)[8]) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    int hours = local.tm_hour, minutes = local.tm_min, seconds = local.tm_sec;
    if (now.tv_nsec / 10000000 >= 50 && ++seconds == 60) {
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
