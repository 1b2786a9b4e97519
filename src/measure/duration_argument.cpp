/*
 * Turns the command tail into the run's seconds; false means a fatal error was reported and the
 * settings are untouched.
 */
#include "measure/duration_argument.h"

#include "measure/argument_text.h"
#include "measure/duration_range.h"
#include "measure/fatal_error.h"
#include "measure/number_reader.h"

namespace krelo {

bool readDuration(RunSettings& settings, ConsolePrinter& console) {
    const ArgumentText text = ArgumentText::fromTail(platform::commandTail());
    // A tail of blanks alone also ends here: the seconds already in settings stand.
    if (text.empty()) return true;
    const NumberReading reading = readNumber(text);
    switch (reading.outcome) {
        case ReadOutcome::typeMismatch:
            (void)fatalError(console, typeMismatch);
            return false;
        case ReadOutcome::overflow:
            (void)fatalError(console, overflowError);
            return false;
        case ReadOutcome::value:
            break;
    }
    const DurationChoice choice = durationFrom(reading.value);
    // A number that is not accepted is no error: the earlier seconds stay and the result is still
    // true.
    if (choice.accepted) settings.seconds = choice.seconds;
    return true;
}

}  // namespace krelo
