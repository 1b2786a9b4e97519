// The program's one failure path: the fatal error report on standard output, then
// (with both streams on the console) a prompt that waits for a key.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console_printer.h"

namespace krelo {

inline constexpr std::string_view typeMismatch = "Type mismatch";
inline constexpr std::string_view overflowError = "Overflow";
inline constexpr std::string_view divisionByZero = "Division by zero";
inline constexpr std::string_view moduleTag = "ZRQKRELO";
inline constexpr int fatalStatus = 255;

// Writes the report for one of the three error texts and gives the exit status the
// run must end with. The code location is where this was called from.
[[nodiscard]] int fatalError(ConsolePrinter& printer, std::string_view text);

}  // namespace krelo
