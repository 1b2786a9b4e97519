#include "console/posix/machine.h"

#include <elf.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/platform.h"
#include "console/posix/clock_units.h"
#include "console/posix/display.h"
#include "console/posix/write_all.h"

namespace krelo::posix::machine {
namespace {

std::string tail;
std::uint8_t equipmentByte = 0x20;

// Every second of the run waits for the clock to move on: a clock that cannot be read
// would leave it waiting for ever, so the run ends here, the terminal given back first.
[[noreturn]] void clockUnreadable(const char* call, int error) {
    platform::outputFlush();
    display::leave();
    std::string message = "krelo: the clock cannot be read (";
    message += call;
    message += ": ";
    message += std::strerror(error);
    message += ")\n";
    writeAll(STDERR_FILENO, message.data(), message.size());
    std::_Exit(clockFailureStatus);
}

}  // namespace

void setUp(int argc, char** argv) {
    tail.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
}

void setEquipment(std::uint8_t equipment) { equipmentByte = equipment; }

}  // namespace krelo::posix::machine

namespace krelo::platform {

TimeOfDay timeOfDay() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) [[unlikely]] {
        posix::machine::clockUnreadable("clock_gettime", errno);
    }
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) [[unlikely]] {
        posix::machine::clockUnreadable("localtime_r", errno);
    }
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            // A leap second reads as the 59th.
            static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            posix::hundredthsOf(now.tv_nsec)};
}

std::string_view commandTail() { return posix::machine::tail; }

std::uint8_t equipmentByte() { return posix::machine::equipmentByte; }

}  // namespace krelo::platform

// The program's own ELF header, placed by the linker at the start of the loaded image,
// wherever it was loaded: dynamically linked or a static PIE, which has no loader to ask.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace krelo::platform {

// An offset into the loaded image, the same in every run of one build.
std::uint32_t codeLocation(const void* returnAddress) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(returnAddress) -
                                      reinterpret_cast<std::uintptr_t>(&__ehdr_start));
}

}  // namespace krelo::platform
