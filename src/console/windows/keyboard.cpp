// The keyboard half of the Windows backend: key events of the console input, taken
// without waiting, as PC key records; Ctrl-C and Ctrl-Break signals as keys.
#include <windows.h>

#include "console/platform.h"
#include "console/windows/console_device.h"
#include "console/windows/display.h"
#include "console/windows/key_events.h"

namespace krelo::windows {
namespace {

constexpr DWORD lookMilliseconds = 100;

bool present() { return consoleDevice::keyboardHandle() != INVALID_HANDLE_VALUE; }

// A signal is a key: Ctrl-Break's record is two zeros; Ctrl-C is the key it is.
bool signalKey(platform::KeyRecord& key) {
    if (consoleDevice::takeBreak()) {
        key = {0, 0};
        return true;
    }
    if (consoleDevice::takeInterrupt()) {
        key = {0x03, 0x2E};
        return true;
    }
    return false;
}

// Takes events until one is a key; never waits.
bool nextKey(platform::KeyRecord& key) {
    const HANDLE input = consoleDevice::keyboardHandle();
    for (;;) {
        INPUT_RECORD record{};
        DWORD taken = 0;
        // A peek, not a count: Wine's console reads its terminal only when asked for events.
        if (!PeekConsoleInputW(input, &record, 1, &taken) || taken == 0) return false;
        if (!ReadConsoleInputW(input, &record, 1, &taken) || taken == 0) return false;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        const KeyEvent event{k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                             k.uChar.UnicodeChar, k.dwControlKeyState};
        if (pcKeyOf(event, key)) return true;
    }
}

}  // namespace
}  // namespace krelo::windows

namespace krelo::platform {

using namespace krelo::windows;

bool keyboardKey(KeyRecord& key) {
    if (signalKey(key)) return true;
    return present() && nextKey(key);
}

void keyboardDiscard() {
    consoleDevice::dropSignals();
    if (present()) FlushConsoleInputBuffer(consoleDevice::keyboardHandle());
}

bool keyboardAwait() {
    KeyRecord key{};
    const HANDLE signal = consoleDevice::signalEvent();
    for (;;) {
        if (signalKey(key)) break;
        if (!present() || nextKey(key)) break;
        if (display::windowChanged()) return false;  // the caller repaints, then waits again
        // Wine's console reads its terminal only when a program looks at the events, and
        // does not signal the handle until then: the wait is bounded, and every round
        // looks. On Windows the handle ends the wait at once.
        const HANDLE both[2] = {consoleDevice::keyboardHandle(), signal};
        if (WaitForMultipleObjects(signal ? 2 : 1, both, FALSE, lookMilliseconds) == WAIT_FAILED) {
            break;
        }
        if (signal != nullptr) ResetEvent(signal);
    }
    consoleDevice::dropSignals();
    return true;
}

void pauseBriefly() { Sleep(250); }

}  // namespace krelo::platform
