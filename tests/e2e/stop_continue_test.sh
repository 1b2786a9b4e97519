# A stop that krelo cannot see coming (SIGSTOP), or one that lands just before the fatal
# report's prompt blocks: after SIGCONT krelo takes the terminal again, redraws, and a key
# typed then is a key, not echoed text. The two cases run at once.
source "$(dirname "$0")/lib.sh"

SHIM=$BUILD_DIR/tests/libkrelo_signal_shim.so
needs_preload

# taken TTY: the terminal's modes are no longer the shell's.
taken() { [ "$(stty -g <"$1")" != "$(cat "$WORK/before")" ]; }

# SIGSTOP, then what a shell does for a stopped job: its own modes back and its own text
# on the screen; then SIGCONT as `fg` sends it. On the scaled clock (a second lasts
# 250 ms) the run of 20 would last 10 s: the key must halt it long before.
stopped_and_continued() {
    JOB_CONTROL=1 CLOCK_SCALE=4 start_krelo 80 25 20
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_text "#  1 =" 10
    kill -STOP "$pid"
    poll 10 is_stopped "$pid" || fail "SIGSTOP did not stop krelo"
    stty "$(cat "$WORK/before")" <"$tty"
    printf '\033[2J\033[Hscribbled over while stopped' >"$tty"
    kill -CONT "$pid"
    poll 10 taken "$tty" || fail "after SIGSTOP and SIGCONT the terminal was not taken again"
    tm send-keys -t "$PANE" x
    expect_halted_by_key 20 "after SIGSTOP and SIGCONT"
    pass "SIGSTOP and SIGCONT: taken again, redrawn, a key halts the run unechoed"
}

# A stop that lands between the prompt's last look and its wait: the wait must still end
# when krelo is continued, and take the terminal again.
stopped_before_prompt_wait() {
    printf '#!/bin/sh\nexport LD_PRELOAD=%q KRELO_SHIM_STOP_BEFORE_WAIT=1\n' "$SHIM" >"$WORK/stopping"
    printf 'export ASAN_OPTIONS=%q\n' "${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        >>"$WORK/stopping"
    printf 'exec %s "$@"\n' "$KRELO_COMMAND" >>"$WORK/stopping"
    chmod +x "$WORK/stopping"
    KRELO=$WORK/stopping JOB_CONTROL=1 start_krelo 80 25 3.5%
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    poll 10 is_stopped "$pid" || fail "the prompt's wait was not stopped"
    kill -CONT "$pid"
    poll 10 taken "$tty" || fail "a stop just before the prompt's wait left it in the shell's modes"
    answer_prompt
    expect_prompt_answered "stop before the prompt's wait"
    pass "a stop just before the prompt's wait: taken again on SIGCONT, one key ends it, 255"
}

run_case() { "$1"; }
run_cases 2 run_case stopped_and_continued stopped_before_prompt_wait
