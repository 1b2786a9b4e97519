#include "console/windows/streams.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "console/platform.h"
#include "console/windows/console_device.h"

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

// What the reader thread shares with the polls. Its own for every thread, so a thread
// still waiting on an input given up never touches the next one's.
struct Reader {
    HANDLE input;
    HANDLE taken;               // set when the poll has taken the byte
    std::atomic<int> byte{-1};  // -1 while none is there, InputByte::end once it ended
};
Reader* reader = nullptr;

constexpr int none = static_cast<int>(platform::InputByte::none);
constexpr int end = static_cast<int>(platform::InputByte::end);

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

int readOne(HANDLE from) {
    unsigned char byte = 0;
    DWORD done = 0;
    if (ReadFile(from, &byte, 1, &done, nullptr) && done == 1) return byte;
    return end;  // the end, a closed pipe, an error: no byte will come
}

DWORD WINAPI readAheadLoop(void* shared) {
    Reader& r = *static_cast<Reader*>(shared);
    for (;;) {
        const int byte = readOne(r.input);
        r.byte = byte;
        if (byte == end) return 0;
        WaitForSingleObject(r.taken, INFINITE);
    }
}

void startReader() {
    HANDLE taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader = taken ? new Reader{input, taken} : nullptr;
    HANDLE thread = reader ? CreateThread(nullptr, 0, readAheadLoop, reader, 0, nullptr) : nullptr;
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
    return available > 0 ? readOne(input) : none;
}

int readerRead() {
    const int byte = reader->byte.load();
    if (byte == -1) return none;
    if (byte == end) return end;
    reader->byte = -1;
    SetEvent(reader->taken);
    return byte;
}

}  // namespace

void setUp() {
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    input = GetStdHandle(STD_INPUT_HANDLE);
    outputIsRedirected = !isConsole(output);
    inputIsRedirected = !isConsole(input);
    way = inputIsRedirected ? chooseWay() : Way::ended;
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
    if (consoleDevice::takeInterrupt()) return 0x03;
    if (consoleDevice::takeBreak()) return 0x00;
    switch (way) {
        case Way::file:
            return readOne(input);
        case Way::peeked:
            return peekedRead();
        case Way::reader:
            return readerRead();
        default:
            return end;
    }
}

}  // namespace krelo::platform
