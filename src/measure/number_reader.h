// The argument text read as one number: an ampersand integer in base 16 or 8, or a
// decimal number, with an optional type mark after it. Pure; nothing is copied.
#pragma once

#include <cstdint>

#include "measure/argument_text.h"

namespace krelo {

enum class ReadOutcome {
    value,         // the number was read; value holds it (0 when nothing could be read)
    typeMismatch,  // a "%" or "&" mark whose requirement the number fails
    overflow,      // a decimal magnitude not below the largest double
};

struct NumberReading {
    ReadOutcome outcome;
    std::uint64_t value;  // the double read, as its pattern; 0 unless outcome is value;
                          // never minus 0
};

// Reads the number at the start of the text; whatever follows it is ignored.
NumberReading readNumber(const ArgumentText& text);

}  // namespace krelo
