#include "console/windows/console_device.h"

#include <atomic>
#include <cstdlib>

namespace krelo::windows::consoleDevice {
namespace {

// What the system's own handler would give the process for a closed console.
constexpr UINT closedStatus = 0xC000013A;

HANDLE display = INVALID_HANDLE_VALUE;
HANDLE keyboard = INVALID_HANDLE_VALUE;

DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
bool inputModeSaved = false;
bool outputModeSaved = false;
CONSOLE_CURSOR_INFO savedCursor{25, TRUE};
bool cursorSaved = false;

SRWLOCK lock = SRWLOCK_INIT;
bool taken = false;
bool begun = false;
COORD writer{0, 0};

std::atomic<bool> interruptWaiting{false};
std::atomic<bool> breakWaiting{false};
HANDLE signalled = nullptr;

bool isConsoleScreen(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// With the lock held.
void giveBack() {
    if (!taken) return;
    taken = false;
    if (inputModeSaved) SetConsoleMode(keyboard, savedInputMode);
    if (outputModeSaved) SetConsoleMode(display, savedOutputMode);
    if (begun) SetConsoleCursorPosition(display, writer);
    if (cursorSaved) SetConsoleCursorInfo(display, &savedCursor);
}

void giveBackLocked() {
    AcquireSRWLockExclusive(&lock);
    giveBack();
    ReleaseSRWLockExclusive(&lock);
}

// On the system's own thread. Closing the window, log-off and shutdown end the process
// once the console is given back; the lock stays held so that the program's thread
// writes nothing more.
BOOL WINAPI onControl(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
            interruptWaiting = true;
            SetEvent(signalled);
            return TRUE;
        case CTRL_BREAK_EVENT:
            breakWaiting = true;
            SetEvent(signalled);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            AcquireSRWLockExclusive(&lock);
            giveBack();
            ExitProcess(closedStatus);
        default:
            return FALSE;
    }
}

// A fault ends the process as the system decides, after the console is given back. It
// may come while this very thread holds the lock: never wait for it here.
LONG WINAPI onFault(EXCEPTION_POINTERS*) {
    const bool locked = TryAcquireSRWLockExclusive(&lock) != FALSE;
    giveBack();
    if (locked) ReleaseSRWLockExclusive(&lock);
    return EXCEPTION_CONTINUE_SEARCH;
}

void giveBackAtExit() { giveBackLocked(); }

}  // namespace

void open() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (isConsoleScreen(output)) {
        display = output;
    } else {
        HANDLE own =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (isConsoleScreen(own)) {
            display = own;
        } else if (own != INVALID_HANDLE_VALUE) {
            CloseHandle(own);
        }
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) {
        keyboard = input;
    }
}

HANDLE displayHandle() { return display; }
HANDLE keyboardHandle() { return keyboard; }

DWORD keyInputMode(DWORD saved, bool sizeEvents) {
    const DWORD off = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                      ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
    return (saved & ~off) | (sizeEvents ? ENABLE_WINDOW_INPUT : 0);
}

void take() {
    signalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AcquireSRWLockExclusive(&lock);
    if (keyboard != INVALID_HANDLE_VALUE && GetConsoleMode(keyboard, &savedInputMode)) {
        inputModeSaved = true;
        // Buffer size events wake the fatal report's wait, which then repaints.
        SetConsoleMode(keyboard, keyInputMode(savedInputMode, true));
        // Wine's console takes its terminal's keys (no echo, no line buffer) from the
        // first look at the events on.
        INPUT_RECORD first;
        DWORD count = 0;
        PeekConsoleInputW(keyboard, &first, 1, &count);
    }
    if (display != INVALID_HANDLE_VALUE) {
        outputModeSaved = GetConsoleMode(display, &savedOutputMode) != 0;
        cursorSaved = GetConsoleCursorInfo(display, &savedCursor) != 0;
    }
    taken = true;
    ReleaseSRWLockExclusive(&lock);
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onFault);
    std::atexit(giveBackAtExit);
}

void placeWriter(int bufferColumn, int bufferRow, bool displayBegun) {
    writer = {static_cast<SHORT>(bufferColumn), static_cast<SHORT>(bufferRow)};
    begun = displayBegun;
}

bool lockForWriting() {
    AcquireSRWLockExclusive(&lock);
    if (taken) return true;
    ReleaseSRWLockExclusive(&lock);
    return false;
}

void unlock() { ReleaseSRWLockExclusive(&lock); }

void end() { giveBackLocked(); }

bool takeBreak() { return breakWaiting.exchange(false); }
bool takeInterrupt() { return interruptWaiting.exchange(false); }

void dropSignals() {
    interruptWaiting = false;
    breakWaiting = false;
    if (signalled != nullptr) ResetEvent(signalled);
}

HANDLE signalEvent() { return signalled; }

}  // namespace krelo::windows::consoleDevice
