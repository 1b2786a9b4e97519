// One second's speed figure: wait for a fresh boundary of the clock text's seconds,
// then count readings until the next one. Busy polling is the measurement itself.
#pragma once

#include <cstdint>

#include "console/console_printer.h"
#include "measure/clock_text.h"

namespace krelo {

class SecondSampler {
  public:
    // With a printer, a change of the window's size seen in the unmeasured wait is
    // repainted there and then.
    explicit SecondSampler(ConsolePrinter* printer = nullptr) : printer_(printer) {}

    // Blocks for up to about two seconds (three after a repaint); a clock whose seconds
    // never change keeps it waiting for ever.
    std::int32_t measure();

    // One reading: the clock asked afresh, its text made, its second field taken. This
    // is the unit of work the count measures, with the comparison and the increment;
    // inline, so that the count loop has no call of its own around it.
    [[gnu::always_inline]] SecondField read() {
        makeClockText(platform::timeOfDay(), clockText_);
        return secondFieldOf(clockText_);
    }

  private:
    // The unmeasured wait: until the seconds field changes, repainting a resized window.
    SecondField awaitBoundary();

    // A member, not a local, so that every reading really forms all eight characters.
    ClockText clockText_{};
    ConsolePrinter* printer_;
};

}  // namespace krelo
