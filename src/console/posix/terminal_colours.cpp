#include "console/posix/terminal_colours.h"

// Kept apart: term.h defines macros by the hundred (columns, lines, ...).
#ifdef KRELO_HAVE_TERMINFO
#include <curses.h>
#include <term.h>
#endif

namespace krelo::posix {

bool terminalIsMonochrome(int fd) {
#ifdef KRELO_HAVE_TERMINFO
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return false;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours < 8;
#else
    (void)fd;
    return false;
#endif
}

}  // namespace krelo::posix
