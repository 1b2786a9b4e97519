/*
 * Stands in for the console, clock, keyboard and streams of krelo::platform, so that the program's
 * code can run in memory. The platform functions share one Machine: a test resets it, sets its
 * fields, runs the code and then looks at the screen, output and call records left there.
 * displayStorage sizes the screen, so it comes before any write or scroll, and the columns and
 * rows must stay as they were then. Calls that break the display's rules throw, which fails the
 * test at the offending call.
 */
#include "fake_platform.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace fake {
namespace {
Machine* current = nullptr;
}

Machine& machine() {
    if (current == nullptr) current = new Machine();
    return *current;
}

// References from machine() and the pointer from displayStorage die with the old machine, so both
// must be fetched again after a reset.
void reset() {
    delete current;
    current = new Machine();
}

// A count of 3 shows the seconds 0, 1, 1, 1, 2: the sampler takes 0 as reference and the first 1
// as boundary, then counts three readings up to the 2. Each count must be at least 1, since with 0
// the boundary reading would already end the scripted second.
std::function<TimeOfDay()> countingClock(std::vector<std::int32_t> counts) {
    // Each measured second: the reference reading, a boundary, count readings.
    struct Script {
        std::vector<std::int32_t> counts;
        std::size_t second = 0;
        long step = 0;
        int shown = 0;  // seconds value currently shown
    };
    // Shared, so that copies of the returned function advance one script instead of each starting
    // their own.
    auto script = std::make_shared<Script>();
    script->counts = std::move(counts);
    return [script]() -> TimeOfDay {
        Script& s = *script;
        // A run that measures more seconds than scripted stops here instead of waiting for a
        // boundary that never comes.
        if (s.second >= s.counts.size()) throw std::runtime_error("clock script exhausted");
        const long count = s.counts[s.second];
        // Step 0: reference (shown); step 1: boundary (shown+1); steps 2..count: shown+1;
        // step count+1: shown+2, which ends the count phase and the second.
        long step = s.step++;
        int value = s.shown;
        if (step >= 1) value = s.shown + 1;
        if (step == count + 1) {
            value = s.shown + 2;
            s.shown += 2;
            s.step = 0;
            ++s.second;
        }
        return TimeOfDay{12, 0, static_cast<std::uint8_t>(value % 60), 0};
    };
}

}  // namespace fake

namespace krelo::platform {

using fake::machine;

TimeOfDay timeOfDay() {
    auto& m = machine();
    // The reading is counted even without a limit, which a negative readingLimit means; with a
    // limit of 5 the sixth reading throws.
    if (++m.readings > m.readingLimit && m.readingLimit >= 0) {
        throw std::runtime_error("the fake clock was read more than " +
                                 std::to_string(m.readingLimit) + " times");
    }
    return m.clock();
}

std::string_view commandTail() { return machine().commandTail; }
std::uint8_t equipmentByte() { return machine().equipment; }
bool outputRedirected() { return machine().outputRedirected; }
bool inputRedirected() { return machine().inputRedirected; }

DisplayInfo displayInfo() {
    const auto& m = machine();
    return {m.columns, m.rows, m.cursorRow, m.cursorColumn, m.linesOnly};
}

Cell* displayStorage(int cellCount) {
    auto& m = machine();
    m.storage.assign(static_cast<std::size_t>(cellCount), Cell{0, 0});
    m.screen.assign(static_cast<std::size_t>(cellCount), Cell{' ', 0x07});
    // A starting picture smaller than the screen is ignored as a whole; surplus cells of a larger
    // one are dropped.
    if (m.screenAtStart.size() >= m.screen.size()) {
        std::copy_n(m.screenAtStart.begin(), m.screen.size(), m.screen.begin());
    }
    m.untouched.assign(static_cast<std::size_t>(cellCount), true);
    return m.storage.data();
}

void displayBegin() { ++machine().beginCalls; }

void displayWrite(int row, int column, const Cell* cells, int count) {
    auto& m = machine();
    // Rows and columns count from 1. On 80 columns, three cells from column 78 just fit, and a
    // fourth would run on into the next row's cells.
    if (row < 1 || row > m.rows || column < 1 || column + count - 1 > m.columns) {
        throw std::logic_error("displayWrite outside the screen");
    }
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>((row - 1) * m.columns + column - 1 + i);
        m.screen[at] = cells[i];
        m.untouched[at] = false;
    }
}

namespace {
// Rows 2..last move up one row; row last becomes blanks in fill, untouched or not.
void scrollUpTo(int last, std::uint8_t fill, bool untouched) {
    auto& m = machine();
    // Going down from the top, each row is read before it is overwritten. Here r is the target row
    // counted from 1 and also the source row counted from 0.
    for (int r = 1; r < last; ++r) {
        for (int c = 0; c < m.columns; ++c) {
            const auto to = static_cast<std::size_t>((r - 1) * m.columns + c);
            const auto from = static_cast<std::size_t>(r * m.columns + c);
            m.screen[to] = m.screen[from];
            m.untouched[to] = m.untouched[from];
        }
    }
    for (int c = 0; c < m.columns; ++c) {
        const auto at = static_cast<std::size_t>((last - 1) * m.columns + c);
        m.screen[at] = Cell{' ', fill};
        m.untouched[at] = untouched;
    }
}
}  // namespace

