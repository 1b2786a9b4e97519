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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher.h"

const char* const launcherName = "console_dump";

namespace {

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
    dump(path, cells);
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
