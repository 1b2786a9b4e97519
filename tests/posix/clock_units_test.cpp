/*
 * Checks that hundredthsOf turns nanoseconds into whole hundredths of a second by dropping the
 * remainder, so 499,999,999 gives 49 and 999,999,999 stays at 99.
 */
#include "console/posix/clock_units.h"

#include <gtest/gtest.h>

namespace {

TEST(PosixClockUnits, NanosecondsGiveWholeHundredths) {
    const struct {
        long nanoseconds;
        int hundredths;
    } cases[] = {
        {0, 0},
        {9'999'999, 0},
        {10'000'000, 1},
        {490'000'000, 49},
        {499'999'999, 49},
        {500'000'000, 50},
        {990'000'000, 99},
        {999'999'999, 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(krelo::posix::hundredthsOf(c.nanoseconds), c.hundredths) << c.nanoseconds;
    }
}

}  // namespace
