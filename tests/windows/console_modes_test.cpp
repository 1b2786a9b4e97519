// The console's input mode for the run: single keys as key events, Ctrl-C among them.
#include <gtest/gtest.h>
#include <windows.h>

#include "console/windows/console_device.h"

namespace {

using krelo::windows::consoleDevice::keyInputMode;

constexpr DWORD processed = ENABLE_PROCESSED_INPUT;
constexpr DWORD line = ENABLE_LINE_INPUT;
constexpr DWORD echo = ENABLE_ECHO_INPUT;
constexpr DWORD window = ENABLE_WINDOW_INPUT;
constexpr DWORD mouse = ENABLE_MOUSE_INPUT;
constexpr DWORD insert = ENABLE_INSERT_MODE;
constexpr DWORD quickEdit = ENABLE_QUICK_EDIT_MODE;
constexpr DWORD extended = ENABLE_EXTENDED_FLAGS;
constexpr DWORD terminal = ENABLE_VIRTUAL_TERMINAL_INPUT;

TEST(WindowsConsoleModes, KeysComeAsKeyEventsWithCtrlCAmongThem) {
    const struct {
        DWORD saved;
        bool sizeEvents;
        DWORD mode;
    } cases[] = {
        // A new console's mode: what the editing keys and the mouse need goes, the
        // console's own settings stay.
        {processed | line | echo | mouse | insert | quickEdit | extended, true,
         window | insert | quickEdit | extended},
        {processed | line | echo | mouse | insert | quickEdit | extended, false,
         insert | quickEdit | extended},
        {processed | line | echo | window | mouse | terminal, true, window},
        {processed | line | echo | window | mouse | terminal, false, 0},
        {0, true, window},
        {0, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyInputMode(c.saved, c.sizeEvents), c.mode) << std::hex << c.saved;
    }
}

}  // namespace
