// The bare loop of the unit, as WebAssembly in a worker of bench-web.html: for N seconds
// (the page's query, default 5) wait for a boundary, count readings to the next one, and
// send each second's count to the page; between seconds it yields as krelo does.
// Compared with krelo.html's entries by bench/web_ratio.sh.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "bare_unit.h"

// Outside main, so that all eight characters are really formed at every reading.
char text[8];

// clang-format off
EM_JS(double, benchZoneOffset, (), { return new Date().getTimezoneOffset() * 60000; });
EM_JS(void, benchPostCount, (int index, double count), {
    postMessage({type: 'count', index: index, count: count});
});
EM_JS(void, benchPostEnd, (), { postMessage({type: 'end'}); });
// clang-format on

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    for (int i = 1; i <= seconds; ++i) {
        bare::zoneOffset = benchZoneOffset();
        bare::Field reference = bare::readField(text);
        bare::Field latest = bare::readField(text);
        while (bare::same(latest, reference)) latest = bare::readField(text);
        reference = latest;
        std::uint32_t count = 0;
        while (bare::same(reference, latest)) {
            latest = bare::readField(text);
            ++count;
        }
        benchPostCount(i, count);
        // Between seconds the worker's event loop gets a turn, as at krelo's key poll, so
        // that main is entered again as krelo's is: a browser that has compiled it again,
        // optimised, runs that code only from its next entry on.
        emscripten_sleep(0);
    }
    benchPostEnd();
    return 0;
}
