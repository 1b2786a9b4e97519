#include "measure/second_sampler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_printer.h"
#include "fake_platform.h"

namespace {

using krelo::platform::TimeOfDay;

std::string textOf(TimeOfDay time) {
    krelo::ClockText text{};
    krelo::makeClockText(time, text);
    return std::string(text.begin(), text.end());
}

TEST(ClockText, RoundsToTheNearestSecond) {
    struct Case {
        TimeOfDay time;
        const char* text;
    };
    const Case cases[] = {
        {{12, 34, 56, 49}, "12:34:56"}, {{12, 34, 56, 50}, "12:34:57"},
        {{9, 5, 7, 0}, "09:05:07"},     {{12, 59, 59, 50}, "13:00:00"},
        {{12, 58, 59, 99}, "12:59:00"}, {{23, 59, 59, 49}, "23:59:59"},
        {{23, 59, 59, 50}, "24:00:00"}, {{0, 0, 0, 49}, "00:00:00"},
        {{0, 0, 0, 50}, "00:00:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(textOf(c.time), c.text);
}

// Every time of day, on both sides of the half second, against the text worked out from
// the rounded second of the day.
TEST(ClockText, EveryTimeOfDayGivesItsRoundedText) {
    for (int second = 0; second < 24 * 60 * 60; ++second) {
        for (const int hundredths : {0, 49, 50, 99}) {
            const TimeOfDay time{static_cast<std::uint8_t>(second / 3600),
                                 static_cast<std::uint8_t>(second / 60 % 60),
                                 static_cast<std::uint8_t>(second % 60),
                                 static_cast<std::uint8_t>(hundredths)};
            const int rounded = second + (hundredths >= 50 ? 1 : 0);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", rounded / 3600,
                          rounded / 60 % 60, rounded % 60);
            ASSERT_EQ(textOf(time), expected) << "at " << second << "." << hundredths;
        }
    }
}

// Plays a list of readings; a test fails if the sampler asks for more.
struct ReadingScript {
    std::vector<TimeOfDay> readings;
    std::size_t next = 0;
};

std::int32_t measureWith(std::vector<TimeOfDay> readings, std::size_t* used = nullptr) {
    fake::reset();
    auto script = std::make_shared<ReadingScript>();
    script->readings = std::move(readings);
    fake::machine().clock = [script] {
        if (script->next >= script->readings.size()) throw std::runtime_error("out of readings");
        return script->readings[script->next++];
    };
    krelo::SecondSampler sampler;
    const std::int32_t count = sampler.measure();
    if (used) *used = script->next;
    return count;
}

TEST(SecondSampler, CountsUpToAndIncludingTheReadingThatShowsTheNextSecond) {
    std::size_t used = 0;
    const std::int32_t count = measureWith(
        {
            {12, 34, 56, 10},  // reference: 56
            {12, 34, 56, 20},  // waiting, not counted
            {12, 34, 56, 60},  // boundary: 57
            {12, 34, 56, 70},  // counted 1
            {12, 34, 57, 40},  // counted 2
            {12, 34, 57, 50},  // counted 3: shows 58, ends the second
        },
        &used);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(used, 6u);
}

TEST(SecondSampler, HalfSecondMarkIsTheBoundary) {
    EXPECT_EQ(measureWith({{12, 34, 56, 0},
                           {12, 34, 56, 49},
                           {12, 34, 56, 50},
                           {12, 34, 57, 49},
                           {12, 34, 57, 50}}),
              2);
}

TEST(SecondSampler, MidnightGivesOneBoundaryPerSecond) {
    EXPECT_EQ(measureWith({
                  {23, 59, 59, 30},  // 59
                  {23, 59, 59, 50},  // 24:00:00: boundary to 00
                  {0, 0, 0, 10},     // 00: counted
                  {0, 0, 0, 49},     // 00: counted
                  {0, 0, 0, 50},     // 01: counted, ends
              }),
              3);
}

TEST(SecondSampler, ClockSetBackOrForwardEndsThePhaseEarly) {
    EXPECT_EQ(measureWith({{12, 0, 10, 0}, {12, 0, 11, 0}, {12, 0, 11, 10}, {11, 59, 30, 0}}), 2);
    EXPECT_EQ(measureWith({{12, 0, 10, 0}, {12, 0, 11, 0}, {18, 30, 45, 0}}), 1);
    // A set back during the wait is a boundary like any other.
    EXPECT_EQ(measureWith({{12, 0, 10, 0}, {11, 0, 5, 0}, {11, 0, 5, 1}, {11, 0, 6, 0}}), 2);
}

// The wait reads the old second as often as it lasts; none of those readings counts.
TEST(SecondSampler, WaitsThroughEveryReadingOfTheOldSecond) {
    std::size_t used = 0;
    const std::int32_t count = measureWith(
        {
            {12, 34, 56, 10},  // reference: 56
            {12, 34, 56, 20},  // waiting
            {12, 34, 56, 30},  // waiting
            {12, 34, 56, 40},  // waiting
            {12, 34, 56, 60},  // boundary: 57
            {12, 34, 56, 70},  // counted 1
            {12, 34, 56, 80},  // counted 2
            {12, 34, 57, 50},  // counted 3: shows 58
        },
        &used);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(used, 8u);
}

// Each call starts afresh: the second after a measured one is only waited through.
TEST(SecondSampler, EveryMeasuredSecondFollowsAnUnmeasuredOne) {
    fake::reset();
    const std::vector<TimeOfDay> readings = {
        {12, 0, 0, 10}, {12, 0, 0, 60},                  // first call: wait, boundary 01
        {12, 0, 1, 10}, {12, 0, 1, 60},                  // counted 1, 2 (shows 02)
        {12, 0, 1, 70}, {12, 0, 2, 20}, {12, 0, 2, 60},  // second call: reference 02, boundary 03
        {12, 0, 3, 0},  {12, 0, 3, 40}, {12, 0, 3, 50},  // counted 1, 2, 3 (shows 04)
    };
    std::size_t next = 0;
    fake::machine().clock = [&] {
        if (next >= readings.size()) throw std::runtime_error("out of readings");
        return readings[next++];
    };
    krelo::SecondSampler sampler;
    EXPECT_EQ(sampler.measure(), 2);
    EXPECT_EQ(sampler.measure(), 3);
    EXPECT_EQ(next, readings.size());
}

// The wait for a fresh second looks for a change of the window's size at every reading,
// the count at none: what the count measures stays the bare unit.
TEST(SecondSampler, LooksForAResizeInTheWaitOnlyNeverInTheCount) {
    std::vector<long> looks;
    const auto count = [&] {
        const std::int32_t counted = measureWith({
            {12, 0, 0, 10},  // reference 00
            {12, 0, 0, 20},  // waited through: a look
            {12, 0, 0, 30},  // waited through: a look
            {12, 0, 0, 60},  // boundary 01
            {12, 0, 1, 0},   // counted 1
            {12, 0, 1, 50},  // counted 2: shows 02
        });
        looks = fake::machine().resizeLooks;
        return counted;
    }();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(looks, (std::vector<long>{})) << "without a printer, nothing to repaint";

    fake::reset();
    krelo::ConsolePrinter printer;
    printer.start();
    std::size_t next = 0;
    const std::vector<TimeOfDay> readings = {
        {12, 0, 0, 10}, {12, 0, 0, 20}, {12, 0, 0, 30},
        {12, 0, 0, 60}, {12, 0, 1, 0},  {12, 0, 1, 50},
    };
    fake::machine().clock = [&] {
        if (next >= readings.size()) throw std::runtime_error("out of readings");
        return readings[next++];
    };
    krelo::SecondSampler sampler(&printer);
    EXPECT_EQ(sampler.measure(), 2);
    EXPECT_EQ(fake::machine().resizeLooks, (std::vector<long>{2, 3}));
    EXPECT_EQ(fake::machine().redraws, 0);
}

// A resize seen in the wait is repainted at once, before the count; a boundary the
// repaint may have covered starts nothing, so the count waits for the next one.
TEST(SecondSampler, ARepaintInTheWaitComesAtOnceAndTheCountStartsAtABoundaryAfterIt) {
    fake::reset();
    krelo::ConsolePrinter printer;
    printer.start();
    std::size_t next = 0;
    int redrawsBeforeCount = -1;
    const std::vector<TimeOfDay> readings = {
        {12, 0, 0, 10},  // reference 00
        {12, 0, 0, 20},  // the window changes size before this reading
        {12, 0, 0, 60},  // after the repaint: 01 is the reference now, no boundary
        {12, 0, 1, 10},  // waited through
        {12, 0, 1, 60},  // boundary 02
        {12, 0, 2, 0},   // counted 1
        {12, 0, 2, 20},  // counted 2
        {12, 0, 2, 50},  // counted 3: shows 03
    };
    fake::machine().clock = [&] {
        if (next >= readings.size()) throw std::runtime_error("out of readings");
        if (next == 1) fake::machine().redrawRequested = true;
        if (next == 5) redrawsBeforeCount = fake::machine().redraws;
        return readings[next++];
    };
    krelo::SecondSampler sampler(&printer);
    EXPECT_EQ(sampler.measure(), 3);
    EXPECT_EQ(redrawsBeforeCount, 1);
    EXPECT_EQ(fake::machine().redraws, 1);
    // One look before the repaint, none after it in that wait.
    EXPECT_EQ(fake::machine().resizeLooks, (std::vector<long>{2}));
}

}  // namespace
