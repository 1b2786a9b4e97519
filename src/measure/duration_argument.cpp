#include "measure/duration_argument.h"

#include "console/platform.h"
#include "measure/argument_text.h"
#include "measure/duration_range.h"
#include "measure/fatal_error.h"
#include "measure/number_reader.h"

namespace krelo {

DurationOutcome readDuration(std::int16_t seconds) {
    const ArgumentText text = ArgumentText::fromTail(platform::commandTail());
    if (text.empty()) return {seconds, {}};
    const NumberReading reading = readNumber(text);
    switch (reading.outcome) {
        case ReadOutcome::typeMismatch:
            return {seconds, typeMismatch};
        case ReadOutcome::overflow:
            return {seconds, overflowError};
        case ReadOutcome::value:
            break;
    }
    const DurationChoice choice = durationFrom(reading.value);
    return {choice.accepted ? choice.seconds : seconds, {}};
}

}  // namespace krelo
