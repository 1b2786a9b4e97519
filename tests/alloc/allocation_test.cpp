// Counts heap allocations made by whole runs: the run allocates nothing per second and
// nothing while it measures. Its own binary, since it replaces operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fake_platform.h"
#include "measure/program.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct RunCount {
    long total;
    long whileMeasuring;
};

// A run of the given seconds with a scripted clock; the clock notes any allocation made
// between two of its readings.
RunCount allocationsOfRun(const char* seconds) {
    fake::reset();
    fake::machine().commandTail = seconds;
    fake::machine().keyPolls.clear();
    auto counted = fake::countingClock({1000, 2000, 3000});
    long measuring = 0;
    long last = -1;
    fake::machine().clock = [&counted, &measuring, &last] {
        const long now = allocations.load();
        if (last >= 0) measuring += now - last;
        const auto time = counted();
        last = allocations.load();
        return time;
    };
    // Storage for the screen model is the fake's, made at start; count from there.
    const long before = allocations.load();
    const int status = krelo::runProgram();
    EXPECT_EQ(status, 0);
    return {allocations.load() - before, measuring};
}

TEST(Allocations, NoneWhileMeasuringAndNoneMorePerSecond) {
    const RunCount one = allocationsOfRun("1");
    const RunCount three = allocationsOfRun("3");
    EXPECT_EQ(one.whileMeasuring, 0);
    EXPECT_EQ(three.whileMeasuring, 0);
    EXPECT_EQ(one.total, three.total);
}

}  // namespace
