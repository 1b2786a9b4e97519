// The backend on a pseudo-terminal standing in for standard input and output: the
// whole byte stream the display calls send, the keys decoded from typed bytes, the
// cursor query, and the terminal modes given back.
#include "console/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/posix/display.h"
#include "console/posix/keyboard.h"
#include "console/posix/monotonic_clock.h"
#include "console/posix/signals.h"

namespace {

namespace platform = krelo::platform;
namespace signals = krelo::posix::signals;
namespace terminal = krelo::posix::terminal;
using platform::Cell;
using platform::KeyRecord;

class OnAPseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) GTEST_SKIP() << "no pseudo-terminals here";
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        winsize size{4, 10, 0, 0};
        ioctl(slave_, TIOCSWINSZ, &size);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);

        std::fflush(stdout);
        savedInput_ = dup(STDIN_FILENO);
        savedOutput_ = dup(STDOUT_FILENO);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        terminal::open();
    }

    void TearDown() override {
        giveBackStandardDescriptors();
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    // Before any expectation: gtest reports on standard output.
    void giveBackStandardDescriptors() {
        if (savedOutput_ < 0) return;
        dup2(savedInput_, STDIN_FILENO);
        dup2(savedOutput_, STDOUT_FILENO);
        close(savedInput_);
        close(savedOutput_);
        savedOutput_ = -1;
    }

    // What the program sent to the terminal so far.
    std::string sent() {
        std::string bytes;
        char chunk[4096];
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            const ssize_t count = read(master_, chunk, sizeof chunk);
            if (count <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(count));
        }
        return bytes;
    }

    // What the program sent, read until there are at least `least` bytes (or a few seconds
    // passed), then whatever else is there at once.
    std::string sentAtLeast(std::size_t least) {
        std::string bytes;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (bytes.size() < least && std::chrono::steady_clock::now() < giveUp) {
            pollfd ready{master_, POLLIN, 0};
            poll(&ready, 1, 100);
            bytes += sent();
        }
        return bytes + sent();
    }

    // Bytes as the terminal delivers them on a key press; back once they can be read.
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int waiting = 0;
        while (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting < static_cast<int>(bytes.size()) &&
               std::chrono::steady_clock::now() < giveUp) {
            pollfd ready{slave_, POLLIN, 0};
            poll(&ready, 1, 10);
        }
    }

    std::vector<std::string> keys() {
        std::vector<std::string> seen;
        KeyRecord key{};
        while (platform::keyboardKey(key)) {
            seen.push_back(std::to_string(key.character) + "/" + std::to_string(key.scan));
        }
        return seen;
    }

    termios now() {
        termios modes{};
        tcgetattr(slave_, &modes);
        return modes;
    }

    int master_ = -1;
    int slave_ = -1;
    int savedInput_ = -1;
    int savedOutput_ = -1;
    termios before_{};
};

std::vector<Cell> cellsOf(const std::string& text, std::uint8_t attribute) {
    std::vector<Cell> cells;
    for (unsigned char c : text) cells.push_back({c, attribute});
    return cells;
}

