/*
 * Defaults that stand unless the argument or a monochrome display replaces them.
 */
#pragma once

#include <cstdint>

namespace krelo {

struct RunSettings {
    std::int16_t seconds = 30;
    int foreground = 7;
    int background = 1;
};

}  // namespace krelo
