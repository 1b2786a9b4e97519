/*
 * Checks that milliseconds become hundredths of a second with the remainder dropped.
 */
#include "console/windows/clock_units.h"

#include <gtest/gtest.h>

namespace {

// Rounding to nearest would fail here: 999 must give 99, not 100.
TEST(WindowsClockUnits, MillisecondsGiveWholeHundredths) {
    const struct {
        unsigned milliseconds;
        int hundredths;
    } cases[] = {
        {0, 0}, {9, 0}, {10, 1}, {499, 49}, {500, 50}, {990, 99}, {999, 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(krelo::windows::hundredthsOf(c.milliseconds), c.hundredths) << c.milliseconds;
    }
}

}  // namespace
