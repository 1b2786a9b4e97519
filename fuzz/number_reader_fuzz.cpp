// The duration argument's reading rules on arbitrary command tails: no crash, no
// undefined behaviour, and the results stay within what the run can be given.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "measure/argument_text.h"
#include "measure/duration_range.h"
#include "measure/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view tail(reinterpret_cast<const char*>(data), size);
    const auto text = krelo::ArgumentText::fromTail(tail);
    if (text.empty()) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\0' || (text[i] >= 'a' && text[i] <= 'z')) std::abort();
    }
    if (text[0] == ' ') std::abort();

    const auto reading = krelo::readNumber(text);
    switch (reading.outcome) {
        case krelo::ReadOutcome::value:
            break;
        case krelo::ReadOutcome::typeMismatch:
        case krelo::ReadOutcome::overflow:
            return 0;
        default:
            std::abort();
    }
    const double x = reading.value;
    if (std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(-0.0)) std::abort();
    if (x != x || x > 1.7976931348623157e308 || x < -1.7976931348623157e308) std::abort();

    const auto choice = krelo::durationFrom(x);
    if (choice.accepted != (x > 0.0 && x < 1000.0)) std::abort();
    if (choice.accepted && (choice.seconds < 0 || choice.seconds > 1000)) std::abort();
    // Rounded to the nearest: never more than half a second away.
    if (choice.accepted && (choice.seconds - x > 0.5 || x - choice.seconds > 0.5)) std::abort();
    return 0;
}
