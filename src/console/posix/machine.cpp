#include "console/posix/machine.h"

#include <dlfcn.h>
#include <time.h>

#include <string>

#include "console/platform.h"
#include "console/posix/clock_units.h"

namespace krelo::posix::machine {
namespace {

std::string tail;
std::uint8_t equipmentByte = 0x20;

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
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            // A leap second reads as the 59th.
            static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            posix::hundredthsOf(now.tv_nsec)};
}

std::string_view commandTail() { return posix::machine::tail; }

std::uint8_t equipmentByte() { return posix::machine::equipmentByte; }

// An offset into the loaded image, the same in every run of one build.
std::uint32_t codeLocation(const void* returnAddress) {
    Dl_info info{};
    const auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    if (dladdr(returnAddress, &info) != 0 && info.dli_fbase != nullptr) {
        return static_cast<std::uint32_t>(address -
                                          reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    }
    return static_cast<std::uint32_t>(address);
}

}  // namespace krelo::platform
