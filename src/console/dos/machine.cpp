// Services: DOS (int 21h) 2Ch time of day; memory: the program segment prefix, the
// equipment byte 0040:0010.
#include "console/dos/machine.h"

#include "console/platform.h"

extern "C" const char kreloProgramPrefix[256];  // at offset 0 of our segment (com.ld)

namespace krelo::dos {
namespace {

Registers registers(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    return r;
}

}  // namespace

Registers video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    Registers r = registers(ax, bx, cx, dx);
    kreloVideoService(&r);
    return r;
}

Registers dosService(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    Registers r = registers(ax, bx, cx, dx);
    r.ds = r.es = kreloCodeSegment();
    kreloDosService(&r);
    return r;
}

}  // namespace krelo::dos

namespace krelo::platform {

TimeOfDay timeOfDay() {
    const dos::ClockRegisters r = dos::getTime();
    return {dos::high(r.cx), dos::low(r.cx), dos::high(r.dx), dos::low(r.dx)};
}

std::string_view commandTail() {
    // From offset 81h to the carriage return; the count byte at 80h is not used.
    constexpr std::size_t start = 0x81;
    std::size_t end = start;
    while (end < sizeof kreloProgramPrefix && kreloProgramPrefix[end] != '\r') ++end;
    return {kreloProgramPrefix + start, end - start};
}

std::uint8_t equipmentByte() {
    constexpr std::uint16_t equipmentOffset = 0x10;
    return dos::kreloPeekByte(dos::biosDataSegment, equipmentOffset);
}

std::uint32_t codeLocation(const void* returnAddress) {
    return static_cast<std::uint32_t>(dos::kreloCodeSegment()) << 16 | dos::offsetOf(returnAddress);
}

}  // namespace krelo::platform
