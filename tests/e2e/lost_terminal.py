#!/usr/bin/env python3
"""Runs krelo on a fresh pseudo-terminal, waits until it shows TEXT, then does one thing
to the terminal and watches what krelo does next: how long it still runs, the CPU time
and the write calls it spends meanwhile, its exit status.

  lost_terminal.py SETUP ACTION TEXT KRELO [ARG...]

SETUP is how krelo holds the terminal:
  detached     standard streams on the terminal, which is not its controlling terminal
               (a session of its own), so no SIGHUP ever reaches it
  leader       the controlling terminal of a session whose leader ignores SIGHUP;
               krelo, a child of the leader, gets no SIGHUP either
  write-only   as detached, with standard input opened for writing only
  taken-away   the controlling terminal, krelo the foreground job with SIGTTIN and
               SIGTTOU ignored; the action's first step makes the leader's group the
               foreground, as a shell taking its terminal back would
ACTION:
  hangup       the terminal's other side is closed
  type         a key is typed
  none         nothing: krelo is only watched
  stop-type    SIGTSTP sent to krelo, then a key typed
Prints one line: "status S seconds T cpu C writes W", T and C in seconds from the
action on (C = user + system), W the write calls made after it; status "running"
when krelo was still there after LIMIT seconds (environment, 4 by default; then it is
killed)."""
import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

LIMIT = float(os.environ.get("LIMIT", "4"))


def cpu_and_writes(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    writes = 0
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("syscw:"):
                writes = int(line.split()[1])
    return ticks / os.sysconf("SC_CLK_TCK"), writes


def start(setup, argv):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    to_leader_r, to_leader_w = os.pipe()
    pid_r, pid_w = os.pipe()
    leader = os.fork()
    if leader == 0:
        os.close(master)
        os.close(to_leader_w)
        os.close(pid_r)
        os.setsid()
        controlling = setup in ("leader", "taken-away")
        if controlling:
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        child = os.fork()
        if child == 0:
            if setup == "taken-away":
                os.setpgid(0, 0)
                os.tcsetpgrp(slave, os.getpgrp())
                signal.signal(signal.SIGTTIN, signal.SIG_IGN)
            else:
                signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            signal.signal(signal.SIGHUP, signal.SIG_DFL)
            stdin = slave
            if setup == "write-only":
                stdin = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NOCTTY)
            os.dup2(stdin, 0)
            os.dup2(slave, 1)
            os.dup2(slave, 2)
            os.execvp(argv[0], argv)
        os.write(pid_w, str(child).encode() + b"\n")
        if setup == "taken-away":
            os.read(to_leader_r, 1)
            os.tcsetpgrp(slave, os.getpgrp())
        # Its figures at the very end, read before it is reaped.
        os.waitid(os.P_PID, child, os.WEXITED | os.WNOWAIT)
        os.write(pid_w, ("%r %d\n" % cpu_and_writes(child)).encode())
        _, status = os.waitpid(child, 0)
        os._exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
    os.close(slave)
    os.close(to_leader_r)
    os.close(pid_w)
    reports = os.fdopen(pid_r)
    krelo = int(reports.readline())
    return master, leader, krelo, to_leader_w, reports


def wait_for_text(master, text):
    seen = b""
    deadline = time.monotonic() + 10
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            sys.exit(f"timed out waiting for {text!r}")
        seen += os.read(master, 65536)


def main():
    setup, action, text = sys.argv[1:4]
    master, leader, krelo, to_leader, reports = start(setup, sys.argv[4:])
    wait_for_text(master, text.encode())
    if setup == "taken-away":
        os.write(to_leader, b"x")
        time.sleep(0.2)
    cpu0, writes0 = cpu_and_writes(krelo)
    began = time.monotonic()
    if action == "hangup":
        os.close(master)
    elif action == "type":
        os.write(master, b"x")
    elif action == "stop-type":
        os.kill(krelo, signal.SIGTSTP)
        time.sleep(0.3)
        os.write(master, b"x")
    status = "running"
    while time.monotonic() - began < LIMIT:
        pid, code = os.waitpid(leader, os.WNOHANG)
        if pid:
            status = str(os.WEXITSTATUS(code))
            break
        time.sleep(0.02)
    seconds = time.monotonic() - began
    if status == "running":
        cpu, writes = cpu_and_writes(krelo)
        os.kill(krelo, signal.SIGKILL)
        os.waitpid(leader, 0)
    else:
        cpu, writes = reports.readline().split()
        cpu, writes = float(cpu), int(writes)
    print(f"status {status} seconds {seconds:.2f} cpu {cpu - cpu0:.2f} writes {writes - writes0}")


if __name__ == "__main__":
    main()
