# Any key halts the run after the current second's entry, status 0: letters, Enter,
# Esc, arrow and function keys, Ctrl-C, Ctrl-\ and Ctrl-Z, and SIGINT from outside.
source "$(dirname "$0")/lib.sh"

halt_with() {
    local how=$1
    start_krelo 80 25
    local pid
    pid=$(krelo_pid)
    wait_for_text "pressing any key" 10
    if [ "$how" = SIGINT ]; then
        kill -INT "$pid"
    else
        tm send-keys -t "$PANE" "$how"
    fi
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "$how: status $(status)"
    capture
    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
    # The key comes in the first second; a loaded machine may deliver it a little later.
    local entries=${#counts[@]}
    [ "$entries" -ge 1 ] && [ "$entries" -le 3 ] || fail "$how: $entries entries, want 1"
    expect_screen 80 25 --key-at "$entries"
    expect_terminal_restored_as_model 25
    pass "halt by $how"
}

# On the real clock, where a key's late delivery has two seconds an entry of margin; the
# keys at once, each in a pane of its own.
run_cases 5 halt_with x Enter Escape C-c 'C-\' C-z C-s Right F1 SIGINT
