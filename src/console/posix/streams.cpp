#include "console/posix/streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "console/platform.h"
#include "console/posix/signals.h"
#include "console/posix/terminal_codes.h"
#include "console/posix/write_all.h"

namespace krelo::posix::streams {
namespace {

bool outputIsRedirected = false;
bool inputIsRedirected = false;
// Standard input open for writing only (nohup gives /dev/null so): no key ever comes
// from it, and it has no end either.
bool inputUnreadable = false;
std::string pending;
bool toTerminal = false;
bool terminalUtf8 = false;

}  // namespace

void writeToTerminal(bool utf8) {
    toTerminal = true;
    terminalUtf8 = utf8;
}

void setUp() {
    outputIsRedirected = !isatty(STDOUT_FILENO);
    inputIsRedirected = !isatty(STDIN_FILENO);
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    inputUnreadable = flags != -1 && (flags & O_ACCMODE) == O_WRONLY;
}

}  // namespace krelo::posix::streams

namespace krelo::platform {

using namespace krelo::posix;
using namespace krelo::posix::streams;

bool outputRedirected() { return outputIsRedirected; }
bool inputRedirected() { return inputIsRedirected; }

void outputWrite(const char* bytes, int count) {
    if (!toTerminal) {
        if (count > 0) pending.append(bytes, static_cast<std::size_t>(count));
        return;
    }
    // The line end's 13 10 and ASCII stay as they are.
    char character[longestCode];
    for (int i = 0; i < count; ++i) {
        const auto code = static_cast<std::uint8_t>(bytes[i]);
        if (code < 0x80) {
            pending.push_back(bytes[i]);
            continue;
        }
        const char* end = putCharacter(character, code, terminalUtf8);
        pending.append(character, static_cast<std::size_t>(end - character));
    }
}

// A full disk or a closed pipe loses the bytes; the run goes on.
void outputFlush() {
    posix::writeAll(STDOUT_FILENO, pending.data(), pending.size());
    pending.clear();
}

int inputRead() {
    // The keyboard is not read, so the terminal's Ctrl-C arrives as the signal; it halts
    // the run as the key would.
    if (posix::signals::takeInterrupt()) return 0x03;
    if (inputUnreadable) return static_cast<int>(InputByte::none);
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int result = poll(&ready, 1, 0);
    if (result == 0 || (result < 0 && errno == EINTR)) return static_cast<int>(InputByte::none);
    if (result < 0 || (ready.revents & POLLNVAL)) return static_cast<int>(InputByte::end);
    unsigned char byte;
    const ssize_t done = read(STDIN_FILENO, &byte, 1);
    if (done == 1) return byte;
    if (done < 0 && (errno == EAGAIN || errno == EINTR)) return static_cast<int>(InputByte::none);
    if (done == 0) return static_cast<int>(InputByte::end);
    // Only a read of nothing is the end; a descriptor that refuses reading (EBADF) is
    // no input, and is not asked again.
    inputUnreadable = true;
    return static_cast<int>(InputByte::none);
}

}  // namespace krelo::platform
