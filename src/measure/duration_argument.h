// The duration argument: the command tail read as a number of seconds.
#pragma once

#include <cstdint>
#include <string_view>

namespace krelo {

// What the command tail asks for: the seconds to run, or the fatal error that ends the
// run before it starts.
struct DurationOutcome {
    std::int16_t seconds;
    std::string_view fatalError;  // one of fatal_error.h's texts; empty when the run goes on
};

// The seconds given stay when the tail is empty or its number is out of range.
[[nodiscard]] DurationOutcome readDuration(std::int16_t seconds);

}  // namespace krelo
