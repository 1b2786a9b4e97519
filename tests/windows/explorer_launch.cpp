// Plays Explorer for krelo.exe: built as explorer.exe, it starts a program the way a
// double-click does, in a new console of the program's own (or, with --shared, in its own
// console), and plays the user at that console.
//
//   explorer DUMP PROGRAM COMMAND-LINE-FILE [--shared] [--stdin FILE] [--stdout FILE]
//
// A new console's size is the prefix's default (HKCU\Console). The launcher attaches to it
// only once the program has sat idle (when DUMP.idle appears), so that the program's own
// look at its console's processes, at start, sees itself alone. At each idle a key goes
// in ("key"); before it, when the window shows one more "Hit any key to return to
// system", DUMP-N.bin gets the window (a character in code page 437 and an attribute byte
// per cell) and DUMP.txt "prompt N ROW COLUMN ATTRIBUTE" (where it begins). DUMP.txt also
// gets "before" and "after" lines with the window size, the cursor, the console's modes
// and its attribute, and "status N"; "after" and DUMP.bin, the window at the end, only
// when the launcher was attached to the console then.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher.h"

const char* const launcherName = "explorer";

namespace {

constexpr wchar_t promptText[] = L"Hit any key to return to system";
constexpr SHORT columns = 80;
constexpr SHORT rows = 25;
constexpr DWORD limitSeconds = 120;

struct Console {
    HANDLE screen;
    HANDLE keyboard;
};

Console openBoth() {
    Console console{openConsole("CONOUT$"), openConsole("CONIN$")};
    if (console.screen == INVALID_HANDLE_VALUE || console.keyboard == INVALID_HANDLE_VALUE)
        die("opening the console");
    return console;
}

void closeConsole(Console console) {
    CloseHandle(console.screen);
    CloseHandle(console.keyboard);
}

// The console of another process; it may take a moment to be ready.
Console attachTo(DWORD process) {
    FreeConsole();
    for (int tries = 0; !AttachConsole(process); ++tries) {
        if (tries == 100) die("AttachConsole");
        Sleep(100);
    }
    return openBoth();
}

void describe(std::FILE* out, const char* when, Console console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD inputMode = 0, outputMode = 0;
    GetConsoleScreenBufferInfo(console.screen, &info);
    GetConsoleMode(console.keyboard, &inputMode);
    GetConsoleMode(console.screen, &outputMode);
    std::fprintf(out, "%s size %d %d cursor %d %d modes %lx %lx attribute %x\n", when,
                 info.srWindow.Right - info.srWindow.Left + 1,
                 info.srWindow.Bottom - info.srWindow.Top + 1, info.dwCursorPosition.Y,
                 info.dwCursorPosition.X, inputMode, outputMode, info.wAttributes & 0xFF);
    std::fflush(out);
}

std::vector<CHAR_INFO> window(HANDLE screen) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * rows);
    SMALL_RECT area{0, 0, columns - 1, rows - 1};
    if (!ReadConsoleOutputW(screen, cells.data(), COORD{columns, rows}, COORD{0, 0}, &area))
        die("ReadConsoleOutputW");
    return cells;
}

// Where each prompt in the window begins, as cell indexes, in order.
std::vector<std::size_t> prompts(const std::vector<CHAR_INFO>& cells) {
    std::vector<std::size_t> found;
    const std::size_t length = (sizeof promptText / sizeof promptText[0]) - 1;
    for (std::size_t at = 0; at + length <= cells.size(); ++at) {
        std::size_t i = 0;
        while (i < length && cells[at + i].Char.UnicodeChar == promptText[i]) ++i;
        if (i == length) found.push_back(at);
    }
    return found;
}

void pressKey(HANDLE keyboard) {
    INPUT_RECORD key[2]{};
    key[0].EventType = KEY_EVENT;
    key[0].Event.KeyEvent = {TRUE, 1, 'X', 0x2D, {}, 0};
    key[0].Event.KeyEvent.uChar.UnicodeChar = L'x';
    key[1] = key[0];
    key[1].Event.KeyEvent.bKeyDown = FALSE;
    DWORD written = 0;
    WriteConsoleInputW(keyboard, key, 2, &written);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: explorer DUMP PROGRAM COMMAND-LINE-FILE [options]\n");
        return 2;
    }
    const std::string base = argv[1];
    const std::wstring program = wide(argv[2], CP_ACP);
    std::wstring commandLine = wide(readFile(argv[3]), GetOEMCP());

    bool shared = false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE input = nullptr, output = nullptr;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--shared") {
            shared = true;
        } else if (option == "--stdin" && i + 1 < argc) {
            input = inheritable(argv[++i], false);
        } else if (option == "--stdout" && i + 1 < argc) {
            output = inheritable(argv[++i], true);
        } else {
            std::fprintf(stderr, "explorer: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    std::FILE* facts = std::fopen((base + ".txt").c_str(), "wb");
    if (!facts) die("opening the facts file");
    // A new console's modes, to hold the program's console to at the end: one made here
    // starts as the program's does.
    FreeConsole();
    if (!AllocConsole()) die("AllocConsole");
    Console console = openBoth();
    resize(console.screen, columns, rows);
    describe(facts, "before", console);
    if (!shared) {
        closeConsole(console);
        FreeConsole();
    }
    if (input || output) {
        // A handle left null is the new console's own.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    const DWORD flags = shared ? 0 : CREATE_NEW_CONSOLE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        nullptr, &startup, &process))
        die("CreateProcessW");

    // The program idles only where it waits for a key. Wine tells no other process how
    // busy a process is, so the test's script, which sees the Unix process, says when it
    // has idled by making DUMP.idle.
    const std::string idle = base + ".idle";
    bool attached = shared;
    std::size_t answered = 0;
    for (DWORD waited = 0; WaitForSingleObject(process.hProcess, 100) != WAIT_OBJECT_0;) {
        if (++waited == limitSeconds * 10) break;
        if (!DeleteFileA(idle.c_str())) continue;
        if (!attached) {
            console = attachTo(process.dwProcessId);
            attached = true;
        }
        const std::vector<CHAR_INFO> cells = window(console.screen);
        const std::vector<std::size_t> shown = prompts(cells);
        if (shown.size() > answered) {
            answered = shown.size();
            const std::size_t at = shown.back();
            std::fprintf(facts, "prompt %zu %zu %zu %x\n", answered, at / columns, at % columns,
                         cells[at].Attributes & 0xFF);
            std::fflush(facts);
            dump(base + "-" + std::to_string(answered) + ".bin", cells);
        }
        pressKey(console.keyboard);
        std::fprintf(facts, "key\n");
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (status == STILL_ACTIVE) {
        std::fprintf(facts, "still running after %lu s\n", limitSeconds);
        TerminateProcess(process.hProcess, 1);
    }
    // A console of the program's own is gone with it, unless the launcher held it too.
    if (attached) {
        describe(facts, "after", console);
        dump(base + ".bin", window(console.screen));
    }
    std::fprintf(facts, "status %lu\n", status);
    std::fclose(facts);
    return 0;
}
