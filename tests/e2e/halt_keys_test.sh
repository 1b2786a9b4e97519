# Any key halts the run after the current second's entry, status 0: letters, Enter,
# Esc, arrow and function keys, Ctrl-C, Ctrl-\ and Ctrl-Z, and SIGINT from outside.
source "$(dirname "$0")/lib.sh"

halt_with() {
    local how=$1
    CLOCK_SCALE=4 CLOCK_HOLD=0.5 start_krelo 80 25
    local pid
    pid=$(krelo_pid)
    wait_for_hold
    if [ "$how" = SIGINT ]; then
        kill -INT "$pid"
    else
        tm send-keys -t "$PANE" "$how"
    fi
    release_hold
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "$how: status $(status)"
    capture
    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
    [ "${#counts[@]}" = 1 ] || fail "$how: ${#counts[@]} entries, want 1"
    expect_screen 80 25 --key-at 1
    expect_terminal_restored_as_model 25
    pass "halt by $how"
}

# Each key comes while the run's time is held in the first measured second; the keys at
# once, each in a pane of its own.
run_cases 5 halt_with x Enter Escape C-c 'C-\' C-z C-s Right F1 SIGINT
