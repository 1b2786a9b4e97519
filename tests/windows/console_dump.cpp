// Starts a program in this console with a command line taken byte for byte from a file,
// waits for it and dumps the console's visible window: DUMP.bin holds a character (code
// page 437) and an attribute byte per cell, row by row; DUMP.txt the window size, the
// cursor and its shape, and the console's modes before and after the run, and the exit
// status.
//
//   console_dump DUMP PROGRAM COMMAND-LINE-FILE [--size W R] [--stdin FILE]
//                [--stdin-pipe] [--stdout FILE] [--resize-during MS W R]
//
// The command line goes through CreateProcessW unchanged (its bytes read in the OEM code
// page), so tails with any bytes reach the program as written; Wine would re-quote them
// on the way through a shell. --stdin-pipe gives an empty pipe that stays open until the
// program has ended. --resize-during: MS milliseconds after the start the console's buffer
// and window become W x R, and two seconds later what they were.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "console_dump: %s failed (error %lu)\n", what, GetLastError());
    std::exit(120);
}

std::wstring wide(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

std::string readFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) die("opening the command line file");
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(file);
    return bytes;
}

HANDLE inheritable(const char* path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) die(path);
    return h;
}

HANDLE openConsole(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void describe(std::FILE* out, const char* when, HANDLE console, HANDLE keyboard) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO shape{};
    DWORD inputMode = 0, outputMode = 0;
    GetConsoleScreenBufferInfo(console, &info);
    GetConsoleCursorInfo(console, &shape);
    GetConsoleMode(keyboard, &inputMode);
    GetConsoleMode(console, &outputMode);
    std::fprintf(
        out, "%s size %d %d cursor %d %d shape %lu %d modes %lx %lx buffer %d %d\n", when,
        info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1,
        info.dwCursorPosition.Y - info.srWindow.Top, info.dwCursorPosition.X - info.srWindow.Left,
        shape.dwSize, shape.bVisible ? 1 : 0, inputMode, outputMode, info.dwSize.X, info.dwSize.Y);
}

void dumpWindow(const std::string& path, HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info)) die("GetConsoleScreenBufferInfo");
    SMALL_RECT window = info.srWindow;
    const SHORT columns = static_cast<SHORT>(window.Right - window.Left + 1);
    const SHORT rows = static_cast<SHORT>(window.Bottom - window.Top + 1);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) *
                                 static_cast<std::size_t>(rows));
    if (!ReadConsoleOutputW(console, cells.data(), COORD{columns, rows}, COORD{0, 0}, &window))
        die("ReadConsoleOutputW");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) die("opening the dump");
    for (const CHAR_INFO& cell : cells) {
        char byte = '?';
        WCHAR character = cell.Char.UnicodeChar;
        if (character == 0) character = L' ';
        WideCharToMultiByte(437, 0, &character, 1, &byte, 1, nullptr, nullptr);
        std::fputc(static_cast<unsigned char>(byte), out);
        std::fputc(cell.Attributes & 0xFF, out);
    }
    std::fclose(out);
}

void resize(HANDLE console, SHORT columns, SHORT rows) {
    // The window must fit the buffer at every step: shrink the window first, then size the
    // buffer, then open the window to it.
    SMALL_RECT tiny{0, 0, 0, 0};
    SetConsoleWindowInfo(console, TRUE, &tiny);
    if (!SetConsoleScreenBufferSize(console, COORD{columns, rows}))
        die("SetConsoleScreenBufferSize");
    SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    if (!SetConsoleWindowInfo(console, TRUE, &window)) die("SetConsoleWindowInfo");
}

// Wine also sends SIGINT to the whole process group on Ctrl-C; the launcher stays.
BOOL WINAPI keepRunning(DWORD) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: console_dump DUMP PROGRAM COMMAND-LINE-FILE [options]\n");
        return 2;
    }
    const std::string dump = argv[1];
    const std::wstring program = wide(argv[2], CP_ACP);
    std::wstring commandLine = wide(readFile(argv[3]), GetOEMCP());
    SetConsoleCtrlHandler(keepRunning, TRUE);

    HANDLE console = openConsole("CONOUT$");
    HANDLE keyboard = openConsole("CONIN$");
    if (console == INVALID_HANDLE_VALUE || keyboard == INVALID_HANDLE_VALUE)
        die("opening the console");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE pipeWriter = nullptr;
    DWORD resizeAfter = INFINITE;
    SHORT resizeColumns = 0, resizeRows = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--size" && i + 2 < argc) {
            resize(console, static_cast<SHORT>(std::atoi(argv[i + 1])),
                   static_cast<SHORT>(std::atoi(argv[i + 2])));
            i += 2;
        } else if (option == "--stdin" && i + 1 < argc) {
            startup.hStdInput = inheritable(argv[++i], false);
        } else if (option == "--stdout" && i + 1 < argc) {
            startup.hStdOutput = inheritable(argv[++i], true);
        } else if (option == "--resize-during" && i + 3 < argc) {
            resizeAfter = static_cast<DWORD>(std::atoi(argv[i + 1]));
            resizeColumns = static_cast<SHORT>(std::atoi(argv[i + 2]));
            resizeRows = static_cast<SHORT>(std::atoi(argv[i + 3]));
            i += 3;
        } else if (option == "--stdin-pipe") {
            SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
            HANDLE reader = nullptr;
            if (!CreatePipe(&reader, &pipeWriter, &inherit, 0)) die("CreatePipe");
            SetHandleInformation(pipeWriter, HANDLE_FLAG_INHERIT, 0);
            startup.hStdInput = reader;
        } else {
            std::fprintf(stderr, "console_dump: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    std::FILE* facts = std::fopen((dump + ".txt").c_str(), "wb");
    if (!facts) die("opening the facts file");
    describe(facts, "before", console, keyboard);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process))
        die("CreateProcessW");
    if (resizeAfter != INFINITE &&
        WaitForSingleObject(process.hProcess, resizeAfter) == WAIT_TIMEOUT) {
        CONSOLE_SCREEN_BUFFER_INFO was{};
        GetConsoleScreenBufferInfo(console, &was);
        resize(console, resizeColumns, resizeRows);
        WaitForSingleObject(process.hProcess, 2000);
        resize(console, was.dwSize.X, was.dwSize.Y);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (pipeWriter) CloseHandle(pipeWriter);
    describe(facts, "after", console, keyboard);
    std::fprintf(facts, "status %lu\n", status);
    std::fclose(facts);
    dumpWindow(dump + ".bin", console);
    return 0;
}