TEST_F(OnAPseudoTerminal, DisplayCallsBecomeOneStreamOfEscapeSequences) {
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    const std::string blanks(10, ' ');

    platform::displayBegin();
    platform::displayClear(0x17);
    platform::displayHideCursor();
    platform::displayCursor(1, 1);
    const auto greeting = cellsOf("Hi\xC4", 0x17);
    platform::displayWrite(1, 1, greeting.data(), 3);
    const auto mark = cellsOf("!", 0x1E);
    platform::displayWrite(1, 4, mark.data(), 1);
    const auto fullRow = cellsOf("xxxxxxxxxx", 0x17);
    platform::displayWrite(2, 1, fullRow.data(), 10);
    const auto next = cellsOf("y", 0x17);
    platform::displayWrite(3, 1, next.data(), 1);
    const auto beyond = cellsOf("zz", 0x17);
    platform::displayWrite(3, 10, beyond.data(), 2);  // clipped at the right edge
    platform::displayScrollUp(0x17);
    platform::displayCursor(3, 1);
    const std::string beforeFlush = sent();
    platform::displayFlush();
    const std::string stream = sent();
    platform::displayEnd(3, 2);
    const std::string end = sent();
    const termios after = now();
    giveBackStandardDescriptors();

    EXPECT_EQ(beforeFlush, "");
    EXPECT_EQ(stream,
              "\x1b[?7l\x1b[1;3r"
              "\x1b[1;1H\x1b[0;37;44m" +
                  blanks + "\x1b[2;1H" + blanks + "\x1b[3;1H" + blanks + "\x1b[4;1H" + blanks +
                  "\x1b[?25l"
                  "\x1b[1;1HHi\xe2\x94\x80"
                  "\x1b[0;93;44m!"
                  "\x1b[2;1H\x1b[0;37;44mxxxxxxxxxx"
                  "\x1b[3;1Hy"
                  "\x1b[3;10Hz"
                  "\x1b[3;1H\033D" +
                  blanks + "\x1b[3;1H");
    EXPECT_EQ(end, "\x1b[?7h\x1b[r\x1b[3;2H\x1b[0m\x1b[?25h");
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
}

// The fatal report's output: the region off, untouched cells in the terminal's own colours,
// the program's own in theirs, line ends that let the whole screen scroll.
TEST_F(OnAPseudoTerminal, ConsoleOutputIsPlainOutputOverTheWholeScreen) {
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    platform::displayBegin();
    platform::consoleOutputLineEnd(4);
    const auto report = cellsOf("Err\xC4", 0x07);
    platform::consoleOutputWrite(4, 1, report.data(), 4, platform::CellColours::system);
    const auto own = cellsOf("ab", 0x17);
    platform::consoleOutputWrite(2, 9, own.data(), 2, platform::CellColours::program);
    platform::consoleOutputLineEnd(2);
    platform::consoleOutputLineEnd(3);
    platform::displayFlush();
    const std::string stream = sent();
    platform::displayEnd(4, 1);
    const std::string end = sent();
    giveBackStandardDescriptors();

    EXPECT_EQ(stream,
              "\x1b[?7l\x1b[1;3r"
              "\x1b[r"
              "\x1b[4;1H\x1b[0m\r\n"  // the terminal's own CR before the LF
              "Err\xe2\x94\x80"
              "\x1b[2;9H\x1b[0;37;44mab"
              "\x1b[2;1H\x1b[0m\r\n"
              "\r\n");
    EXPECT_EQ(end, "\x1b[?7h\x1b[r\x1b[4;1H\x1b[0m\x1b[?25h");
}

// A writer after the last cell of a row: the restore writes that cell again, so that the
// terminal waits to wrap and what comes next starts the next row; the restore prepared
// for a signal does the same.
TEST_F(OnAPseudoTerminal, APendingColumnAtTheEndLeavesTheTerminalWaitingToWrap) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "prepared restore" : "end");
        terminal::take();
        krelo::posix::display::setUp({10, 4, 1, 1}, 10, 4, true);
        platform::displayBegin();
        const auto row = cellsOf("xxxxxxxxx\xC4", 0x17);
        platform::displayWrite(2, 1, row.data(), 10);
        platform::displayFlush();
        sent();
        if (bySignal) {
            krelo::posix::display::leave();
        } else {
            platform::displayEnd(2, 11);
        }
        EXPECT_EQ(sent(), "\x1b[?7h\x1b[r\x1b[2;10H\x1b[0;37;44m\xe2\x94\x80\x1b[0m\x1b[?25h");
    }
    giveBackStandardDescriptors();
}

