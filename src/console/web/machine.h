// The worker's clock and start-up facts (machine.cpp).
#pragma once

#include <string_view>

namespace krelo::web {

// The time zone's offset, taken afresh: at the start and between seconds, never in the
// count, so that a change of summer time during a run is followed.
void takeZoneOffset();

// The page's command tail, UTF-8, kept as code page 437 (a character without a code as
// '?').
void keepCommandTail(std::string_view utf8);

}  // namespace krelo::web
