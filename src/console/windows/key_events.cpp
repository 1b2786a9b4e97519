#include "console/windows/key_events.h"

#include "console/cp437.h"

namespace krelo::windows {
namespace {

// Keys the BIOS never buffers by themselves, by virtual key: Ctrl-Break's Cancel,
// Shift, Ctrl, Alt, Pause, Caps Lock, Print Screen, the Windows and menu keys, Num and
// Scroll Lock, and the left and right forms of Shift, Ctrl and Alt.
constexpr std::uint16_t ignoredKeys[] = {0x03, 0x10, 0x11, 0x12, 0x13, 0x14, 0x2C, 0x5B, 0x5C,
                                         0x5D, 0x90, 0x91, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

// Scan codes a key without a character gives alone, with Shift, with Ctrl, with Alt;
// 0 where the enhanced BIOS gives none.
struct ScanRow {
    std::uint8_t scan;
    std::uint8_t plain, shifted, control, alt;
};

constexpr ScanRow functionKeys[] = {
    {0x3B, 0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x44, 0x5D, 0x67, 0x71}, {0x57, 0x85, 0x87, 0x89, 0x8B}, {0x58, 0x86, 0x88, 0x8A, 0x8C},
};

// Home, Up, PgUp, keypad 5, Left, Right, End, Down, PgDn, Ins, Del: the cursor block and
// the keypad without Num Lock share their scan codes.
constexpr ScanRow cursorKeys[] = {
    {0x47, 0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x49, 0x84, 0x99},
    {0x4C, 0x4C, 0x4C, 0x8F, 0x00}, {0x4B, 0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x4D, 0x74, 0x9D},
    {0x4F, 0x4F, 0x4F, 0x75, 0x9F}, {0x50, 0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x51, 0x76, 0xA1},
    {0x52, 0x52, 0x52, 0x92, 0xA2}, {0x53, 0x53, 0x53, 0x93, 0xA3},
};

// Keys with a character whose Shift, Ctrl or Alt form has none: Tab, Esc, Backspace,
// Enter and the keypad's * - + (0 keeps the character as it came).
constexpr ScanRow characterKeys[] = {
    {0x0F, 0x00, 0x0F, 0x94, 0xA5}, {0x01, 0x00, 0x00, 0x00, 0x01}, {0x0E, 0x00, 0x00, 0x00, 0x0E},
    {0x1C, 0x00, 0x00, 0x00, 0x1C}, {0x37, 0x00, 0x00, 0x96, 0x37}, {0x4A, 0x00, 0x00, 0x8E, 0x4A},
    {0x4E, 0x00, 0x00, 0x90, 0x4E},
};

enum class Modifier { plain, shifted, control, alt };

template <std::size_t N>
const ScanRow* find(const ScanRow (&rows)[N], std::uint16_t scan) {
    for (const ScanRow& row : rows) {
        if (row.scan == scan) return &row;
    }
    return nullptr;
}

std::uint8_t scanFor(const ScanRow& row, Modifier modifier) {
    switch (modifier) {
        case Modifier::shifted:
            return row.shifted;
        case Modifier::control:
            return row.control;
        case Modifier::alt:
            return row.alt;
        default:
            return row.plain;
    }
}

Modifier modifierOf(std::uint32_t state) {
    const bool alt = state & (controls::leftAlt | controls::rightAlt);
    const bool ctrl = state & (controls::leftCtrl | controls::rightCtrl);
    if (alt && !ctrl) return Modifier::alt;
    if (ctrl && !alt) return Modifier::control;
    if (state & controls::shift) return Modifier::shifted;
    return Modifier::plain;
}

constexpr std::uint16_t escapeKey = 0x1B;

std::uint8_t codeOf(std::uint16_t character) {
    if (character < 0x80) return static_cast<std::uint8_t>(character);  // controls too
    const int code = cp437FromCodePoint(character);
    return static_cast<std::uint8_t>(code < 0 ? '?' : code);
}

platform::KeyRecord record(std::uint8_t character, std::uint8_t scan) { return {character, scan}; }

}  // namespace

bool pcKeyOf(const KeyEvent& event, platform::KeyRecord& key) {
    if (!event.down) return false;
    for (std::uint16_t ignored : ignoredKeys) {
        if (event.virtualKey == ignored) return false;
    }
    // The second half of a character outside the BMP: its first half stood for it.
    if (event.character >= 0xDC00 && event.character <= 0xDFFF) return false;

    const bool grey = event.controls & controls::enhanced;
    // Alt Gr is Ctrl and Alt together: the character it makes is a plain one.
    const Modifier modifier = modifierOf(event.controls);
    // Some consoles (Wine's) give Esc without its character.
    const std::uint8_t character =
        event.virtualKey == escapeKey && event.character == 0 ? 0x1B : codeOf(event.character);

    if (const ScanRow* row = find(functionKeys, event.scan)) {
        const std::uint8_t scan = scanFor(*row, modifier);
        if (scan == 0) return false;
        key = record(0, scan);
        return true;
    }
    // The keypad with Num Lock gives its digits; without, or the grey block, the cursor keys.
    if (const ScanRow* row = find(cursorKeys, event.scan); row && (grey || character == 0)) {
        const std::uint8_t scan = scanFor(*row, modifier);
        // Alt with the keypad enters a character code: no key until it is done.
        if (scan == 0 || (!grey && modifier == Modifier::alt)) return false;
        key = record(grey && modifier != Modifier::alt ? 0xE0 : 0, scan);
        return true;
    }
    if (grey && event.scan == 0x1C) {  // keypad Enter
        if (modifier == Modifier::alt)
            key = record(0, 0xA6);
        else
            key = record(modifier == Modifier::control ? 0x0A : 0x0D, 0xE0);
        return true;
    }
    if (grey && event.scan == 0x35) {  // keypad /
        if (modifier == Modifier::alt)
            key = record(0, 0xA4);
        else if (modifier == Modifier::control)
            key = record(0, 0x95);
        else
            key = record('/', 0xE0);
        return true;
    }
    if (const ScanRow* row = find(characterKeys, event.scan)) {
        const std::uint8_t scan = scanFor(*row, modifier);
        if (scan != 0) {
            key = record(0, scan);
            return true;
        }
    }
    if (modifier == Modifier::alt) {
        // The digit row 1 ... = has Alt scan codes of its own.
        const bool digitRow = event.scan >= 0x02 && event.scan <= 0x0D;
        key = record(0, static_cast<std::uint8_t>(digitRow ? event.scan + 0x76 : event.scan));
        return true;
    }
    key = record(character, static_cast<std::uint8_t>(event.scan));
    return true;
}

}  // namespace krelo::windows
