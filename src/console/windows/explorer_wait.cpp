#include "console/windows/explorer_wait.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include "console/platform.h"
#include "console/windows/console_device.h"
#include "console/windows/explorer_start.h"

namespace krelo::windows::explorerWait {
namespace {

bool waits = false;
wchar_t parentName[MAX_PATH] = {};

unsigned long consoleProcesses() {
    DWORD ids[2];
    return GetConsoleProcessList(ids, 2);  // the whole count, even when more than fit
}

// The image file name of the process that started this one; empty when it is unknown.
void findParentName() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == parent) {
            lstrcpynW(parentName, entry.szExeFile, MAX_PATH);
            break;
        }
    }
    CloseHandle(snapshot);
}

void write(HANDLE display, const wchar_t* text) {
    DWORD written = 0;
    WriteConsoleW(display, text, lstrlenW(text), &written, nullptr);
}

}  // namespace

void noteStart() {
    StartFacts facts{
        consoleProcesses(), {}, platform::outputRedirected(), platform::inputRedirected()};
    // Only a console of its own needs the parent: a list of every process otherwise costs
    // every start.
    if (facts.consoleProcesses == 1 && !facts.outputRedirected && !facts.inputRedirected) {
        findParentName();
        facts.parentName = parentName;
    }
    waits = waitsBeforeClosing(facts);
}

void atEnd() {
    const HANDLE display = consoleDevice::displayHandle();
    const HANDLE keyboard = consoleDevice::keyboardHandle();
    if (!waits || display == INVALID_HANDLE_VALUE || keyboard == INVALID_HANDLE_VALUE) return;
    DWORD inputMode = 0;
    const bool saved = GetConsoleMode(keyboard, &inputMode) != FALSE;
    // Keys as key events only: no line editing, no echo, Ctrl-C a key like any other.
    if (saved) SetConsoleMode(keyboard, consoleDevice::keyInputMode(inputMode, false));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(display, &info) && info.dwCursorPosition.X != 0) {
        write(display, L"\r\n");
    }
    write(display, L"Hit any key to return to system");
    // As the fatal report's prompt: keys still waiting (a held key repeating) are dropped,
    // so the report stays until a key is pressed for it.
    platform::pauseBriefly();
    platform::keyboardDiscard();
    platform::keyboardAwait();
    write(display, L"\r\n");
    if (saved) SetConsoleMode(keyboard, inputMode);
}

}  // namespace krelo::windows::explorerWait
