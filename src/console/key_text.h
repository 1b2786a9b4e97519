// What one key poll gives: 0, 1 or 2 characters, or the end of a redirected input.
#pragma once

#include <cstdint>

#include "console/platform.h"

namespace krelo {

struct KeyText {
    std::uint8_t bytes[2];
    int length;
    bool endOfInput;

    bool empty() const { return length == 0; }
};

inline constexpr KeyText noKey() { return {{0, 0}, 0, false}; }
inline constexpr KeyText endOfInput() { return {{0, 0}, 0, true}; }
inline constexpr KeyText oneCharacter(std::uint8_t c) { return {{c, 0}, 1, false}; }

// A keyboard record as the report's key text: its character when it has one; code 0
// and the scan code for a key without one, the enhanced keyboard's cursor block (0xE0
// or 0xF0 with a scan code) included; two zeros for Ctrl-Break's empty record.
inline constexpr KeyText keyTextOf(platform::KeyRecord key) {
    const bool cursorBlock = (key.character == 0xE0 || key.character == 0xF0) && key.scan != 0;
    if (key.character == 0 || cursorBlock) return {{0, key.scan}, 2, false};
    return oneCharacter(key.character);
}

}  // namespace krelo
