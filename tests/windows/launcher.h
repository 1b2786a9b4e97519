// What the tests' two Windows launchers share (console_dump.cpp, explorer_launch.cpp):
// the command line read byte for byte, inheritable files, the console's handles, sizing
// it and dumping its cells. Each launcher defines launcherName, which its messages begin
// with.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern const char* const launcherName;

[[noreturn]] inline void die(const char* what) {
    std::fprintf(stderr, "%s: %s failed (error %lu)\n", launcherName, what, GetLastError());
    std::exit(120);
}

inline std::wstring wide(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

inline std::string readFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) die("opening the command line file");
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(file);
    return bytes;
}

inline HANDLE inheritable(const char* path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) die(path);
    return h;
}

// CONOUT$ or CONIN$ of the console this process is attached to.
inline HANDLE openConsole(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

inline void resize(HANDLE screen, SHORT columns, SHORT rows) {
    // The window must fit the buffer at every step: shrink the window first, then size the
    // buffer, then open the window to it.
    SMALL_RECT tiny{0, 0, 0, 0};
    SetConsoleWindowInfo(screen, TRUE, &tiny);
    if (!SetConsoleScreenBufferSize(screen, COORD{columns, rows}))
        die("SetConsoleScreenBufferSize");
    SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    if (!SetConsoleWindowInfo(screen, TRUE, &window)) die("SetConsoleWindowInfo");
}

// A character in code page 437 and an attribute byte per cell, in order.
inline void dump(const std::string& path, const std::vector<CHAR_INFO>& cells) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) die("opening the dump");
    for (const CHAR_INFO& cell : cells) {
        char byte = '?';
        WCHAR character = cell.Char.UnicodeChar == 0 ? L' ' : cell.Char.UnicodeChar;
        WideCharToMultiByte(437, 0, &character, 1, &byte, 1, nullptr, nullptr);
        std::fputc(static_cast<unsigned char>(byte), out);
        std::fputc(cell.Attributes & 0xFF, out);
    }
    std::fclose(out);
}
