// The program's whole flow and its report: colours, the duration argument, the
// banner, one measured second per pass with its entry, the halt on a key, the average.
#pragma once

#include <cstdint>

#include "console/console_printer.h"
#include "measure/duration_argument.h"
#include "measure/fatal_error.h"
#include "measure/report_texts.h"
#include "measure/run_settings.h"

namespace krelo {

// A sampler is anything with `std::int32_t measure()`: the real SecondSampler, or a
// scripted one in tests.
template <class Sampler>
class RunDriver {
  public:
    RunDriver(ConsolePrinter& printer, Sampler& sampler) : printer_(printer), sampler_(sampler) {}

    // Runs to one of its ends and gives the exit status.
    int run();

  private:
    void line(std::string_view text) {
        printer_.writeText(text);
        printer_.lineEnd();
    }
    void printBanner();
    void printEntry(int index, std::int32_t count);

    ConsolePrinter& printer_;
    Sampler& sampler_;
    RunSettings settings_{};
};

template <class Sampler>
int RunDriver<Sampler>::run() {
    settings_ = RunSettings{};
    if ((platform::equipmentByte() & 0x30) == 0x30) settings_.background = 0;  // monochrome
    printer_.setColours(settings_.foreground, settings_.background);
    const DurationOutcome duration = readDuration(settings_.seconds);
    if (!duration.fatalError.empty()) return fatalError(printer_, duration.fatalError);
    settings_.seconds = duration.seconds;
    printer_.clearScreen();
    printBanner();

    // 64 bits, so that a long run of today's counts cannot wrap into a wrong average.
    std::int64_t total = 0;
    const std::int16_t limit = settings_.seconds;
    for (int index = 1; index <= limit; ++index) {
        printer_.flush();  // everything printed so far is out before the second is measured
        const std::int32_t count = sampler_.measure();
        printEntry(index, count);
        total += count;
        const KeyText key = printer_.pollKey();
        if (key.endOfInput) return 0;
        if (!key.empty()) {
            printer_.lineEnd();  // ends the entry's row
            line(report::haltingLine);
            return 0;
        }
        if (printer_.column() > report::lastEntryColumn) printer_.lineEnd();
    }
    line(report::ruleLine);

    if (settings_.seconds == 0) return fatalError(printer_, divisionByZero);
    const auto average = static_cast<std::int32_t>(total / settings_.seconds);
    printer_.writeText(report::indent);
    printer_.writeText(report::averageBefore);
    printer_.writePlain(settings_.seconds);
    printer_.writeText(report::averageAfter);
    printer_.writePicture(report::countPicture, average);
    printer_.lineEnd();
    printer_.writeText(report::indent);
    line(report::recordLine);
    printer_.writeText(report::indent);
    line(report::comparisonLine);
    line(report::ruleLine);
    return 0;
}

template <class Sampler>
void RunDriver<Sampler>::printBanner() {
    line(report::ruleLine);
    line(report::bannerBlank);
    printer_.writeText(report::counterBefore);
    printer_.writePlain(settings_.seconds);
    line(report::counterAfter);
    line(report::factorLine);
    line(report::environmentLine);
    line(report::usageLine);
    line(report::haltHintLine);
    line(report::ruleLine);
}

template <class Sampler>
void RunDriver<Sampler>::printEntry(int index, std::int32_t count) {
    printer_.writeText(report::entryStart);
    printer_.writePicture(report::indexPicture, index);
    printer_.writeText(report::entryEquals);
    printer_.writePicture(report::countPicture, count);
}

}  // namespace krelo