// Stops one row short, so the bottom row stays: with 25 rows, row 24 becomes the blank one.
void displayScrollUp(std::uint8_t fill) { scrollUpTo(machine().rows - 1, fill, false); }

void displayClear(std::uint8_t fill) {
    for (auto& cell : machine().screen) cell = Cell{' ', fill};
    machine().untouched.assign(machine().untouched.size(), false);
}

// As the console does it: each cell keeps its colours, untouched cells stay untouched. The
// printer must know which cells those are, since a terminal shows them otherwise.
void consoleOutputWrite(int row, int column, const Cell* cells, int count,
                        krelo::platform::CellColours colours) {
    const bool untouched = colours == krelo::platform::CellColours::system;
    auto& m = machine();
    if (row < 1 || row > m.rows || column < 1 || column + count - 1 > m.columns) {
        throw std::logic_error("consoleOutputWrite outside the screen");
    }
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>((row - 1) * m.columns + column - 1 + i);
        // One call must not mix untouched cells with the program's own; the caller has to split
        // such a run.
        if (m.untouched[at] != untouched)
            throw std::logic_error("consoleOutputWrite: untouched cells mistaken");
        // A terminal shows the program's own cells in the attribute given.
        if (!untouched && cells[i].attribute != m.screen[at].attribute) {
            throw std::logic_error("consoleOutputWrite changed a cell's colours");
        }
        m.screen[at].character = cells[i].character;
    }
}

void consoleOutputLineEnd(int row) {
    auto& m = machine();
    if (row < 1 || row > m.rows) throw std::logic_error("consoleOutputLineEnd outside the screen");
    // Unlike displayScrollUp, this moves the bottom row too, and the new row counts as untouched.
    // On higher rows a line end changes nothing.
    if (row == m.rows) scrollUpTo(m.rows, 0x07, true);
}

void displayCursor(int, int) {}

void displayHideCursor() { machine().cursorHidden = true; }

void displayFlush() {}

// Taking the request clears it, so one resize or stop leads to one redraw.
bool displayTakeBack() {
    const bool requested = machine().redrawRequested;
    machine().redrawRequested = false;
    if (requested) ++machine().redraws;
    return requested;
}

bool displayResized() {
    auto& m = machine();
    // Noting the clock readings made so far lets a test tell whether a look fell in the wait or in
    // the count. The request itself stays for displayTakeBack.
    m.resizeLooks.push_back(m.readings);
    return m.redrawRequested;
}

void displayEnd(int row, int column) {
    auto& m = machine();
    if (m.ended) throw std::logic_error("displayEnd called twice");
    m.ended = true;
    m.endRow = row;
    // Not checked against the width, because a pending column is passed as it is: 11 on a screen
    // of 10 columns.
    m.endColumn = column;
    m.cursorHidden = false;
}

bool keyboardKey(KeyRecord& key) {
    auto& m = machine();
    ++m.keyboardCalls;
    if (m.keyPolls.empty()) return false;
    const auto front = m.keyPolls.front();
    m.keyPolls.pop_front();
    // An empty entry uses up one poll without a key, so two of them before a key deliver it at the
    // third poll.
    if (!front) return false;
    key = *front;
    return true;
}

void keyboardDiscard() { machine().promptEvents.push_back("discard"); }
bool keyboardAwait() {
    auto& m = machine();
    m.promptEvents.push_back("await");
    if (m.awaitBrokenOff > 0) {
        --m.awaitBrokenOff;
        m.redrawRequested = true;  // as a stop and continue leaves it
        return false;
    }
    return true;
}
void pauseBriefly() { machine().promptEvents.push_back("pause"); }

void outputWrite(const char* bytes, int count) {
    machine().output.append(bytes, static_cast<std::size_t>(count));
}

// Output beyond this length has been written but not yet flushed.
void outputFlush() { machine().outputFlushed = machine().output.size(); }

int inputRead() {
    auto& m = machine();
    if (m.inputBytes.empty()) {
        return static_cast<int>(m.inputStaysOpen ? InputByte::none : InputByte::end);
    }
    // Unsigned, so that a byte such as 0xFF comes back as 255 and not as a negative number.
    const auto byte = static_cast<unsigned char>(m.inputBytes.front());
    m.inputBytes.erase(0, 1);
    return byte;
}

std::uint32_t codeLocation(const void*) { return 0x0001'2345; }

}  // namespace krelo::platform
