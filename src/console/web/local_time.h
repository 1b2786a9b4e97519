// The time of day from the browser's clock: milliseconds since the epoch, the zone's
// offset applied. One import call per reading (Date.now()); emscripten's localtime_r
// builds a JavaScript Date on every call, seven times the cost. Shared with bench/web,
// so that the bare loop reads the same clock in the same way.
#pragma once

#include <emscripten/html5.h>

#include <cstdint>

#include "console/platform.h"

namespace krelo::web {

// localMilliseconds: the local time, in milliseconds since the epoch.
inline platform::TimeOfDay localTimeOfDay(double localMilliseconds) {
    constexpr std::int64_t millisecondsPerDay = 86'400'000;
    std::int64_t ofDay = static_cast<std::int64_t>(localMilliseconds) % millisecondsPerDay;
    if (ofDay < 0) ofDay += millisecondsPerDay;
    const auto ms = static_cast<std::uint32_t>(ofDay);
    return {static_cast<std::uint8_t>(ms / 3'600'000), static_cast<std::uint8_t>(ms / 60'000 % 60),
            static_cast<std::uint8_t>(ms / 1000 % 60), static_cast<std::uint8_t>(ms % 1000 / 10)};
}

// zoneOffsetMilliseconds: UTC minus local time, as Date's getTimezoneOffset() gives it.
inline platform::TimeOfDay readTimeOfDay(double zoneOffsetMilliseconds) {
    return localTimeOfDay(emscripten_date_now() - zoneOffsetMilliseconds);
}

}  // namespace krelo::web
