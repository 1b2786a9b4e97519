// What the terminal's description says about colours.
#pragma once

namespace krelo::posix {

// True when the terminal named by TERM has fewer than 8 colours by its terminfo
// description. A terminal without a description counts as a colour one.
bool terminalIsMonochrome(int fd);

}  // namespace krelo::posix
