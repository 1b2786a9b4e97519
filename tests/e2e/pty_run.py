#!/usr/bin/env python3
"""Runs krelo on a pseudo-terminal of its own, as its controlling terminal, with a reader
the test controls. Prints what went wrong and exits 1, or exits 0.

  pty_run.py KRELO stalled SIGNAL   the reader stops after the first entry and the output
                                    buffer fills up: SIGNAL must still end krelo at once
  pty_run.py KRELO first-screen     SIGTERM while the first screen is still going out to a
                                    slow reader: the restore must follow it
  pty_run.py KRELO core SIGNAL      SIGNAL ends krelo with a core dump, terminal restored
  pty_run.py KRELO lines MODEL CHARSET
                                    on a terminal that cannot place its cursor (TERM and
                                    TERMINFO as given): a key halts a run, a fatal report
                                    waits for its key; each byte stream, with no escape
                                    sequence, equals MODEL's stream in CHARSET (utf8, ascii)

KRELO_TEST_PRELOAD, when set, is preloaded into krelo only (the test clock: its
KRELO_CLOCK_* settings come through the environment).
"""
import fcntl
import os
import re
import resource
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

# The number of write on each machine (ELF e_machine): x86-64, i386, aarch64, arm.
WRITE_CALL = {62: 1, 3: 4, 183: 64, 40: 4}
# And of ppoll (on 32-bit machines also ppoll_time64, which a 64-bit time_t calls).
PPOLL_CALLS = {62: ["271"], 3: ["309", "414"], 183: ["73"], 40: ["336", "414"]}

# KRELO_EMULATOR, when set, is a command prefix that runs krelo (qemu-user).
EMULATOR = shlex.split(os.environ.get("KRELO_EMULATOR", ""))


def machine(pid):
    """The machine of the image the process runs: krelo's, or under qemu-user the
    emulator's, whose system calls are the host's."""
    with open("/proc/%d/exe" % pid, "rb") as f:
        return struct.unpack("<H", f.read(20)[18:20])[0]


RESTORE_AT_END = re.compile(rb"\x1b\[r\x1b\[\d+;\d+H\x1b\[0m\x1b\[\?25h$")


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


