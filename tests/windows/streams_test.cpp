// The redirected standard streams of the Windows backend on real handles: files, pipes
// and a device, set as the standard handles before the backend takes its facts.
#include "console/windows/streams.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "console/platform.h"

namespace {

using krelo::platform::InputByte;
namespace platform = krelo::platform;

// inputRead gives bytes and these two states through the same int, hence the casts. "none" means
// that nothing has come yet and a later poll may bring a byte; "end" means that nothing more will
// come.
constexpr int none = static_cast<int>(InputByte::none);
constexpr int end = static_cast<int>(InputByte::end);

// Gives the path of a new file holding these bytes; the caller deletes it.
std::wstring temporaryFile(const std::string& contents) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as its number this call picks an unused name and creates the file, so the CreateFileW
    // below replaces an empty file that is already there.
    GetTempFileNameW(folder, L"krl", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

HANDLE openForReading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

void useAsInput(HANDLE handle) {
    // The handle must be in place before setUp, which takes its facts from the standard handles.
    // The test keeps ownership and closes the handle only after its last poll.
    SetStdHandle(STD_INPUT_HANDLE, handle);
    krelo::windows::streams::setUp();
}

// The next poll that gives something other than "none", within a bounded time: a reader
// of its own may need a moment; a file or a peeked pipe never does.
int nextByte(int milliseconds = 2000) {
    for (int waited = 0;; waited += 10) {
        const int byte = platform::inputRead();
        // The limit is tested after the poll, so even a limit of 0 polls once. The default of 2000
        // allows 201 polls with 200 sleeps between them, and then gives "none".
        if (byte != none || waited >= milliseconds) return byte;
        Sleep(10);
    }
}

// Every poll of a stream until its end, none of them waiting.
std::string drain() {
    std::string bytes;
    for (int byte = nextByte(); byte != end; byte = nextByte()) {
        // Here "none" means that nextByte used up its whole time. The marker makes the caller's
        // comparison fail and show the bytes read so far, where looping on could hang the test.
        if (byte == none) return bytes + "<stuck>";
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

TEST(WindowsStreams, AFileIsReadByteByByteToItsEnd) {
    // A byte above 127 and a CR LF pair show that nothing is translated or dropped on the way.
    const std::wstring path = temporaryFile("ab\xC4\r\n");
    HANDLE file = openForReading(path);
    useAsInput(file);
    EXPECT_TRUE(platform::inputRedirected());
    EXPECT_EQ(platform::inputRead(), 'a');  // no waiting, no reader: the very first poll
    EXPECT_EQ(drain(), "b\xC4\r\n");
    // drain has already met the end once; a further poll must give it again.
    EXPECT_EQ(platform::inputRead(), end);
    CloseHandle(file);
    DeleteFileW(path.c_str());
}

TEST(WindowsStreams, AnEmptyFileEndsAtTheFirstPoll) {
    const std::wstring path = temporaryFile("");
    HANDLE file = openForReading(path);
    useAsInput(file);
    EXPECT_EQ(platform::inputRead(), end);
    CloseHandle(file);
    DeleteFileW(path.c_str());
}

TEST(WindowsStreams, AnOpenPipeWithNothingInItIsNoKeyUntilABytesComesOrItCloses) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    useAsInput(readEnd);
    // Polls for about 100 ms while the write end is open, so an empty pipe is not taken for a
    // finished one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(platform::inputRead(), none);
        Sleep(20);
    }
    DWORD written = 0;
    WriteFile(writeEnd, "x", 1, &written, nullptr);
    EXPECT_EQ(nextByte(), 'x');
    // The only byte is used up but the writer still holds the pipe, so this is "none" again and
    // not the end.
    EXPECT_EQ(platform::inputRead(), none);
    WriteFile(writeEnd, "yz", 2, &written, nullptr);
    // Closed with two bytes still unread: they must come out before the end does.
    CloseHandle(writeEnd);
    EXPECT_EQ(drain(), "yz");
    CloseHandle(readEnd);
}

TEST(WindowsStreams, ADeviceIsReadWithoutWaitingAndItsEndEnds) {
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    useAsInput(nul);
    EXPECT_TRUE(platform::inputRedirected());
    // nextByte and not a single poll, since a device may need a reader that takes a moment to
    // report the end.
    EXPECT_EQ(nextByte(), end);
    CloseHandle(nul);
}

TEST(WindowsStreams, NoStandardInputAtAllIsTheEnd) {
    useAsInput(nullptr);
    EXPECT_TRUE(platform::inputRedirected());
    EXPECT_EQ(platform::inputRead(), end);
}

TEST(WindowsStreams, RedirectedOutputGetsTheBytesAsTheyAre) {
    const std::wstring path = temporaryFile("");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              TRUNCATE_EXISTING, 0, nullptr);
    // Put back before the file is closed, so that the process is not left with a closed handle as
    // its standard output.
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    krelo::windows::streams::setUp();
    EXPECT_TRUE(platform::outputRedirected());
    platform::outputWrite(" \xC4\xC4\r\n", 5);
    platform::outputWrite("#  1", 4);
    platform::outputFlush();
    platform::outputFlush();  // nothing twice
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(file);

    HANDLE back = openForReading(path);
    // Larger than the 9 bytes expected, so output written twice by the second flush (18 bytes)
    // would be seen and fail the comparison.
    char bytes[64];
    DWORD read = 0;
    ReadFile(back, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(back);
    DeleteFileW(path.c_str());
    EXPECT_EQ(std::string(bytes, read), " \xC4\xC4\r\n#  1");
}

}  // namespace
