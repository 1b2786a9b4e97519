// A console key event as the PC's enhanced keyboard BIOS would give it: the character
// and the scan code of one key press, the separate cursor block with E0h, Alt and Ctrl
// combinations with their own scan codes. Pure: no Windows header, so the host's tests
// check it too.
#pragma once

#include <cstdint>

#include "console/platform.h"

namespace krelo::windows {

// The fields of a KEY_EVENT_RECORD that matter, with the console's state bits.
struct KeyEvent {
    bool down;
    std::uint16_t virtualKey;
    std::uint16_t scan;       // wVirtualScanCode: the PC's own scan code
    std::uint16_t character;  // UTF-16 code unit, 0 for none
    std::uint32_t controls;   // dwControlKeyState
};

namespace controls {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced = 0x0100;  // the grey keys beside the main block
}  // namespace controls

// False for an event that is no key stroke of the BIOS: a release, a shift or lock key
// alone, Pause, Print Screen, Ctrl-Break's key event (the break comes as a signal).
bool pcKeyOf(const KeyEvent& event, platform::KeyRecord& key);

}  // namespace krelo::windows
