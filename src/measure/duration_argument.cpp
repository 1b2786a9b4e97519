#include "measure/duration_argument.h"

namespace krelo {

// Placeholder until the number reader lands: the argument is ignored.
bool readDuration(RunSettings&, ConsolePrinter&) { return true; }

}  // namespace krelo
