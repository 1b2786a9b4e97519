#include "console/windows/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using krelo::windows::afterProgramName;

TEST(WindowsCommandLine, TheTailIsWhatFollowsTheProgramsName) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"krelo 4 5", L" 4 5"},
        {L"krelo", L""},
        {L"krelo  45 ", L"  45 "},
        {L"krelo\t45", L"\t45"},
        {L"C:\\bin\\krelo.exe 3.5%", L" 3.5%"},
        {L"\"C:\\Program Files\\krelo.exe\" 45", L" 45"},
        {L"\"C:\\Program Files\\krelo.exe\"45", L"45"},
        {L"\"krelo", L""},               // a quote never closed: all of it is the name
        {L"krelo\"x y\" 5", L" y\" 5"},  // quotes count only at the name's start
        {L"krelo \"4 5\"", L" \"4 5\""},
        {L"", L""},
    };
    for (const auto& [line, tail] : cases) {
        EXPECT_EQ(std::wstring(afterProgramName(line.c_str())), tail)
            << std::string(line.begin(), line.end());
    }
}

}  // namespace
