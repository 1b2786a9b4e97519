// Services: DOS (int 21h) 33h break checking; 35h/25h the Ctrl-C vector.
#include "console/dos/break_handling.h"

#include "console/dos/machine.h"

namespace krelo::dos {
namespace {

// Holds the break flag and Ctrl-C vector found at the start; until taken is set the zeros here are
// no real vector and must not be restored.
struct BreakState {
    bool taken = false;
    std::uint8_t checking = 0;
    std::uint16_t handlerSegment = 0;
    std::uint16_t handlerOffset = 0;
} breakState;

}  // namespace

void takeBreakHandling() {
    // Both old settings are read before either changes, or the program's own would be saved.
    breakState.checking = low(dosService(0x3300).dx);
    const Registers vector = dosService(0x3523);
    breakState.handlerSegment = vector.es;
    breakState.handlerOffset = vector.bx;
    dosService(0x2523, 0, 0, offsetOf(reinterpret_cast<const void*>(&kreloBreakHandler)));
    dosService(0x3301, 0, 0, 0);
    breakState.taken = true;
}

void giveBreakHandlingBack() {
    if (!breakState.taken) return;
    breakState.taken = false;
    // Service 25h takes the handler from DS:DX, so the saved segment must go into DS.
    Registers r{};
    r.ax = 0x2523;
    r.dx = breakState.handlerOffset;
    r.ds = breakState.handlerSegment;
    kreloDosService(&r);
    dosService(0x3301, 0, 0, breakState.checking);
}

}  // namespace krelo::dos
