// The minimal measuring loop for Windows: the same unit as krelo.exe's count phase
// (GetLocalTime, the rounded hh:mm:ss text, the seconds digits compared, a 32-bit count)
// with nothing around it. For N seconds (default 5) it waits for a boundary and counts
// readings to the next one; prints the average. Compared with krelo.exe's own average by
// bench/compare_windows.sh, under Wine or on Windows.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Seen from outside this file, so that all eight characters are really formed at every
// reading: in an unnamed namespace the compiler proves nothing reads them and drops all
// but the seconds.
extern char text[8];
char text[8];

namespace {

struct Field {
    char tens, units;
};

Field readField() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    int hours = now.wHour, minutes = now.wMinute, seconds = now.wSecond;
    if (now.wMilliseconds / 10 >= 50 && ++seconds == 60) {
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

bool same(Field a, Field b) { return a.tens == b.tens && a.units == b.units; }

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (seconds < 1) return 2;
    std::int64_t total = 0;
    for (int i = 0; i < seconds; ++i) {
        Field reference = readField();
        Field latest = readField();
        while (same(latest, reference)) latest = readField();
        reference = latest;
        std::uint32_t count = 0;
        while (same(reference, latest)) {
            latest = readField();
            ++count;
        }
        total += count;
    }
    std::printf("%lld\n", static_cast<long long>(total / seconds));
    return 0;
}
