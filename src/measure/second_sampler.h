// One second's speed figure: wait for a fresh boundary of the clock text's seconds,
// then count readings until the next one. Busy polling is the measurement itself.
#pragma once

#include <cstdint>

#include "measure/clock_text.h"

namespace krelo {

class SecondSampler {
  public:
    // Blocks for up to about two seconds; a clock whose seconds never change keeps it
    // waiting for ever.
    std::int32_t measure();

    // One reading: the clock asked afresh, its text made, its second field taken. This
    // is the unit of work the count measures, with the comparison and the increment;
    // inline, so that the count loop has no call of its own around it.
    [[gnu::always_inline]] SecondField read() {
        makeClockText(platform::timeOfDay(), clockText_);
        return secondFieldOf(clockText_);
    }

  private:
    // A member, not a local, so that every reading really forms all eight characters.
    ClockText clockText_{};
};

}  // namespace krelo
