// The report's lines as the tests expect them, to build whole screens and streams from.
#pragma once

#include <string>
#include <vector>

#include "screen_support.h"

namespace report_lines {

using Lines = std::vector<std::string>;

// Eight lines, so the first entry lands on row 9 of an unscrolled screen. The 30 in the usage line
// is fixed text and does not follow the argument.
inline Lines banner(const std::string& seconds) {
    return {
        screens::rule,
        std::string(55, ' '),
        "  A counter is incremented for each of  " + seconds + "  seconds.",
        "  The resulting factor varies with effective cpu speed.",
        "  Run with and without LAN, MS Windows, etc. installed.",
        "  Usage: krelo  [ 1 - 999 ]   ...default is 30 seconds.",
        "         pressing any key during run will halt program.",
        screens::rule,
    };
}

// The average must come already formatted, padded to seven characters or with its "%", as in "
// 7".
inline Lines summary(const std::string& seconds, const std::string& average) {
    return {
        "      The average of the  " + seconds + "  amounts is:  " + average,
        "      Record this amount,   and the environment in",
        "      which it was run in for comparison purposes.",
        screens::rule,
    };
}

// Callers need the using-directive: Lines is a std::vector, so argument-dependent lookup would not
// search this namespace.
inline Lines operator+(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

}  // namespace report_lines
