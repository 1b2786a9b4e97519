#include "console/posix/signals.h"

#include <signal.h>

#include <cerrno>

#include "console/posix/terminal.h"

namespace krelo::posix::signals {
namespace {

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

// Every signal whose default action ends the process, but the interrupt (a halt) and the
// two that only report a failed write. The real-time signals are added at run time.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, SIGXCPU,
    SIGVTALRM, SIGPROF, SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A stack of its own for the handlers, so a fault that overflowed the stack still
// gives the terminal back.
alignas(16) char handlerStack[64 * 1024];

template <class Visit>
void forEachEndingSignal(Visit visit) {
    for (int sig : endingSignals) visit(sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
#endif
}

// Made once before the first handler, so handlers only read it.
sigset_t handled;

void makeHandledSet() {
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTSTP);
    sigaddset(&handled, SIGTTIN);
    sigaddset(&handled, SIGTTOU);
    sigaddset(&handled, SIGCONT);
    sigaddset(&handled, SIGWINCH);
    forEachEndingSignal([](int sig) { sigaddset(&handled, sig); });
}

void setHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled;
    // A restore from the background must not be stopped half done.
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(sig, &action, nullptr);
}

// What whoever started krelo chose to ignore (nohup, a shell's trap) stays ignored.
void setHandlerUnlessIgnored(int sig, void (*handler)(int)) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    setHandler(sig, handler);
}

void setDefault(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onInterrupt(int) { interrupted = 1; }

// The terminal given back, then the end by the same signal: the status, and a core dump
// where its default makes one, are its own.
void onEnd(int sig) {
    terminal::giveBackAtEnd();
    setDefault(sig);
    unblock(sig);
    raise(sig);
}

// SIGTSTP, and SIGTTIN or SIGTTOU sent from outside, stop the program alike.
void onStop(int sig) {
    const int savedErrno = errno;
    terminal::giveBackAtStop();
    setDefault(sig);
    // Raised while still held, so that it and any stop that came meanwhile are one
    // pending signal: one stop, and the continue discards whatever stop is left. Raised
    // after the unblocking, a second one held here would stop first and the raise again
    // after the continue.
    raise(sig);
    unblock(sig);
    // Running again: continued, or the stop was discarded (an orphaned group). Either way
    // the program's thread redraws; waiting for a SIGCONT could spin.
    terminal::takeAtContinue();
    continued = 1;
    setHandler(sig, onStop);
    errno = savedErrno;
}

// Whatever stopped the program, SIGSTOP too: the shell may have put its own modes back.
void onContinue(int) {
    const int savedErrno = errno;
    terminal::takeAtContinue();
    continued = 1;
    errno = savedErrno;
}

// The window changed size: the program's thread repaints it from the model.
void onResize(int) { resized = 1; }

}  // namespace

void installHandlers() {
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
    makeHandledSet();

    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    setHandlerUnlessIgnored(SIGINT, onInterrupt);
    setHandlerUnlessIgnored(SIGTSTP, onStop);
    setHandlerUnlessIgnored(SIGTTIN, onStop);
    setHandlerUnlessIgnored(SIGTTOU, onStop);
    setHandler(SIGCONT, onContinue);
    setHandler(SIGWINCH, onResize);
    forEachEndingSignal([](int sig) { setHandlerUnlessIgnored(sig, onEnd); });
}

HandledSignalsHeld::HandledSignalsHeld() { sigprocmask(SIG_BLOCK, &handled, &previous_); }
HandledSignalsHeld::~HandledSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool continuePending() { return continued != 0; }

void dropContinue() { continued = 0; }

bool takeInterrupt() {
    if (!interrupted) return false;
    interrupted = 0;
    return true;
}

void dropInterrupt() { interrupted = 0; }

bool resizePending() { return resized != 0; }

bool takeResize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

FlagSignalsHeld::FlagSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

FlagSignalsHeld::~FlagSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

int FlagSignalsHeld::wait(pollfd& ready) const { return ppoll(&ready, 1, nullptr, &previous_); }

}  // namespace krelo::posix::signals