TEST_F(OnAPseudoTerminal, TheCursorQueryKeepsTypedKeysAndConsumesItsAnswers) {
    terminal::take();
    EXPECT_EQ(now().c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    type("x\x1b[5;7R\x1b[0n");
    int row = 0;
    int column = 0;
    const bool untouched = krelo::posix::keyboard::queryCursor(row, column);
    const std::string query = sent();
    const auto typed = keys();
    terminal::end(1, 1, false);
    const termios after = now();
    giveBackStandardDescriptors();

    EXPECT_EQ(query, "\x1b[6n\x1b[5n");
    EXPECT_TRUE(untouched);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(typed, std::vector<std::string>{"120/0"});
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
}

TEST_F(OnAPseudoTerminal, AStatusAnswerAloneMeansNoPosition) {
    terminal::take();
    type("\x1b[0n");
    int row = 0;
    int column = 0;
    const bool untouched = krelo::posix::keyboard::queryCursor(row, column);
    type("\x1b[1;2R");  // no query outstanding now: Shift-F3
    const auto typed = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_FALSE(untouched);
    EXPECT_EQ(typed, std::vector<std::string>{"0/86"});
}

// A terminal that never answers: while an answer may still come, only what can become
// one is held back; Esc and a key that cannot be an answer come out at once. On the real
// clock, the one case that is: the query really waits for its answer, and gives up.
TEST_F(OnAPseudoTerminal, NoAnswerHoldsBackOnlyWhatCanStillBecomeOne) {
    terminal::take();
    int row = 0;
    int column = 0;
    const auto queried = std::chrono::steady_clock::now();
    const bool untouched = krelo::posix::keyboard::queryCursor(row, column);
    const auto waited = std::chrono::steady_clock::now() - queried;
    type("\x1b");
    const auto escape = keys();
    type("\x1b[12;");
    const auto held = keys();
    type("40R");  // the late answer completes and is dropped
    const auto dropped = keys();
    type("\x1b[A");
    const auto arrow = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_FALSE(untouched);
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(escape, std::vector<std::string>{"27/0"});
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(arrow, std::vector<std::string>{"0/72"});
}

// Time that passes only in the backend's waits, from an origin far past the real clock's
// and past every earlier test's: a wait that nothing ends takes its whole time at once; an
// event set for a moment happens when a wait reaches it, and ends that wait.
namespace test_time {

long long origin = 1'000'000'000'000;
long long now = 0;
long long eventAt = -1;
std::function<void()> event;

long long milliseconds() { return now; }

int wait(pollfd& ready, int milliseconds) {
    if (eventAt >= 0 && eventAt <= now + milliseconds) {
        now = std::max(now, eventAt);
        eventAt = -1;
        event();
        // What the event made ready (typed bytes, room to write) may take the pty a moment.
        return poll(&ready, 1, 5000);
    }
    const int result = poll(&ready, 1, 0);
    if (result == 0) now += milliseconds;
    return result;
}

constexpr krelo::posix::MonotonicClock clock{milliseconds, wait};

}  // namespace test_time

class OnTheTestClock : public OnAPseudoTerminal {
  protected:
    void SetUp() override {
        test_time::origin += 1'000'000'000;
        test_time::now = test_time::origin;
        test_time::eventAt = -1;
        krelo::posix::useMonotonicClock(&test_time::clock);
        OnAPseudoTerminal::SetUp();
    }

    void TearDown() override {
        krelo::posix::useMonotonicClock(nullptr);
        OnAPseudoTerminal::TearDown();
    }

    static long long elapsed() { return test_time::now - test_time::origin; }
    static void setElapsed(long long milliseconds) {
        test_time::now = test_time::origin + milliseconds;
    }
    void typeAt(long long milliseconds, std::string bytes) {
        test_time::eventAt = test_time::origin + milliseconds;
        test_time::event = [this, bytes] { type(bytes); };
    }
    // An event no wait reached happens now, at its time.
    static void runPendingEvent() {
        if (test_time::eventAt < 0) return;
        test_time::now = std::max(test_time::now, test_time::eventAt);
        test_time::eventAt = -1;
        test_time::event();
    }
};

// However the late answer is cut behind its ESC (alone that is the Esc key), its first
// part is held back and the whole dropped.
TEST_F(OnTheTestClock, ALateAnswerCutAnywhereIsNoKey) {
    const std::string answer = "\x1b[12;40R";
    std::vector<std::string> leaked;
    for (std::size_t cut = 2; cut < answer.size(); ++cut) {
        terminal::take();
        int row = 0;
        int column = 0;
        krelo::posix::keyboard::queryCursor(row, column);
        type(answer.substr(0, cut));
        for (const auto& key : keys()) leaked.push_back(std::to_string(cut) + ": " + key);
        type(answer.substr(cut));
        for (const auto& key : keys()) leaked.push_back(std::to_string(cut) + ": " + key);
        terminal::end(1, 1, false);
    }
    giveBackStandardDescriptors();

    EXPECT_EQ(leaked, std::vector<std::string>{});
}

// A case's name: the time, after the query or the key's first byte, that it is about.
template <class Case>
std::string afterName(const ::testing::TestParamInfo<Case>& info) {
    return "After" + std::to_string(info.param.afterMilliseconds) + "ms";
}

// The query waits half a second for its answers; one that comes later is late.
struct AnswerCase {
    int afterMilliseconds;
    bool untouched;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
    *out << answer.afterMilliseconds << " ms";
}

class AnAnswer : public OnTheTestClock, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnAnswer, GivesThePositionOnlyWithinTheQuerysWait) {
    terminal::take();
    typeAt(GetParam().afterMilliseconds, "\x1b[5;7R\x1b[0n");
    int row = 0;
    int column = 0;
    const bool untouched = krelo::posix::keyboard::queryCursor(row, column);
    const long long waited = elapsed();
    runPendingEvent();
    const auto typed = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(untouched, GetParam().untouched);
    EXPECT_EQ(waited, std::min(GetParam().afterMilliseconds, 500));
    if (untouched) {
        EXPECT_EQ(row, 5);
        EXPECT_EQ(column, 7);
    }
    EXPECT_EQ(typed, std::vector<std::string>{}) << "a late answer is dropped as well";
}