class Run:
    def __init__(self, krelo, args, columns=80, rows=25, cwd=None, core=False):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.output = b""
        self.status = None
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                os.dup2(self.slave, 0)
                os.dup2(self.slave, 1)
                os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
                if cwd:
                    os.chdir(cwd)
                if core:
                    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,) * 2)
                preload = os.environ.get("KRELO_TEST_PRELOAD")
                if preload:
                    os.environ["LD_PRELOAD"] = preload
                    options = os.environ.get("ASAN_OPTIONS")
                    os.environ["ASAN_OPTIONS"] = (options + ":" if options else "") + "verify_asan_link_order=0"
                command = EMULATOR + [krelo] + args
                os.execvp(command[0], command)
            finally:
                os._exit(127)

    def read_until(self, text, seconds):
        limit = time.monotonic() + seconds
        while text not in self.output:
            left = limit - time.monotonic()
            if left <= 0:
                self.kill()
                fail("timed out waiting for %r" % text)
            if select.select([self.master], [], [], left)[0]:
                self.output += os.read(self.master, 65536)

    def drain(self, seconds):
        """Reads everything until krelo has ended and nothing more comes."""
        limit = time.monotonic() + seconds
        while time.monotonic() < limit:
            if select.select([self.master], [], [], 0.2)[0]:
                self.output += os.read(self.master, 65536)
            elif self.ended(0):
                return

    def ended(self, seconds):
        limit = time.monotonic() + seconds
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
            elif time.monotonic() >= limit:
                return False
            else:
                time.sleep(0.01)
        return True

    def kill(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.ended(5)

    def in_prompt_wait(self):
        """Whether krelo blocks in a ppoll with no time limit, the prompt's wait for a key;
        None where /proc cannot tell."""
        try:
            numbers = PPOLL_CALLS[machine(self.pid)]
            with open("/proc/%d/syscall" % self.pid) as f:
                fields = f.read().split()
            return fields[0] in numbers and fields[3] == "0x0"
        except (OSError, IndexError, struct.error):
            return False
        except KeyError:
            return None

    def wait_for_prompt_wait(self, seconds):
        """The prompt drops keys typed before its wait, which on a busy machine may begin
        well after the prompt shows: until krelo blocks in it (a pause where /proc
        cannot tell)."""
        limit = time.monotonic() + seconds
        while True:
            waiting = self.in_prompt_wait()
            if waiting is None:
                time.sleep(1)
                return
            if waiting:
                return
            if time.monotonic() > limit or self.ended(0):
                fail("krelo did not come to the prompt's wait")
            time.sleep(0.02)

    def blocked_in_write(self):
        try:
            write = WRITE_CALL[machine(self.pid)]
            with open("/proc/%d/syscall" % self.pid) as f:
                return f.read().split()[0] == str(write)
        except (OSError, IndexError, KeyError, struct.error):
            return False

    def fill_output(self):
        """Fills the terminal's output buffer, as a reader that has stalled leaves it."""
        fd = os.open(os.ttyname(self.slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
        try:
            for chunk in (4096, 1):
                try:
                    while True:
                        os.write(fd, b"." * chunk)
                except BlockingIOError:
                    pass
        finally:
            os.close(fd)

    def expect_signal(self, sig, what):
        if not os.WIFSIGNALED(self.status) or os.WTERMSIG(self.status) != sig:
            fail("%s: ended with status %#x, not by %s" % (what, self.status, sig.name))

    def expect_modes_restored(self, what):
        if termios.tcgetattr(self.slave) != self.before:
            fail("%s: terminal modes not given back" % what)


def stalled(krelo, name):
    sig = signal.Signals["SIG" + name]
    run = Run(krelo, ["30"])
    run.read_until(b"#  1 =", 10)
    run.fill_output()
    started = time.monotonic()
    os.kill(run.pid, sig)
    if not run.ended(3):
        run.kill()
        fail("SIG%s with a stalled reader: krelo still runs 3 s later" % name)
    took = time.monotonic() - started
    run.expect_signal(sig, "stalled reader")
    run.expect_modes_restored("stalled reader")
    print("ok: SIG%s with a stalled reader ends krelo after %.2f s, modes given back" % (name, took))


def first_screen(krelo):
    # A screen far larger than the terminal's buffer, so its first write blocks.
    run = Run(krelo, ["5"], columns=1000, rows=200)
    limit = time.monotonic() + 10
    while not run.blocked_in_write():
        if time.monotonic() > limit or run.ended(0):
            run.kill()
            fail("krelo never blocked writing its first screen")
        time.sleep(0.02)
    os.kill(run.pid, signal.SIGTERM)
    run.drain(10)
    run.kill()
    run.expect_signal(signal.SIGTERM, "first screen")
    if b"\x1b[1;199r" not in run.output:
        fail("first screen: the scrolling region was never set")
    if not RESTORE_AT_END.search(run.output):
        fail("first screen: the output does not end with the restore: %r" % run.output[-60:])
    run.expect_modes_restored("first screen")
    print("ok: SIGTERM during the first screen: the restore follows it, modes given back")


def dumps_core(directory):
    """Whether this machine writes a core for a process of ours at all."""
    pid = os.fork()
    if pid == 0:
        os.chdir(directory)
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,) * 2)
        os.kill(os.getpid(), signal.SIGQUIT)
        os._exit(0)
    return os.WCOREDUMP(os.waitpid(pid, 0)[1])


def core(krelo, name):
    sig = signal.Signals["SIG" + name]
    with tempfile.TemporaryDirectory() as directory:
        if not dumps_core(directory):
            print("skipped: this machine writes no core dumps")
            return
        # A sanitizer's run time turns core dumps off unless told otherwise.
        options = os.environ.get("ASAN_OPTIONS")
        os.environ["ASAN_OPTIONS"] = (options + ":" if options else "") + "disable_coredump=0"
        run = Run(krelo, ["30"], cwd=directory, core=True)
        run.read_until(b"pressing any key", 10)
        os.kill(run.pid, sig)
        run.drain(10)
        run.kill()
        run.expect_signal(sig, "core")
        if not os.WCOREDUMP(run.status):
            fail("SIG%s: no core dump" % name)
        if not RESTORE_AT_END.search(run.output):
            fail("SIG%s: the output does not end with the restore" % name)
        run.expect_modes_restored("SIG%s" % name)
    print("ok: SIG%s dumps core as usual, after the terminal was given back" % name)


def as_terminal_shows(stream, charset):
    """The model's redirected stream as the terminal gets it: the line drawing character
    in the terminal's character set, each line feed with the carriage return that the
    terminal's output processing puts before it."""
    text = stream.decode("cp437").replace("\u2500", "-" if charset == "ascii" else "\u2500")
    return text.encode("utf-8").replace(b"\n", b"\r\n")


def lines(krelo, model, charset):
    # Long enough that the key comes well before the end on a scaled clock too.
    run = Run(krelo, ["30"])
    run.read_until(b"#  1 =", 20)
    os.write(run.master, b"x")
    run.drain(20)
    run.kill()
    if not os.WIFEXITED(run.status) or os.WEXITSTATUS(run.status) != 0:
        fail("lines, key: status %#x" % run.status)
    counts = [c.replace(b",", b"").decode() for c in re.findall(rb"= +%?([0-9,]+)", run.output)]
    if len(counts) >= 30:
        fail("lines: the key did not halt the run: %r" % run.output)
    want = subprocess.run([model, "--stream", "--tail", "30", "--key-at", str(len(counts))] + counts,
                          capture_output=True).stdout
    expect_lines(run, as_terminal_shows(want, charset), "run halted by a key")

    run = Run(krelo, ["3.5%"])
    run.read_until(b"Hit any key to return to system", 20)
    run.wait_for_prompt_wait(10)
    os.write(run.master, b"x")
    run.drain(20)
    run.kill()
    if not os.WIFEXITED(run.status) or os.WEXITSTATUS(run.status) != 255:
        fail("lines, fatal report: status %#x" % run.status)
    report = re.sub(rb"address [0-9A-F]{4}:[0-9A-F]{4}", b"address 0001:2345", run.output)
    run.output = report
    want = b"\r\nType mismatch in module ZRQKRELO at address 0001:2345\r\n\r\nHit any key to return to system\r\n"
    expect_lines(run, as_terminal_shows(want, charset), "fatal report")
    print("ok: %s terminal without cursor addressing: lines, no escape, keys answered"
          % os.environ.get("TERM", "no TERM"))


def expect_lines(run, want, what):
    if b"\x1b" in run.output:
        fail("%s: an escape byte was written: %r" % (what, run.output))
    if run.output != want:
        fail("%s: the bytes differ from the model's\n got %r\nwant %r" % (what, run.output, want))
    run.expect_modes_restored(what)


def main():
    krelo, what = os.path.abspath(sys.argv[1]), sys.argv[2]
    if what == "stalled":
        stalled(krelo, sys.argv[3])
    elif what == "first-screen":
        first_screen(krelo)
    elif what == "core":
        core(krelo, sys.argv[3])
    elif what == "lines":
        lines(krelo, sys.argv[3], sys.argv[4])
    else:
        fail("unknown case " + what)


if __name__ == "__main__":
    main()
