// Keys come from the page as messages, which the worker can take only when the program
// gives its event loop a turn: at the key poll, between seconds (Asyncify), and in the
// fatal prompt's wait, which sleeps until a key's message wakes it.
#include <emscripten/emscripten.h>

#include "console/platform.h"

namespace krelo::platform {
namespace {

// clang-format off
// The oldest key the page sent, as character | scan << 8; -1 when none is waiting.
EM_JS(int, kreloTakeKey, (), {
    const key = kreloPage.keys.shift();
    return key ? key[0] | key[1] << 8 : -1;
});

EM_JS(void, kreloDropKeys, (), { kreloPage.keys.length = 0; });

EM_ASYNC_JS(void, kreloYield, (), { await kreloPage.yieldTurn(); });

// The page marks the screen while the prompt waits: the point from which a key counts.
EM_ASYNC_JS(void, kreloAwaitKey, (), {
    postMessage({type: 'awaiting'});
    while (!kreloPage.keys.length) await new Promise(resolve => kreloPage.wake = resolve);
});
// clang-format on

bool takeKey(KeyRecord& key) {
    const int packed = kreloTakeKey();
    if (packed < 0) return false;
    key = {static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8)};
    return true;
}

}  // namespace

bool keyboardKey(KeyRecord& key) {
    kreloYield();  // the worker's event loop takes the page's messages
    return takeKey(key);
}

void keyboardDiscard() {
    kreloYield();
    kreloDropKeys();
}

bool keyboardAwait() {
    kreloAwaitKey();
    KeyRecord key{};
    takeKey(key);  // one message is the whole of one key
    return true;
}

void pauseBriefly() { emscripten_sleep(250); }

}  // namespace krelo::platform
