# Every signal whose default action ends the process gives the terminal back first, then
# ends krelo by that same signal (128 + n), whether it comes from outside or from a fault
# of krelo's own; a failed write past the file-size limit is ignored; a signal ignored
# when krelo starts stays ignored.
source "$(dirname "$0")/lib.sh"

REAL_KRELO=$KRELO
SHIM=$BUILD_DIR/tests/libkrelo_signal_shim.so
needs_preload

# through NAME SHELL_TEXT: krelo is started by a small script that runs SHELL_TEXT and then
# execs krelo, so the pane still runs krelo itself.
through() {
    printf '#!/bin/sh\n%s\nexec %s "$@"\n' "$2" "$KRELO_COMMAND" >"$WORK/$1"
    chmod +x "$WORK/$1"
    KRELO=$WORK/$1
}

# Until the banner is out and the writer stands at the start of row 9 (or, on a loaded
# machine, already further on).
writer_past_banner() { [ "$(cursor_state | cut -d' ' -f2)" -ge 8 ]; }
wait_for_banner() {
    wait_for_text "pressing any key during run" 10
    poll 10 writer_past_banner || fail "the writer never came to row 9"
}

# No core files in the test's folder.
through no_core 'ulimit -c 0'
sent="ALRM USR1 USR2 ABRT XCPU VTALRM PROF PWR SYS IO STKFLT RTMIN RTMIN+5 RTMAX SEGV BUS FPE ILL TRAP"
# qemu-user maps the program's real-time signals onto other host signals: one sent from
# outside is not the one krelo sees.
[ -z "${KRELO_EMULATOR:-}" ] || sent=$(echo "$sent" | sed 's/ RT[^ ]*//g')
signal_sent() {
    start_krelo 80 25
    pid=$(krelo_pid)
    wait_for_banner
    kill -s "$1" "$pid"
    expect_ended_by "$1" "SIG$1 sent"
}
# shellcheck disable=SC2086 # one case a word
run_cases 4 signal_sent $sent

# A signal whose default dumps core still does, after the terminal was given back.
result=$(python3 "$E2E_DIR/pty_run.py" "$REAL_KRELO" core SEGV) || fail "${result#FAIL: }"
echo "$result"

# Faults of krelo's own thread, raised in the middle of its clock readings.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fault_raised() {
    local fault=${1%:*} signal=${1#*:}
    through faulting "ulimit -c 0
export LD_PRELOAD=$SHIM KRELO_SHIM_FAULT=$fault KRELO_SHIM_FAULT_FILE=$WORK/fault
export ASAN_OPTIONS=$asan_options"
    start_krelo 80 25
    wait_for_banner
    touch "$WORK/fault"
    expect_ended_by "$signal" "$fault raised by krelo itself"
}
run_cases 4 fault_raised SEGV STACK:SEGV BUS FPE ILL TRAP ABRT

# A report file that reaches the file-size limit loses the rest; the run goes on to its end.
file_size_limit() {
    through limited 'ulimit -f 1'
    REDIRECT="> $WORK/report" CLOCK_STEP_NS=100000 start_krelo 80 25 3
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "past the file-size limit: status $(status), want 0"
    size=$(stat -c %s "$WORK/report")
    [ "$size" -gt 0 ] && [ "$size" -le 1024 ] || fail "past the file-size limit: $size bytes written"
    expect_terminal_restored 1 1 25
    pass "SIGXFSZ ignored: the run ends normally, $size bytes in the file, terminal restored"
}

# A signal ignored at start stays ignored: the run goes its full length and ends as usual.
# On a clock four times as fast, 12 entries (each takes two seconds of the clock) leave
# some 5.5 real seconds after the first for the signal to come during the run.
ignored_at_start() {
    local signal=$1 setup="trap '' $1"
    through ignoring "$setup"
    CLOCK_SCALE=4 start_krelo 80 25 12
    pid=$(krelo_pid)
    wait_for_text "#  1 =" 10
    kill -s "$signal" "$pid"
    [ ! -e "$WORK/status" ] || fail "SIG$signal ignored at start: the run had ended before the signal"
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "SIG$signal ignored at start: status $(status), want 0"
    capture
    [ "$($SCREEN_PY counts "$WORK/capture" | wc -l)" = 12 ] || fail "SIG$signal ignored at start: the run was cut short"
    expect_screen 80 25 --tail 12
    expect_terminal_restored_as_model 25
    pass "SIG$signal ignored at start ($setup): survives, full report, status 0"
}

# nohup with the report in a file, as a job left to run: a hang-up changes nothing. Its
# input is a pipe that stays open and empty, so nohup leaves it alone.
nohup_hangup() {
    mkfifo "$WORK/idle"
    printf '#!/bin/sh\nexec nohup %s "$@" <>%q\n' "$KRELO_COMMAND" "$WORK/idle" >"$WORK/nohup_krelo"
    chmod +x "$WORK/nohup_krelo"
    KRELO=$WORK/nohup_krelo
    REDIRECT="> $WORK/report" CLOCK_SCALE=4 start_krelo 80 25 12
    pid=$(krelo_pid)
    first_entry_written() { grep -q '#  1 =' "$WORK/report"; }
    poll 10 first_entry_written || fail "nohup: no first entry in the report"
    kill -HUP "$pid"
    [ ! -e "$WORK/status" ] || fail "nohup: the run had ended before the hang-up"
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "nohup: status $(status), want 0"
    mapfile -t counts < <(tr -d '\r' <"$WORK/report" | grep -oE '= +%?[0-9,]+' | sed 's/= *%\{0,1\}//; s/,//g')
    "$EXPECTED_SCREEN" --stream --tail 12 --input-open "${counts[@]}" 2>/dev/null | cmp - "$WORK/report" ||
        fail "nohup: the report file differs from the model's"
    expect_terminal_restored 1 1 25
    pass "nohup krelo 12 > file: survives SIGHUP, whole report, terminal restored"
}

# These cases at once, each in a pane of its own.
run_case() { read -r -a words <<<"$1"; "${words[@]}"; }
run_cases 7 run_case file_size_limit nohup_hangup "ignored_at_start HUP" "ignored_at_start QUIT" \
    "ignored_at_start TERM" "ignored_at_start USR1" "ignored_at_start INT"
