/*
 * Runs a table of ways to be started through waitsBeforeClosing, which gets its facts as plain
 * values, so no row needs a real console. A wait is expected only with one process on the console,
 * a starter whose file name is exactly explorer.exe, in any case and with or without a folder, and
 * neither stream redirected.
 */
#include "console/windows/explorer_start.h"

#include <gtest/gtest.h>

namespace {

using krelo::windows::StartFacts;
using krelo::windows::waitsBeforeClosing;

TEST(WindowsExplorerStart, WaitsOnlyInAConsoleOfItsOwnFromExplorer) {
    const struct {
        const char* start;
        // In order: processes on the console, the starter's name, output redirected, input
        // redirected.
        StartFacts facts;
        bool waits;
    } cases[] = {
        {"double-click", {1, L"explorer.exe", false, false}, true},
        {"name in capitals", {1, L"EXPLORER.EXE", false, false}, true},
        {"name with its folder", {1, L"C:\\Windows\\Explorer.exe", false, false}, true},
        {"cmd or PowerShell", {2, L"cmd.exe", false, false}, false},
        {"cmd's start: a new console", {1, L"cmd.exe", false, false}, false},
        {"Wine from a Unix shell", {1, L"", false, false}, false},
        {"a console shared with Explorer's child", {3, L"explorer.exe", false, false}, false},
        {"no console at all", {0, L"explorer.exe", true, true}, false},
        {"output redirected", {1, L"explorer.exe", true, false}, false},
        {"input redirected", {1, L"explorer.exe", false, true}, false},
        {"a name that only ends like it", {1, L"myexplorer.exe", false, false}, false},
        {"a name that only begins like it", {1, L"explorer.exe.bak", false, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(waitsBeforeClosing(c.facts), c.waits) << c.start;
}

}  // namespace
