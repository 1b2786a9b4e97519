#!/usr/bin/env python3
"""Runs a command as the terminal's foreground job in a process group of its own, as an
interactive shell with job control does, and waits for it through stops and continues.
Exits with its status (128 + n when ended by signal n). Without this, a program started
by a plain script shares an orphaned process group, where stop signals are discarded."""
import os
import signal
import sys


def main():
    tty = os.open("/dev/tty", os.O_RDWR)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(tty, os.getpgrp())
        # A shell's job gets the stop signals at their defaults, whatever its own were
        # (a tmux pane starts with SIGTTIN ignored).
        for sig in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):
            signal.signal(sig, signal.SIG_DFL)
        os.execvp(sys.argv[1], sys.argv[1:])
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            continue
        break
    os.tcsetpgrp(tty, os.getpgrp())
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
