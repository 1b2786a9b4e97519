#include "console/windows/machine.h"

#include <windows.h>

#include <string>

#include "console/platform.h"
#include "console/windows/command_line.h"

namespace krelo::windows::machine {
namespace {

std::string tail;

}  // namespace

void setUp() {
    const wchar_t* rest = afterProgramName(GetCommandLineW());
    const int length = static_cast<int>(wcslen(rest));
    tail.clear();
    if (length == 0) return;
    // The bytes as typed on a DOS console: the console's code page, OEM without one.
    UINT codePage = GetConsoleCP();
    if (codePage == 0) codePage = CP_OEMCP;
    const int size = WideCharToMultiByte(codePage, 0, rest, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    tail.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(codePage, 0, rest, length, tail.data(), size, nullptr, nullptr);
}

}  // namespace krelo::windows::machine

namespace krelo::platform {

std::string_view commandTail() { return windows::machine::tail; }

// A console shows colours.
std::uint8_t equipmentByte() { return 0x20; }

// An offset into the image from the module's base, the same in every run of one build
// wherever the system loads it.
std::uint32_t codeLocation(const void* returnAddress) {
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    return static_cast<std::uint32_t>(address - base);
}

}  // namespace krelo::platform