INSTANTIATE_TEST_SUITE_P(Times, AnAnswer,
                         ::testing::Values(AnswerCase{0, true}, AnswerCase{499, true},
                                           AnswerCase{500, true}, AnswerCase{501, false}),
                         afterName<AnswerCase>);

// A signal krelo handles (a resize, a continue, an interrupt) that lands while the query
// waits for its answer breaks that wait off with EINTR, as poll does; the query waits on,
// and takes the answer that comes after it.
namespace interrupted_time {

long long now = 0;
int waits = 0;
int signalNumber = 0;
int brokenOff = 0;  // what the first wait gave: -1 with EINTR when the signal broke it
std::function<void()> afterSignal;

long long milliseconds() { return now; }

int wait(pollfd& ready, int milliseconds) {
    if (waits++ == 0) {
        // Held, raised, then let in by the wait itself: it lands in the wait, not before.
        sigset_t held;
        sigset_t before;
        sigemptyset(&held);
        sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &before);
        raise(signalNumber);
        sigset_t during = before;
        sigdelset(&during, signalNumber);
        const timespec limit{5, 0};
        const int result = ppoll(&ready, 1, &limit, &during);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        brokenOff = result < 0 && error == EINTR ? -1 : result;
        now += 10;
        afterSignal();
        errno = error;
        return result;
    }
    const int result = poll(&ready, 1, 0);
    if (result == 0) now += milliseconds;
    return result;
}

constexpr krelo::posix::MonotonicClock clock{milliseconds, wait};

}  // namespace interrupted_time

class ASignalDuringTheQuery : public OnAPseudoTerminal, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        interrupted_time::now = 0;
        interrupted_time::waits = 0;
        interrupted_time::signalNumber = GetParam();
        interrupted_time::brokenOff = 0;
        interrupted_time::afterSignal = [this] { type("\x1b[5;7R\x1b[0n"); };
        krelo::posix::useMonotonicClock(&interrupted_time::clock);
        OnAPseudoTerminal::SetUp();
    }

    void TearDown() override {
        krelo::posix::useMonotonicClock(nullptr);
        OnAPseudoTerminal::TearDown();
    }
};

