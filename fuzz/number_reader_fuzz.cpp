// The duration argument's reading rules on arbitrary command tails, against an oracle of
// its own: the text scanned again here, and the value worked out by the C library's
// strtold. On x86-64 Linux long double has a 64-bit mantissa and glibc rounds it
// correctly, so (double)strtold of the digits kept and their exponent is the value the
// integer reader must give: rounded to 64 bits, then to the nearest double. Outcome,
// value (bit for bit) and duration must all agree.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "measure/argument_text.h"
#include "measure/duration_range.h"
#include "measure/number_reader.h"

static_assert(LDBL_MANT_DIG == 64, "the oracle needs the x87 extended format");

namespace {

using krelo::ReadOutcome;

struct Expected {
    ReadOutcome outcome;
    double x;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Expected withMark(char mark, double x, bool whole) {
    if (mark == '%' && (!whole || x < -32768.0 || x > 32767.0))
        return {ReadOutcome::typeMismatch, 0};
    if (mark == '&' && (!whole || x < -2147483648.0 || x > 2147483647.0)) {
        return {ReadOutcome::typeMismatch, 0};
    }
    return {ReadOutcome::value, x};
}

Expected ampersand(const std::string& text, std::size_t at) {
    unsigned radix = 8;
    if (at < text.size() && (text[at] == 'H' || text[at] == 'O'))
        radix = text[at++] == 'H' ? 16 : 8;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t gathered = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        unsigned digit = 99;
        if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= radix) break;
        gathered = (gathered * radix + digit) & 0xFFFFFFFFu;
    }
    if (negative) gathered = (0x100000000u - gathered) & 0xFFFFFFFFu;
    std::int64_t value = static_cast<std::int64_t>(gathered);
    if (gathered < 0x10000u) {
        if (value >= 0x8000) value -= 0x10000;
    } else if (value >= 0x80000000LL) {
        value -= 0x100000000LL;
    }
    return withMark(at < text.size() ? text[at] : '\0', static_cast<double>(value), true);
}

Expected decimal(const std::string& spaced, std::size_t at) {
    // White space never ends a decimal number, nor stands between it and its mark.
    std::string text;
    for (; at < spaced.size(); ++at) {
        const char c = spaced[at];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') text += c;
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;                      // every digit of the mantissa, in order
    std::size_t before = std::string::npos;  // how many of them stand before the point
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            digits += text[i];
        } else if (text[i] == '.' && before == std::string::npos) {
            before = digits.size();
        } else if (!(text[i] == '.' && digits.empty())) {
            break;
        }
    }
    const bool point = before != std::string::npos;
    if (!point) before = digits.size();
    bool exponentWritten = false;
    long written = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'D')) {
        exponentWritten = true;
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        for (; i < text.size() && isDigit(text[i]); ++i) {
            written = std::min(32767L, written * 10 + (text[i] - '0'));
        }
        if (minus) written = -written;
    }
    const char mark = i < text.size() ? text[i] : '\0';

    // The significant digits: at most 19 kept; the dropped ones before the point are places.
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0') ++first;
    const std::size_t kept = std::min<std::size_t>(19, digits.size() - first);
    const std::string significant = digits.substr(first, kept);
    const long placesAfter = static_cast<long>(first + kept) - static_cast<long>(before);
    const long exponent = written - placesAfter;

    double magnitude = 0;
    if (!significant.empty()) {
        const std::string oracle = significant + "E" + std::to_string(exponent);
        const long double value = std::strtold(oracle.c_str(), nullptr);
        if (value >= static_cast<long double>(DBL_MAX)) return {ReadOutcome::overflow, 0};
        magnitude = static_cast<double>(value);
    }
    const double x = negative && magnitude != 0 ? -magnitude : magnitude;
    return withMark(mark, x, !point && !exponentWritten);
}

Expected expected(const krelo::ArgumentText& argument) {
    std::string text;
    for (std::size_t i = 0; i < argument.size(); ++i) text += argument[i];
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    if (at < text.size() && text[at] == '&') return ampersand(text, at + 1);
    return decimal(text, at);
}

[[noreturn]] void differs(std::string_view tail, const char* what) {
    std::fprintf(stderr, "the reader and the oracle differ in the %s for \"%.*s\"\n", what,
                 static_cast<int>(tail.size()), tail.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view tail(reinterpret_cast<const char*>(data), size);
    const auto text = krelo::ArgumentText::fromTail(tail);
    if (text.empty()) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\0' || (text[i] >= 'a' && text[i] <= 'z')) std::abort();
    }
    if (text[0] == ' ') std::abort();

    const auto reading = krelo::readNumber(text);
    const Expected oracle = expected(text);
    if (reading.outcome != oracle.outcome) differs(tail, "outcome");
    if (reading.outcome != ReadOutcome::value) return 0;
    if (reading.value != std::bit_cast<std::uint64_t>(oracle.x)) differs(tail, "value");

    const auto choice = krelo::durationFrom(reading.value);
    const bool accepted = oracle.x > 0.0 && oracle.x < 1000.0;
    if (choice.accepted != accepted) differs(tail, "range test");
    // nearbyint rounds halves to even in the default rounding mode.
    const int seconds = accepted ? static_cast<int>(std::nearbyint(oracle.x)) : 0;
    if (choice.seconds != seconds) differs(tail, "duration");
    return 0;
}
