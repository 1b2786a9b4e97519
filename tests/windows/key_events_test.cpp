/*
 * Feeds hand-built console key events to pcKeyOf and compares the character and scan code it fills
 * in with those the PC BIOS would give, or checks that it reports no key at all. Modifiers change
 * the scan code of some keys: F1 is 0x3B alone, but 0x54, 0x5E or 0x68 with Shift, Ctrl or Alt.
 * The events are plain values, so no console is involved.
 */
#include "console/windows/key_events.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using krelo::platform::KeyRecord;
using krelo::windows::KeyEvent;
using krelo::windows::pcKeyOf;
namespace controls = krelo::windows::controls;

constexpr std::uint32_t shift = controls::shift;
// The left Ctrl and Alt stand for the plain modifiers. Right Alt together with this Ctrl is Alt
// Gr, which must keep its character: '@' stays '@', whereas 'a' with the left Alt becomes
// character 0.
constexpr std::uint32_t ctrl = controls::leftCtrl;
constexpr std::uint32_t alt = controls::leftAlt;
// This mark is what tells the grey Right (character 0xE0, scan 0x4D) from the same key without it
// (character 0, scan 0x4D). On keypad Enter and keypad / the 0xE0 goes into the scan code instead,
// and the character stays.
constexpr std::uint32_t grey = controls::enhanced;
constexpr std::uint32_t numLock = 0x0020;

// The scan codes below are the second character of the key poll's text, the same on
// every backend; the run itself only asks whether a key came.
struct Case {
    const char* name;
    KeyEvent event;
    // Empty when the event must give no key. A KeyRecord of two zeros cannot stand for that, since
    // the key 0 row expects exactly that record as a real key.
    std::optional<KeyRecord> expected;
};

// A key going down, with no modifiers unless a state is given. The released letter is the one row
// that spells out its event, because its first member must be false.
KeyEvent press(std::uint16_t virtualKey, std::uint16_t scan, std::uint16_t character,
               std::uint32_t state = 0) {
    return {true, virtualKey, scan, character, state};
}

