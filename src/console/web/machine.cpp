#include "console/web/machine.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"
#include "console/platform.h"
#include "console/web/local_time.h"

namespace krelo::web {
namespace {

double zoneOffset = 0;  // milliseconds, UTC minus local time

// Longer tails are cut: no argument that reads as a number needs so many characters.
constexpr std::size_t tailCapacity = 4096;
char tail[tailCapacity];
std::size_t tailLength = 0;

// clang-format off
EM_JS(double, kreloZoneOffset, (), { return new Date().getTimezoneOffset() * 60000; });
// clang-format on

// One code point of UTF-8 at text[at], moving at past it; a malformed byte is U+FFFD.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    std::uint32_t point = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (at == text.size()) return 0xFFFD;
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        point = point << 6 | (next & 0x3F);
        ++at;
    }
    return point;
}

}  // namespace

void takeZoneOffset() { zoneOffset = kreloZoneOffset(); }

void keepCommandTail(std::string_view utf8) {
    tailLength = 0;
    for (std::size_t at = 0; at < utf8.size() && tailLength < tailCapacity;) {
        // ASCII as it is, control characters too (a tab is a blank to the argument).
        const std::uint32_t point = nextCodePoint(utf8, at);
        const int code = point < 0x80 ? static_cast<int>(point) : cp437FromCodePoint(point);
        tail[tailLength++] = static_cast<char>(code < 0 ? '?' : code);
    }
}

}  // namespace krelo::web

namespace krelo::platform {

TimeOfDay timeOfDay() { return web::readTimeOfDay(web::zoneOffset); }

std::string_view commandTail() { return {web::tail, web::tailLength}; }

// A page always has colour.
std::uint8_t equipmentByte() { return 0; }

// The offset of the call in the WebAssembly module's code (-sUSE_OFFSET_CONVERTER).
std::uint32_t codeLocation(const void* returnAddress) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(returnAddress));
}

}  // namespace krelo::platform
