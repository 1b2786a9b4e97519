// A minimal measuring loop of the same unit: for N seconds (default 5), wait for a
// boundary, count readings to the next one; prints the average. Compared with krelo's
// own average by bench/compare_with_minimal.sh, and, built with mingw-w64, with
// krelo.exe's by bench/compare_windows.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bare_unit.h"

// Outside main, so that all eight characters are really formed at every reading, as the
// unit asks; a local text whose first six characters nobody reads would be optimised away.
char text[8];

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (seconds < 1) return 2;
    std::int64_t total = 0;
    for (int i = 0; i < seconds; ++i) {
        bare::Field reference = bare::readField(text);
        bare::Field latest = bare::readField(text);
        while (bare::same(latest, reference)) latest = bare::readField(text);
        reference = latest;
        std::uint32_t count = 0;
        while (bare::same(reference, latest)) {
            latest = bare::readField(text);
            ++count;
        }
        total += count;
    }
    std::printf("%lld\n", static_cast<long long>(total / seconds));
    return 0;
}
