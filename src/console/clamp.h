// Bounds a size or position taken from the machine; the printer and every backend use
// this one. The core's own, so that the freestanding builds need no <algorithm>.
#pragma once

namespace krelo {

constexpr int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace krelo
