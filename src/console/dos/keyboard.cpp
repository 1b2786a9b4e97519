// Services: keyboard (int 16h) 01h/00h check and read, 11h/10h on an enhanced keyboard;
// DOS (int 21h) 0Ch flush the keyboard buffer and read a key without echo; memory: the
// keyboard flags 0040:0096.
#include "console/dos/machine.h"
#include "console/platform.h"

namespace krelo::platform {
namespace {

using dos::dosService;
using dos::Registers;

bool enhancedKeyboard() {
    constexpr std::uint16_t keyboardFlagsOffset = 0x96;
    constexpr std::uint8_t enhancedKeyboardBit = 0x10;
    return (dos::kreloPeekByte(dos::biosDataSegment, keyboardFlagsOffset) & enhancedKeyboardBit) !=
           0;
}

}  // namespace

bool keyboardKey(KeyRecord& key) {
    const std::uint16_t service = enhancedKeyboard() ? 0x1000 : 0x0000;
    Registers r{};
    r.ax = service | 0x0100;  // check
    dos::kreloKeyboardService(&r);
    if (r.flags & dos::zeroFlag) return false;
    r = Registers{};
    r.ax = service;  // read
    dos::kreloKeyboardService(&r);
    key = {dos::low(r.ax), dos::high(r.ax)};
    return true;
}

void keyboardDiscard() { dosService(0x0C00); }

bool keyboardAwait() {
    dosService(0x0C07);  // flush, then one key without echo
    // An extended key gave 0 and keeps its scan code for the next read: flushing again
    // drops that byte, which would otherwise reach whatever runs after us.
    dosService(0x0C00);
    return true;
}

void pauseBriefly() {
    auto hundredthsOfDay = [] {
        const TimeOfDay t = timeOfDay();
        return ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    };
    const long start = hundredthsOfDay();
    for (;;) {
        const long elapsed = hundredthsOfDay() - start;
        if (elapsed >= 25 || elapsed < 0) return;  // a quarter second, or past midnight
    }
}

}  // namespace krelo::platform
