# A stop that krelo cannot see coming (SIGSTOP), or one that lands just before the fatal
# report's prompt blocks: after SIGCONT krelo takes the terminal again, redraws, and a key
# typed then is a key, not echoed text. The two cases run at once.
source "$(dirname "$0")/lib.sh"

SHIM=$BUILD_DIR/tests/libkrelo_signal_shim.so
needs_preload

# taken TTY: the terminal's modes are no longer the shell's.
taken() { [ "$(stty -g <"$1")" != "$(cat "$WORK/before")" ]; }

# SIGSTOP, then what a shell does for a stopped job: its own modes back and its own text
# on the screen; then SIGCONT as `fg` sends it. The run's time is held after entry 1
# until the key is typed: the terminal is taken again by the continue, and the key
# halts the run after entry 2.
stopped_and_continued() {
    JOB_CONTROL=1 CLOCK_SCALE=4 CLOCK_HOLD=1.5 start_krelo 80 25 20
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_hold
    kill -STOP "$pid"
    poll 10 is_stopped "$pid" || fail "SIGSTOP did not stop krelo"
    stty "$(cat "$WORK/before")" <"$tty"
    printf '\033[2J\033[Hscribbled over while stopped' >"$tty"
    kill -CONT "$pid"
    poll 10 taken "$tty" || fail "after SIGSTOP and SIGCONT the terminal was not taken again"
    tm send-keys -t "$PANE" x
    release_hold
    expect_halted_by_key 20 "after SIGSTOP and SIGCONT"
    [ "$HALTED_AT" = 2 ] || fail "after SIGSTOP and SIGCONT: halted after entry $HALTED_AT, want 2"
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

# Stops that come quickly one after another, then one SIGCONT as `fg` sends it: krelo
# runs on and ends as a run that was never stopped. KRELO_SHIM_STOP_AGAIN makes the
# stops after the first land while its handler gives the terminal back, where a second
# one is held; "outside" sends three from here, wherever they land. The shim holds the
# real time of day after entry 1 (the shim and the test clock are not preloaded
# together) until the stops and the continue are sent.
stops_then_one_continue() {
    local again=$1
    rm -f "$WORK/held"
    printf '#!/bin/sh\nexport LD_PRELOAD=%q KRELO_CLOCK_HOLD=1.5 KRELO_CLOCK_HOLD_FILE=%q\n' \
        "$SHIM" "$WORK/held" >"$WORK/stopping"
    [ "$again" = outside ] || printf 'export KRELO_SHIM_STOP_AGAIN=%q\n' "$again" >>"$WORK/stopping"
    printf 'export ASAN_OPTIONS=%q\n' "${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        >>"$WORK/stopping"
    printf 'exec %s "$@"\n' "$KRELO_COMMAND" >>"$WORK/stopping"
    chmod +x "$WORK/stopping"
    KRELO=$WORK/stopping JOB_CONTROL=1 start_krelo 80 25 4
    pid=$(krelo_pid)
    wait_for_hold
    if [ "$again" = outside ]; then
        kill -TSTP "$pid"
        kill -TSTP "$pid"
        kill -TSTP "$pid"
    else
        kill -TSTP "$pid"
    fi
    poll 10 is_stopped "$pid" || fail "$again: krelo did not stop"
    kill -CONT "$pid"
    release_hold
    # Stopped again, a run never ends; running, it ends within the run's 4 s.
    if ! poll 20 is_gone "$pid"; then
        fail "$again: after the stops and one SIGCONT krelo is '$(ps -o stat= -p "$pid")', not running to its end"
    fi
    wait_for_end 10
    [ "$(status)" = 0 ] || fail "$again: status $(status)"
    expect_screen 80 25 --tail 4
    expect_terminal_restored_as_model 25
    pass "stops ($again after the first), one SIGCONT: runs on to the model's report"
}

run_case() {
    case $1 in
    stops:*) stops_then_one_continue "${1#stops:}" ;;
    *) "$1" ;;
    esac
}
run_cases 5 run_case stopped_and_continued stopped_before_prompt_wait stops:TSTP \
    stops:TTIN,TTOU,TSTP stops:outside
