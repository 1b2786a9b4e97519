// Terminal input bytes to PC key records: the escape sequences that cursor, editing
// and function keys send, Alt+letter, Ctrl-Break's NUL, UTF-8 characters and single
// bytes. Pure: the caller owns the bytes and decides what to do with each answer.
#pragma once

#include <cstdint>

#include "console/platform.h"

namespace krelo::posix {

enum class KeyMatch : std::uint8_t {
    key,           // a whole key: `key`, taking `length` bytes
    character,     // a UTF-8 character beyond ASCII: `codePoint`; the caller maps it
    partial,       // the bytes begin a longer sequence: wait for more
    cursorReport,  // ESC [ row ; column R; Shift-F3 has the same shape, so `key` holds
                   // what it is when no position query is outstanding
    statusReport,  // ESC [ n n, the answer to a status query
};

struct KeyDecoding {
    KeyMatch match;
    int length;  // bytes taken; 0 only for partial
    platform::KeyRecord key;
    std::uint32_t codePoint;
    int row;     // of a cursor report, at most 9999
    int column;  // of a cursor report, at most 9999
};

// Decodes what stands at the front of bytes[0, count), count >= 1. A sequence of an
// unknown key is one key too: ESC (27), taking the whole sequence. With `more` false
// no further bytes are coming: a sequence cut short is never partial but comes out as
// its first byte alone (ESC and a letter as Alt+letter), the rest to be decoded after.
KeyDecoding decodeKey(const std::uint8_t* bytes, int count, bool more);

}  // namespace krelo::posix
