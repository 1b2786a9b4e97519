/*
 * Steps past the program name by scanning the line in place; an unclosed quote stops at the
 * terminating null.
 */
#include "console/windows/command_line.h"

namespace krelo::windows {

const wchar_t* afterProgramName(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"') ++line;
        return *line == L'"' ? line + 1 : line;
    }
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
    return line;
}

}  // namespace krelo::windows
