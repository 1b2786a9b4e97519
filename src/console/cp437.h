// Code page 437, the PC's character set, to and from Unicode, and its nearest ASCII
// for displays that cannot show the glyphs. Shared by the backends that show cells as Unicode.
#pragma once

#include <cstdint>

namespace krelo {

// The glyph a PC shows for code: the graphics of 1-31 and 127 included; 0 and 255
// show as blanks (U+0020 and U+00A0).
std::uint32_t cp437CodePoint(std::uint8_t code);

// The code whose glyph is codePoint, or -1 when code page 437 has none.
int cp437FromCodePoint(std::uint32_t codePoint);

// The ASCII character that looks most like code's glyph ('-' for the line 196).
char cp437Ascii(std::uint8_t code);

// Writes codePoint as 1 to 4 bytes of UTF-8 at out; gives the count.
int encodeUtf8(std::uint32_t codePoint, char* out);

}  // namespace krelo
