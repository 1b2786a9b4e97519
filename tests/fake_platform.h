// A scriptable machine behind platform.h for the unit tests: a clock, keys and input
// bytes played from scripts, output bytes collected, and a display that mirrors every
// call onto a screen of its own so tests can check it against the printer's model.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"

namespace fake {

using krelo::platform::Cell;
using krelo::platform::KeyRecord;
using krelo::platform::TimeOfDay;

struct Machine {
    // Start-up facts.
    int columns = 80;
    int rows = 25;
    int cursorRow = 1;
    int cursorColumn = 1;
    std::uint8_t equipment = 0x20;
    std::string commandTail;
    bool outputRedirected = false;
    bool inputRedirected = false;
    bool linesOnly = false;  // a console that cannot place its cursor

    // Clock: called for every reading. A run whose clock never shows the seconds it
    // waits for (a wrong duration on the constant default) would spin for ever: past
    // readingLimit readings the clock throws and fails the test. Negative: no limit.
    std::function<TimeOfDay()> clock = [] { return TimeOfDay{12, 0, 0, 0}; };
    long readings = 0;
    long readingLimit = 100'000'000;

    // Keyboard: each keyboardKey call takes the front entry; empty means no key.
    std::deque<std::optional<KeyRecord>> keyPolls;
    int keyboardCalls = 0;
    std::vector<std::string> promptEvents;  // "pause", "discard", "await" in order
    int awaitBrokenOff = 0;  // how many waits for a key a stop and continue breaks off

    // Redirected input: bytes in order, then the end unless inputStaysOpen.
    std::string inputBytes;
    bool inputStaysOpen = false;

    // Redirected output: bytes written, and bytes flushed so far.
    std::string output;
    std::size_t outputFlushed = 0;

    // The display as the backend calls leave it. untouched: one flag a cell, set where the
    // program never wrote (shown in the system's own colours). The screen starts as
    // the first cells of screenAtStart when it holds a whole screen, else blank.
    std::vector<Cell> storage;
    std::vector<Cell> screen;
    std::vector<bool> untouched;
    std::vector<Cell> screenAtStart;
    int beginCalls = 0;
    bool cursorHidden = false;
    bool ended = false;
    int endRow = 0;
    int endColumn = 0;
    bool redrawRequested = false;   // as a continue or a change of the window's size leaves it
    int redraws = 0;                // how often displayTakeBack asked for the whole screen
    std::vector<long> resizeLooks;  // the readings made so far at each displayResized call
};

// The machine the platform functions use; reset() gives a fresh one.
Machine& machine();
void reset();

// A clock that makes the sampler return the given counts, one per call of measure():
// for each count, one reading of the old second, then `count` readings of the new one
// of which the last shows the next second.
std::function<TimeOfDay()> countingClock(std::vector<std::int32_t> counts);

}  // namespace fake
