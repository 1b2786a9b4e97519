/*
 * Decides from the console's process count, the parent's name and the redirection flags whether
 * the console would vanish with the program.
 */
#include "console/windows/explorer_start.h"

namespace krelo::windows {
namespace {

wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

// The file name alone, in ASCII lower case, against a lower-case name.
bool isNamed(std::wstring_view path, std::wstring_view name) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view file = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    // Equal lengths keep file[i] in range in the loop below.
    if (file.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (lowerAscii(file[i]) != name[i]) return false;
    }
    return true;
}

}  // namespace

bool waitsBeforeClosing(const StartFacts& facts) {
    if (facts.outputRedirected || facts.inputRedirected) return false;
    // A shell sharing the console makes the count at least 2; an empty parentName fails the length
    // test.
    return facts.consoleProcesses == 1 && isNamed(facts.parentName, L"explorer.exe");
}

}  // namespace krelo::windows
