// The few machine-level operations of the DOS backend that C++ cannot express: software
// interrupts with a full register set, and reads and writes outside our own segment,
// in machine.S; the clock service inline; and the service calls of the backend.
#pragma once

#include <cstdint>

namespace krelo::dos {

// The 8086 registers an interrupt service takes and gives; flags only on return.
struct Registers {
    std::uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};

constexpr std::uint16_t carryFlag = 0x0001;
constexpr std::uint16_t zeroFlag = 0x0040;

constexpr std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint16_t word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// An offset in our own (tiny model) segment.
inline std::uint16_t offsetOf(const void* pointer) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// DOS 2Ch, get time, inline with only the registers it uses: it is the one service of
// the sampler's count step, so the count should measure the service, not a register
// block around it. Asked afresh at every call (volatile).
struct ClockRegisters {
    std::uint16_t cx, dx;  // hours and minutes; seconds and hundredths
};

inline ClockRegisters getTime() {
    std::uint16_t ax = 0x2C00;
    ClockRegisters r;
    asm volatile("int $0x21" : "+a"(ax), "=c"(r.cx), "=d"(r.dx) : : "cc");
    return r;
}

extern "C" {
void kreloVideoService(Registers* registers);     // int 10h
void kreloKeyboardService(Registers* registers);  // int 16h
void kreloDosService(Registers* registers);       // int 21h

std::uint8_t kreloPeekByte(std::uint16_t segment, std::uint16_t offset);
std::uint16_t kreloPeekWord(std::uint16_t segment, std::uint16_t offset);

// count cells (character, attribute) to segment:offset as one block; with waitRetrace,
// each during a horizontal retrace, so that a CGA shows no snow.
void kreloWriteCells(std::uint16_t segment, std::uint16_t offset, const void* cells, int count,
                     int waitRetrace);

std::uint16_t kreloCodeSegment();

// The Ctrl-C handler put in place for the run: returns at once.
void kreloBreakHandler();
}

constexpr std::uint16_t biosDataSegment = 0x40;

// Video BIOS (int 10h) and DOS (int 21h) services; DS and ES on our own segment for
// DOS, for services that take an address.
Registers video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0);
Registers dosService(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                     std::uint16_t dx = 0);

}  // namespace krelo::dos