TEST_P(ASignalDuringTheQuery, DoesNotMakeItGiveUp) {
    signals::installHandlers();
    terminal::take();
    int row = 0;
    int column = 0;
    const bool untouched = krelo::posix::keyboard::queryCursor(row, column);
    // What the handlers noted (an interrupt is a key of its own) is not this test's business.
    signals::takeResize();
    terminal::takeAgain();
    signals::dropInterrupt();
    const auto typed = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(interrupted_time::brokenOff, -1) << "the signal did not break the wait off";
    EXPECT_TRUE(untouched);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(typed, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, ASignalDuringTheQuery,
                         ::testing::Values(SIGWINCH, SIGCONT, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGWINCH  ? "Resize"
                                                : info.param == SIGCONT ? "Continue"
                                                                        : "Interrupt");
                         });

// An answer is waited for five seconds after the query; after that the same shape is
// Shift-F3.
struct LateCase {
    int afterMilliseconds;
    std::vector<std::string> keys;
};

void PrintTo(const LateCase& late, std::ostream* out) { *out << late.afterMilliseconds << " ms"; }

class ALateAnswer : public OnTheTestClock, public ::testing::WithParamInterface<LateCase> {};

TEST_P(ALateAnswer, IsDroppedOnlyWhileItIsWaitedFor) {
    terminal::take();
    int row = 0;
    int column = 0;
    krelo::posix::keyboard::queryCursor(row, column);
    setElapsed(GetParam().afterMilliseconds);
    type("\x1b[1;2R");
    const auto typed = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(typed, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Times, ALateAnswer,
                         ::testing::Values(LateCase{501, {}}, LateCase{4999, {}},
                                           LateCase{5000, {}}, LateCase{5001, {"0/86"}}),
                         afterName<LateCase>);

// The wait for a key (the fatal report's) lets the rest of a key's bytes come up to 50 ms
// behind its first: the whole is the key taken. Later, the rest are keys of their own.
struct RestCase {
    int afterMilliseconds;
    std::vector<std::string> keysLeft;
};

void PrintTo(const RestCase& rest, std::ostream* out) { *out << rest.afterMilliseconds << " ms"; }

class AKeysRest : public OnTheTestClock, public ::testing::WithParamInterface<RestCase> {};

TEST_P(AKeysRest, BelongsToTheKeyTheWaitTakesOnlyWhenItComesInTime) {
    terminal::take();
    type("\x1b[1");
    typeAt(GetParam().afterMilliseconds, "5~");
    platform::keyboardAwait();
    runPendingEvent();
    const auto left = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(left, GetParam().keysLeft);
}

INSTANTIATE_TEST_SUITE_P(Times, AKeysRest,
                         ::testing::Values(RestCase{49, {}}, RestCase{50, {}},
                                           RestCase{51, {"53/0", "126/0"}}),
                         afterName<RestCase>);

// A terminal whose reader has stalled (its output full) gets the restore if it reads
// again within a second of the end; later the restore is given up, so the end never
// hangs. Its modes come back either way.
class AStalledTerminal : public OnTheTestClock, public ::testing::WithParamInterface<int> {};

TEST_P(AStalledTerminal, GetsTheRestoreOnlyWhenItReadsWithinASecond) {
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    platform::displayBegin();
    platform::displayFlush();
    const std::string begun = sent();
    const int filler = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    std::size_t filled = 0;
    const std::string chunk(256, 'x');
    for (ssize_t done; (done = write(filler, chunk.data(), chunk.size())) > 0;) {
        filled += static_cast<std::size_t>(done);
    }
    close(filler);
    std::string stream;
    test_time::eventAt = test_time::origin + GetParam();
    test_time::event = [&] { stream += sent(); };
    platform::displayEnd(2, 3);
    const termios after = now();
    const std::string restore = "\x1b[?7h\x1b[r\x1b[2;3H\x1b[0m\x1b[?25h";
    const bool restored = GetParam() <= 1000;
    stream += sentAtLeast(filled + (restored ? restore.size() : 0) - stream.size());
    giveBackStandardDescriptors();

    EXPECT_EQ(begun, "\x1b[?7l\x1b[1;3r");
    EXPECT_EQ(stream, std::string(filled, 'x') + (restored ? restore : ""));
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Times, AStalledTerminal, ::testing::Values(999, 1000, 1001),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "ReadingAgainAfter" + std::to_string(info.param) + "ms";
                         });