// What the enhanced BIOS gives for each key, and what a console's events look like for
// it: a Windows console marks the grey keys as enhanced; Wine's gives the arrows
// without that mark, Esc without its character and Home/End as key 0.
const Case cases[] = {
    {"letter", press(0x58, 0x2D, 'x'), KeyRecord{'x', 0x2D}},
    {"letter released", {false, 0x58, 0x2D, 'x', 0}, std::nullopt},
    {"Enter", press(0x0D, 0x1C, 0x0D), KeyRecord{0x0D, 0x1C}},
    {"Ctrl-Enter", press(0x0D, 0x1C, 0x0A, ctrl), KeyRecord{0x0A, 0x1C}},
    {"Esc", press(0x1B, 0x01, 0x1B), KeyRecord{0x1B, 0x01}},
    {"Esc without its character", press(0x1B, 0x01, 0), KeyRecord{0x1B, 0x01}},
    {"Ctrl-C", press(0x43, 0x2E, 0x03, ctrl), KeyRecord{0x03, 0x2E}},
    {"Backspace", press(0x08, 0x0E, 0x08), KeyRecord{0x08, 0x0E}},
    {"F1", press(0x70, 0x3B, 0), KeyRecord{0, 0x3B}},
    {"Shift-F1", press(0x70, 0x3B, 0, shift), KeyRecord{0, 0x54}},
    {"Ctrl-F1", press(0x70, 0x3B, 0, ctrl), KeyRecord{0, 0x5E}},
    {"Alt-F1", press(0x70, 0x3B, 0, alt), KeyRecord{0, 0x68}},
    {"F10", press(0x79, 0x44, 0), KeyRecord{0, 0x44}},
    {"F11", press(0x7A, 0x57, 0), KeyRecord{0, 0x85}},
    {"Shift-F12", press(0x7B, 0x58, 0, shift), KeyRecord{0, 0x88}},
    {"grey Right", press(0x27, 0x4D, 0, grey), KeyRecord{0xE0, 0x4D}},
    {"grey Home", press(0x24, 0x47, 0, grey), KeyRecord{0xE0, 0x47}},
    {"Ctrl-grey Left", press(0x25, 0x4B, 0, grey | ctrl), KeyRecord{0xE0, 0x73}},
    {"Alt-grey Del", press(0x2E, 0x53, 0, grey | alt), KeyRecord{0, 0xA3}},
    {"Right without the grey mark", press(0x27, 0x4D, 0), KeyRecord{0, 0x4D}},
    {"keypad 4 with Num Lock", press(0x64, 0x4B, '4', numLock), KeyRecord{'4', 0x4B}},
    {"keypad 5 without Num Lock", press(0x0C, 0x4C, 0), KeyRecord{0, 0x4C}},
    {"keypad digit with Alt", press(0x64, 0x4B, 0, alt), std::nullopt},
    {"keypad Enter", press(0x0D, 0x1C, 0x0D, grey), KeyRecord{0x0D, 0xE0}},
    {"keypad /", press(0x6F, 0x35, '/', grey), KeyRecord{'/', 0xE0}},
    {"Ctrl-keypad *", press(0x6A, 0x37, 0, ctrl), KeyRecord{0, 0x96}},
    {"Shift-Tab", press(0x09, 0x0F, 0x09, shift), KeyRecord{0, 0x0F}},
    {"Alt-A", press(0x41, 0x1E, 'a', alt), KeyRecord{0, 0x1E}},
    {"Alt-1", press(0x31, 0x02, '1', alt), KeyRecord{0, 0x78}},
    {"Alt-=", press(0xBB, 0x0D, '=', alt), KeyRecord{0, 0x83}},
    {"Alt Gr character", press(0x51, 0x10, '@', controls::rightAlt | ctrl), KeyRecord{'@', 0x10}},
    {"Ctrl-2", press(0x32, 0x03, 0, ctrl), KeyRecord{0, 0x03}},
    {"accented letter", press(0xDE, 0x28, 0x00E9), KeyRecord{0x82, 0x28}},
    {"letter outside the code page", press(0x45, 0x12, 0x20AC, controls::rightAlt | ctrl),
     KeyRecord{'?', 0x12}},
    {"first half of a pair", press(0, 0, 0xD83D), KeyRecord{'?', 0}},
    {"second half of a pair", press(0, 0, 0xDE00), std::nullopt},
    {"key 0 (Home under Wine)", press(0, 0, 0), KeyRecord{0, 0}},
    {"Shift alone", press(0x10, 0x2A, 0, shift), std::nullopt},
    {"Ctrl alone", press(0x11, 0x1D, 0, ctrl), std::nullopt},
    {"Alt alone", press(0x12, 0x38, 0, alt), std::nullopt},
    {"Caps Lock", press(0x14, 0x3A, 0), std::nullopt},
    {"Ctrl-Break's key event", press(0x03, 0x46, 0, ctrl | grey), std::nullopt},
    {"Pause", press(0x13, 0x45, 0), std::nullopt},
    {"Print Screen", press(0x2C, 0x37, 0, grey), std::nullopt},
};

TEST(WindowsKeyEvents, EachKeyAsTheEnhancedBiosGivesIt) {
    for (const Case& c : cases) {
        // No row expects 0xAA in either field, so a field that pcKeyOf leaves unset while
        // reporting a key shows up as a mismatch.
        KeyRecord key{0xAA, 0xAA};
        const bool isKey = pcKeyOf(c.event, key);
        // An assertion rather than an expectation: past it, isKey also means that expected holds a
        // value, which the dereferences below rely on. The first row to fail here ends the test,
        // and the rows after it do not run.
        ASSERT_EQ(isKey, c.expected.has_value()) << c.name;
        if (!isKey) continue;
        EXPECT_EQ(key.character, c.expected->character) << c.name;
        EXPECT_EQ(key.scan, c.expected->scan) << c.name;
    }
}

}  // namespace
