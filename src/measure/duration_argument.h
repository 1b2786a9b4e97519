// The duration argument: the command tail read as a number of seconds.
#pragma once

#include "console/console_printer.h"
#include "measure/run_settings.h"

namespace krelo {

// Leaves the seconds as they are, replaces them, or writes the fatal error report.
// False means the report was written and the run ends with the fatal status.
[[nodiscard]] bool readDuration(RunSettings& settings, ConsolePrinter& console);

}  // namespace krelo
