// The command tail of a Windows command line. Pure: no Windows header, so the host's
// tests check it too.
#pragma once

namespace krelo::windows {

// Where the program's name ends in a raw command line, by the rule the system's own
// start-up code splits it with: a name that begins with a quote runs to the next quote,
// any other to the first blank or tab. What follows, separator included, is the tail.
const wchar_t* afterProgramName(const wchar_t* line);

}  // namespace krelo::windows
