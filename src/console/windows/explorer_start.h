// Whether krelo's console closes the moment krelo ends: a console that the system made for
// krelo alone because Explorer started it (a double-click, a shortcut). Pure: no Windows
// header, so the host's tests check it too.
#pragma once

#include <string_view>

namespace krelo::windows {

struct StartFacts {
    unsigned long consoleProcesses;  // attached to krelo's console, krelo included; 0: none
    std::wstring_view parentName;    // the parent's image file name; empty when unknown
    bool outputRedirected;
    bool inputRedirected;
};

// True only when the console holds krelo alone, Explorer is the parent, and both
// standard streams are that console.
bool waitsBeforeClosing(const StartFacts& facts);

}  // namespace krelo::windows
