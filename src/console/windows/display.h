// The display half of the Windows backend: platform.h's display calls mirrored onto the
// console screen buffer's visible window, the W x R screen. Cells are collected in a
// copy of the window and sent with one WriteConsoleOutputW per flush.
#pragma once

#include <windows.h>

#include "console/platform.h"

namespace krelo::windows::display {

// The display as found at start: the window's size and the cursor in it (the bottom
// row when the cursor is outside it); 80 x 25 without a display. Reads the window's
// cells, so that a write of part of it sends back what was there.
platform::DisplayInfo setUp(HANDLE screen);

// The console's buffer or window changed size since the display last looked,
// after the display was begun: the next take-back repaints.
bool windowChanged();

}  // namespace krelo::windows::display
