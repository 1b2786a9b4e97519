// The display half of the POSIX backend: platform.h's display calls mirrored onto the
// terminal as escape sequences, collected in one buffer and sent with one write.
#pragma once

#include "console/platform.h"

namespace krelo::posix::display {

// The display as found at start: the model's size and the cursor in info, the
// terminal's real size (smaller only when it has fewer rows than the model's least),
// utf8 when the locale's character set is UTF-8.
void setUp(const platform::DisplayInfo& info, int realColumns, int realRows, bool utf8);

// A terminal that cannot place its cursor is drawn on not at all: its modes are still
// taken for the run, but no escape sequence is ever sent to it.
void drawNothing();

// For a program that leaves without displayEnd: sends what is collected, then gives
// the terminal back with the last settled cursor position.
void leave();

}  // namespace krelo::posix::display
