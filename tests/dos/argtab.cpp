// ARGTAB < records > readings: KRELO.COM's reading of the duration argument, for many
// tails in one start. Standard input holds records, each a tail's length (two bytes, low
// first) and its bytes; for each, one line goes to standard output:
//   absent -            the tail holds no argument
//   mismatch -          the type mark's requirement fails
//   overflow -          the magnitude is too large
//   <16 hex digits> N   the double read, as its pattern, and the run's seconds
// The same code as KRELO.COM's, built the same way: compared with what the host reads.
#include <cstddef>
#include <cstdint>

#include "console/dos/machine.h"
#include "measure/argument_text.h"
#include "measure/duration_range.h"
#include "measure/number_reader.h"

namespace {

using krelo::dos::Registers;

char input[40000];
char line[32];

int dosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* buffer) {
    Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = krelo::dos::offsetOf(buffer);
    r.ds = r.es = krelo::dos::kreloCodeSegment();
    krelo::dos::kreloDosService(&r);
    return (r.flags & krelo::dos::carryFlag) ? -1 : r.ax;
}

int readAll() {
    int total = 0;
    for (;;) {
        const int room = static_cast<int>(sizeof input) - total;
        if (room == 0) return -1;
        const int got = dosCall(0x3F00, 0, static_cast<std::uint16_t>(room), input + total);
        if (got < 0) return -1;
        if (got == 0) return total;
        total += got;
    }
}

char* text(char* out, const char* word) {
    while (*word) *out++ = *word++;
    return out;
}

char* hex(char* out, std::uint64_t value) {
    for (int shift = 60; shift >= 0; shift -= 4) {
        *out++ = "0123456789abcdef"[static_cast<unsigned>(value >> shift) & 0xF];
    }
    return out;
}

char* decimal(char* out, int value) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

void writeReading(std::string_view tail) {
    char* out = line;
    const krelo::ArgumentText argument = krelo::ArgumentText::fromTail(tail);
    if (argument.empty()) {
        out = text(out, "absent -");
    } else {
        const krelo::NumberReading reading = krelo::readNumber(argument);
        switch (reading.outcome) {
            case krelo::ReadOutcome::typeMismatch:
                out = text(out, "mismatch -");
                break;
            case krelo::ReadOutcome::overflow:
                out = text(out, "overflow -");
                break;
            case krelo::ReadOutcome::value: {
                const krelo::DurationChoice choice = krelo::durationFrom(reading.value);
                out = hex(out, reading.value);
                *out++ = ' ';
                out = decimal(out, choice.accepted ? choice.seconds : 30);
                break;
            }
        }
    }
    out = text(out, "\r\n");
    dosCall(0x4000, 1, static_cast<std::uint16_t>(out - line), line);
}

}  // namespace

extern "C" int kreloDosMain() {
    const int total = readAll();
    if (total < 0) return 1;
    int at = 0;
    while (at + 2 <= total) {
        const int length =
            static_cast<std::uint8_t>(input[at]) | static_cast<std::uint8_t>(input[at + 1]) << 8;
        at += 2;
        if (length > total - at) return 1;
        writeReading(std::string_view(input + at, static_cast<std::size_t>(length)));
        at += length;
    }
    return at == total ? 0 : 1;
}
