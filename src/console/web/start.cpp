/*
 * Exchanges the run's first and last messages with the page: posts the glyph table, sleeps until
 * kreloPage.tail is set, stores that tail and the zone offset through machine.h, and finally posts
 * the status.
 */
#include <emscripten/emscripten.h>

#include <cstdint>

#include "console/cp437.h"
#include "console/web/machine.h"
#include "console/web/web_platform.h"

namespace krelo::web {
namespace {

// Four bytes, UTF-8's longest, for each of the 4096 characters keepCommandTail keeps.
char tailText[4 * 4096];  // UTF-8 of the page's text

// clang-format off
EM_ASYNC_JS(int, kreloAwaitTail, (char* buffer, int size), {
    while (kreloPage.tail === null) await new Promise(resolve => kreloPage.wake = resolve);
    return stringToUTF8(kreloPage.tail, buffer, size);
});

// points is a byte address, so >> 2 gives its HEAPU32 index; Array.from copies the values out of
// start()'s stack.
EM_JS(void, kreloPostCharset, (const std::uint32_t* points, int count), {
    postMessage({type: 'charset', points: Array.from(HEAPU32.subarray(points >> 2, (points >> 2) + count))});
});

EM_JS(void, kreloPostEnd, (int status), { postMessage({type: 'end', status: status}); });
// clang-format on

}  // namespace

void start() {
    std::uint32_t points[256];
    for (int code = 0; code < 256; ++code)
        points[code] = cp437CodePoint(static_cast<std::uint8_t>(code));
    kreloPostCharset(points, 256);
    const int length = kreloAwaitTail(tailText, static_cast<int>(sizeof tailText));
    keepCommandTail({tailText, static_cast<std::size_t>(length)});
    takeZoneOffset();
}

void finish(int status) { kreloPostEnd(status); }

}  // namespace krelo::web
