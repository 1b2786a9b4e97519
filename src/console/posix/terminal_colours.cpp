/*
 * Answers two yes-or-no questions from the terminfo entry, loading it for each call and freeing it
 * before returning; builds without terminfo use fixed answers for what it would tell.
 */
#include "console/posix/terminal_colours.h"

// Kept apart: term.h defines macros by the hundred (columns, lines, ...).
#ifdef KRELO_HAVE_TERMINFO
#include <curses.h>
#include <term.h>
#endif

#include <cstdlib>
#include <string_view>

namespace krelo::posix {

bool terminalIsMonochrome(int fd) {
#ifdef KRELO_HAVE_TERMINFO
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return false;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    // An absent count comes back negative, so it also counts as monochrome.
    return colours < 8;
#else
    (void)fd;
    return false;
#endif
}

bool terminalPlacesCursor(int fd) {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0' || std::string_view(name) == "dumb") return false;
#ifdef KRELO_HAVE_TERMINFO
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return true;
    const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
    const bool places = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return places;
#else
    (void)fd;
    return true;
#endif
}

}  // namespace krelo::posix
