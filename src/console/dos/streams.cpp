// Services: DOS (int 21h) 4400h device information; 3Fh/40h read and write one byte.
#include "console/dos/machine.h"
#include "console/platform.h"

namespace krelo::platform {
namespace {

using dos::dosService;
using dos::Registers;

constexpr std::uint16_t standardInput = 0;
constexpr std::uint16_t standardOutput = 1;

// A handle is the console when it is a device that is the console input or output.
bool redirected(std::uint16_t handle) {
    const Registers r = dosService(0x4400, handle);
    if (r.flags & dos::carryFlag) return true;
    const bool device = (r.dx & 0x80) != 0;
    const bool console = (r.dx & 0x03) != 0;
    return !(device && console);
}

char outputBuffer[256];
int outputCount = 0;

void writeByte(std::uint16_t handle, const char& byte) {
    dosService(0x4000, handle, 1, dos::offsetOf(&byte));
}

}  // namespace

bool outputRedirected() { return redirected(standardOutput); }
bool inputRedirected() { return redirected(standardInput); }

void outputWrite(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (outputCount == sizeof outputBuffer) outputFlush();
        outputBuffer[outputCount++] = bytes[i];
    }
}

void outputFlush() {
    // One byte per write; a failed write is simply passed over.
    for (int i = 0; i < outputCount; ++i) writeByte(standardOutput, outputBuffer[i]);
    outputCount = 0;
}

int inputRead() {
    char byte = 0;
    const Registers r = dosService(0x3F00, standardInput, 1, dos::offsetOf(&byte));
    if ((r.flags & dos::carryFlag) || r.ax == 0) return static_cast<int>(InputByte::end);
    return static_cast<std::uint8_t>(byte);
}

}  // namespace krelo::platform
