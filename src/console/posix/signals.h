// The signals that stop, end or interrupt the run, or tell of a continue or a new window
// size: their handlers, the flags the handlers raise for the program's thread, and the
// holding back that lets the thread look at those flags and change the terminal's state
// without a handler cutting in. What a handler does to the terminal is terminal.h's.
#pragma once

#include <poll.h>
#include <signal.h>

namespace krelo::posix::signals {

// Handlers for the interrupt, the stops (SIGTSTP, SIGTTIN, SIGTTOU), the continue, the
// window's size change and every signal that ends the process, each but the continue and
// the size change only when it is not ignored at start; SIGPIPE and SIGXFSZ ignored.
void installHandlers();

// True once for every interrupt signal received since the last call.
bool takeInterrupt();
void dropInterrupt();

// True once for every change of the window's size (one or many) since the last call;
// resizePending looks without taking it.
bool takeResize();
bool resizePending();

// Raised by every continue, and by a stop's handler once the program runs again; dropped
// when the terminal is taken.
bool continuePending();
void dropContinue();

// Holds back every handled signal for its lifetime, so that a change of the terminal's
// state (or of the key stash) is never cut in two.
class HandledSignalsHeld {
  public:
    HandledSignalsHeld();
    ~HandledSignalsHeld();
    HandledSignalsHeld(const HandledSignalsHeld&) = delete;
    HandledSignalsHeld& operator=(const HandledSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// Holds back the signals whose handlers only raise a flag (continue, interrupt, size) for its
// lifetime, so the flags are looked at with none slipping in unseen; wait lets them in
// only while it blocks, so one that came after the look still ends the wait.
class FlagSignalsHeld {
  public:
    FlagSignalsHeld();
    ~FlagSignalsHeld();
    FlagSignalsHeld(const FlagSignalsHeld&) = delete;
    FlagSignalsHeld& operator=(const FlagSignalsHeld&) = delete;

    // poll of one descriptor without a time-out; -1 with EINTR after a signal.
    int wait(pollfd& ready) const;

  private:
    sigset_t previous_;
};

}  // namespace krelo::posix::signals
