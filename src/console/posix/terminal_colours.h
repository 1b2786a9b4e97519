// What the terminal's description says about colours and the cursor.
#pragma once

namespace krelo::posix {

// True when the terminal named by TERM has fewer than 8 colours by its terminfo
// description. A terminal without a description counts as a colour one.
bool terminalIsMonochrome(int fd);

// False when the terminal cannot place its cursor: TERM unset, empty or dumb, or a
// description without cursor addressing. A terminal without a description can.
bool terminalPlacesCursor(int fd);

}  // namespace krelo::posix
