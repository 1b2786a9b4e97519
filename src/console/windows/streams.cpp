#include "console/windows/streams.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "console/platform.h"
#include "console/windows/console.h"

namespace krelo::windows::streams {
namespace {

bool outputIsRedirected = false;
bool inputIsRedirected = false;
HANDLE output = INVALID_HANDLE_VALUE;
HANDLE input = INVALID_HANDLE_VALUE;
std::string pending;

// How a key poll reads standard input without waiting:
//   file      a disk file never makes a read wait: read one byte
//   peeked    a pipe that can be peeked: read only what is there
//   reader    anything else (a pipe that cannot be peeked, as under Wine, a character
//             device): a thread of its own reads one byte ahead and waits for it to be taken
//   ended     nothing to read
enum class Way { file, peeked, reader, ended };
Way way = Way::ended;

// The reader thread's one byte: -1 while none is there, InputByte::end once it ended.
std::atomic<int> readAhead{-1};
HANDLE taken = nullptr;  // set when the poll has taken the byte

constexpr int none = static_cast<int>(platform::InputByte::none);
constexpr int end = static_cast<int>(platform::InputByte::end);

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

int readOne() {
    unsigned char byte = 0;
    DWORD done = 0;
    if (ReadFile(input, &byte, 1, &done, nullptr) && done == 1) return byte;
    return end;  // the end, a closed pipe, an error: no byte will come
}

DWORD WINAPI readAheadLoop(void*) {
    for (;;) {
        const int byte = readOne();
        readAhead = byte;
        if (byte == end) return 0;
        WaitForSingleObject(taken, INFINITE);
    }
}

void startReader() {
    taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = taken ? CreateThread(nullptr, 0, readAheadLoop, nullptr, 0, nullptr) : nullptr;
    if (thread == nullptr) {
        way = Way::file;  // a read that may wait is better than none
        return;
    }
    CloseHandle(thread);
    way = Way::reader;
}

Way chooseWay() {
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return Way::ended;
    SetLastError(NO_ERROR);
    switch (GetFileType(input)) {
        case FILE_TYPE_DISK:
            return Way::file;
        case FILE_TYPE_PIPE: {
            DWORD available = 0;
            if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return Way::peeked;
            // A closed, empty pipe is the end; a pipe that cannot be peeked needs the reader.
            return GetLastError() == ERROR_BROKEN_PIPE ? Way::ended : Way::reader;
        }
        case FILE_TYPE_UNKNOWN:
            if (GetLastError() != NO_ERROR) return Way::ended;  // no handle at all
            return Way::reader;
        default:
            return Way::reader;
    }
}

int peekedRead() {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
        return GetLastError() == ERROR_BROKEN_PIPE ? end : none;
    }
    return available > 0 ? readOne() : none;
}

int readerRead() {
    const int byte = readAhead.load();
    if (byte == -1) return none;
    if (byte == end) return end;
    readAhead = -1;
    SetEvent(taken);
    return byte;
}

}  // namespace

void setUp() {
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    input = GetStdHandle(STD_INPUT_HANDLE);
    outputIsRedirected = !isConsole(output);
    inputIsRedirected = !isConsole(input);
    if (!inputIsRedirected) return;
    way = chooseWay();
    // Started now, the reader has the answer of an empty input before the first poll.
    if (way == Way::reader) startReader();
}

}  // namespace krelo::windows::streams

namespace krelo::platform {

using namespace krelo::windows;
using namespace krelo::windows::streams;

bool outputRedirected() { return outputIsRedirected; }
bool inputRedirected() { return inputIsRedirected; }

void outputWrite(const char* bytes, int count) {
    if (count > 0) pending.append(bytes, static_cast<std::size_t>(count));
}

// A full disk or a closed pipe loses the bytes; the run goes on.
void outputFlush() {
    std::size_t done = 0;
    while (done < pending.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(pending.size() - done);
        if (!WriteFile(output, pending.data() + done, chunk, &written, nullptr) || written == 0) {
            break;
        }
        done += written;
    }
    pending.clear();
}

int inputRead() {
    // A signal from the console halts the run as a key would: the Ctrl-C byte, or NUL
    // for Ctrl-Break.
    if (console::takeInterrupt()) return 0x03;
    if (console::takeBreak()) return 0x00;
    switch (way) {
        case Way::file:
            return readOne();
        case Way::peeked:
            return peekedRead();
        case Way::reader:
            return readerRead();
        default:
            return end;
    }
}

}  // namespace krelo::platform