// The keyboard not read (standard input a pipe): the terminal keeps its signal keys,
// and typing still does not echo.
TEST_F(OnAPseudoTerminal, WithoutTheKeyboardTheSignalKeysStay) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    dup2(pipeEnds[0], STDIN_FILENO);
    terminal::open();
    terminal::take();
    const termios during = now();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    EXPECT_EQ(during.c_lflag & (ISIG | ECHO | ICANON), static_cast<tcflag_t>(ISIG));
}

// A window shrunk below the model (in a storm of size changes), then grown beyond it:
// each repaint shows the part of the model that fits, with the region cut to the window
// and the margins off again; a scroll the small window cannot show asks for a repaint
// instead; a larger window is erased beyond the model in the terminal's own colours. Each
// repainted row is erased first, so no wrap mark a reflowing terminal set stays on it.
TEST_F(OnAPseudoTerminal, AResizedWindowIsRepaintedFromTheModelClippedToIt) {
    signals::installHandlers();
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    platform::displayBegin();
    platform::displayClear(0x17);
    platform::displayHideCursor();
    platform::displayFlush();
    sent();
    const auto resizeTo = [this](unsigned short columns, unsigned short rows) {
        winsize size{rows, columns, 0, 0};
        ioctl(slave_, TIOCSWINSZ, &size);
        for (int i = 0; i < 3; ++i) raise(SIGWINCH);
    };
    // What the printer writes when asked for the whole screen.
    const auto repaint = [] {
        for (int row = 1; row <= 4; ++row) {
            const auto cells = cellsOf(std::to_string(row) + "xxxxxxxx|", 0x17);
            platform::displayWrite(row, 1, cells.data(), 10);
        }
    };

    resizeTo(6, 2);
    const bool shrunk = platform::displayTakeBack();
    const bool again = platform::displayTakeBack();
    repaint();
    platform::displayCursor(2, 3);
    platform::displayFlush();
    const std::string small = sent();
    platform::displayScrollUp(0x17);
    platform::displayFlush();
    const std::string scrolledSmall = sent();
    const bool scrollRepaint = platform::displayTakeBack();
    platform::displayFlush();
    sent();

    resizeTo(12, 5);
    const bool grown = platform::displayTakeBack();
    repaint();
    platform::displayScrollUp(0x17);
    platform::displayFlush();
    const std::string large = sent();
    platform::displayEnd(2, 5);
    const std::string end = sent();
    giveBackStandardDescriptors();

    EXPECT_TRUE(shrunk);
    EXPECT_FALSE(again) << "one repaint for a storm of size changes";
    EXPECT_EQ(small,
              "\x1b[?7l\x1b[r\x1b[?25l"
              "\x1b[1;1H\x1b[0m\x1b[K\x1b[0;37;44m1xxxxx"
              "\x1b[2;1H\x1b[0m\x1b[K\x1b[0;37;44m2xxxxx"
              "\x1b[2;3H");
    EXPECT_EQ(scrolledSmall, "");
    EXPECT_TRUE(scrollRepaint);
    EXPECT_TRUE(grown);
    const std::string blanks(10, ' ');
    EXPECT_EQ(large,
              "\x1b[?7l\x1b[1;3r\x1b[?25l"
              "\x1b[5;1H\x1b[0m\x1b[J"
              "\x1b[1;1H\x1b[K\x1b[0;37;44m1xxxxxxxx|\x1b[1;11H\x1b[0m\x1b[K"
              "\x1b[2;1H\x1b[K\x1b[0;37;44m2xxxxxxxx|\x1b[2;11H\x1b[0m\x1b[K"
              "\x1b[3;1H\x1b[K\x1b[0;37;44m3xxxxxxxx|\x1b[3;11H\x1b[0m\x1b[K"
              "\x1b[4;1H\x1b[K\x1b[0;37;44m4xxxxxxxx|\x1b[4;11H\x1b[0m\x1b[K"
              "\x1b[3;1H\033D\x1b[0;37;44m" +
                  blanks);
    EXPECT_EQ(end, "\x1b[?7h\x1b[r\x1b[2;5H\x1b[0m\x1b[?25h");
}

