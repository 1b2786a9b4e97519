#include "fake_platform.h"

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

void reset() {
    delete current;
    current = new Machine();
}

std::function<TimeOfDay()> countingClock(std::vector<std::int32_t> counts) {
    // Each measured second: the reference reading, a boundary, count readings.
    struct Script {
        std::vector<std::int32_t> counts;
        std::size_t second = 0;
        long step = 0;
        int shown = 0;  // seconds value currently shown
    };
    auto script = std::make_shared<Script>();
    script->counts = std::move(counts);
    return [script]() -> TimeOfDay {
        Script& s = *script;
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
    return {m.columns, m.rows, m.cursorRow, m.cursorColumn};
}

Cell* displayStorage(int cellCount) {
    auto& m = machine();
    m.storage.assign(static_cast<std::size_t>(cellCount), Cell{0, 0});
    m.screen.assign(static_cast<std::size_t>(cellCount), Cell{' ', 0x07});
    return m.storage.data();
}

void displayBegin() { ++machine().beginCalls; }

void displayWrite(int row, int column, const Cell* cells, int count) {
    auto& m = machine();
    if (row < 1 || row > m.rows || column < 1 || column + count - 1 > m.columns) {
        throw std::logic_error("displayWrite outside the screen");
    }
    for (int i = 0; i < count; ++i) {
        m.screen[static_cast<std::size_t>((row - 1) * m.columns + column - 1 + i)] = cells[i];
    }
}

void displayScrollUp(std::uint8_t fill) {
    auto& m = machine();
    const int last = m.rows - 1;
    for (int r = 1; r < last; ++r) {
        for (int c = 0; c < m.columns; ++c) {
            m.screen[static_cast<std::size_t>((r - 1) * m.columns + c)] =
                m.screen[static_cast<std::size_t>(r * m.columns + c)];
        }
    }
    for (int c = 0; c < m.columns; ++c) {
        m.screen[static_cast<std::size_t>((last - 1) * m.columns + c)] = Cell{' ', fill};
    }
}

void displayClear(std::uint8_t fill) {
    for (auto& cell : machine().screen) cell = Cell{' ', fill};
}

void displayCursor(int, int) {}

void displayHideCursor() { machine().cursorHidden = true; }

void displayFlush() {}

bool displayTakeBack() {
    const bool requested = machine().redrawRequested;
    machine().redrawRequested = false;
    return requested;
}

void displayEnd(int row, int column) {
    auto& m = machine();
    if (m.ended) throw std::logic_error("displayEnd called twice");
    m.ended = true;
    m.endRow = row;
    m.endColumn = column;
    m.cursorHidden = false;
}

bool keyboardKey(KeyRecord& key) {
    auto& m = machine();
    ++m.keyboardCalls;
    if (m.keyPolls.empty()) return false;
    const auto front = m.keyPolls.front();
    m.keyPolls.pop_front();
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

void outputFlush() { machine().outputFlushed = machine().output.size(); }

int inputRead() {
    auto& m = machine();
    if (m.inputBytes.empty()) {
        return static_cast<int>(m.inputStaysOpen ? InputByte::none : InputByte::end);
    }
    const auto byte = static_cast<unsigned char>(m.inputBytes.front());
    m.inputBytes.erase(0, 1);
    return byte;
}

std::uint32_t codeLocation(const void*) { return 0x0001'2345; }

}  // namespace krelo::platform