// Cells the program never wrote (a shell's lines above a fatal report) survive a size
// change in the terminal: its repaint writes a untouched row only up to its last character.
// After a continue the shell may have written there: that repaint writes them blank.
TEST_F(OnAPseudoTerminal, ARepaintAfterAResizeLeavesFoundCellsBeyondTheReport) {
    signals::installHandlers();
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    platform::displayBegin();
    platform::consoleOutputLineEnd(4);
    platform::displayFlush();
    sent();
    const auto row = cellsOf("Err       ", 0x07);
    const auto repaintAfter = [&](int sig) {
        raise(sig);
        EXPECT_TRUE(platform::displayTakeBack());
        platform::consoleOutputWrite(3, 1, row.data(), 10, platform::CellColours::system);
        platform::consoleOutputWrite(4, 1, cellsOf("          ", 0x07).data(), 10,
                                     platform::CellColours::system);
        platform::displayFlush();
        return sent();
    };
    const std::string resized = repaintAfter(SIGWINCH);
    const std::string continued = repaintAfter(SIGCONT);
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(resized, "\x1b[?7l\x1b[r\x1b[3;1H\x1b[0mErr");
    EXPECT_EQ(continued, "\x1b[?7l\x1b[r\x1b[3;1H\x1b[0mErr       \x1b[4;1H          ");
}

// A size change ends the fatal report's wait for a key, even with a key waiting: the
// caller repaints first, then the wait takes the key.
TEST_F(OnAPseudoTerminal, ASizeChangeBreaksOffTheWaitForAKey) {
    signals::installHandlers();
    terminal::take();
    krelo::posix::display::setUp({10, 4, 4, 1}, 10, 4, true);
    platform::displayBegin();
    type("k");
    raise(SIGWINCH);
    const bool first = platform::keyboardAwait();
    const bool repainted = platform::displayTakeBack();
    type("j");  // so that a wait that took the first key does not wait for ever
    const bool second = platform::keyboardAwait();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_FALSE(first);
    EXPECT_TRUE(repainted);
    EXPECT_TRUE(second);
}

TEST_F(OnAPseudoTerminal, TypedBytesBecomeKeysAndAnInterruptIsCtrlBreak) {
    signals::installHandlers();
    terminal::take();
    const char bytes[] = "\x1b[A\xc3\xa9\x03\0\x1b[1;5C\x1b";
    type(std::string(bytes, sizeof bytes - 1));
    const auto typed = keys();
    raise(SIGINT);
    const auto interrupted = keys();

    type("abc");
    raise(SIGINT);
    platform::keyboardDiscard();
    const auto afterDiscard = keys();

    type("\x1b[15~q");
    platform::keyboardAwait();  // a key is there: no wait; the rest is dropped
    const auto afterAwait = keys();
    terminal::end(1, 1, false);
    giveBackStandardDescriptors();

    EXPECT_EQ(typed, (std::vector<std::string>{"0/72", "130/0", "3/0", "0/0", "0/116", "27/0"}));
    EXPECT_EQ(interrupted, std::vector<std::string>{"0/0"});
    EXPECT_TRUE(afterDiscard.empty());
    EXPECT_TRUE(afterAwait.empty());
}

}  // namespace
