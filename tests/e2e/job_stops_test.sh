# Stops from outside while krelo runs as a job of an interactive shell: SIGTSTP, SIGTTIN
# and SIGTTOU alike give the terminal back while stopped; `fg` has it raw again at once,
# in the measured second as in the unmeasured one; a key typed just before the stop
# still halts the run, and the shell never sees it. In an orphaned group, where the kernel drops these
# stops, the run goes on. The cases run at once.
source "$(dirname "$0")/lib.sh"
skip_unless bash stty

is_running() { ! is_stopped "$1"; }
given_back() { [ "$(cursor_state | cut -d" " -f1,4)" = "1 0,24" ]; }
raw_again() { [ "$(stty -F "$tty" -g)" = "$running" ]; }
margins_off() { [ "$(tm display -p -t "$PANE" '#{wrap_flag}')" = 0 ]; }
entries_shown() {
    capture
    $SCREEN_PY counts "$WORK/capture" | wc -l
}

before() { echo "stty -g > $WORK/before"; }
after() {
    echo "echo \$? > $WORK/status.tmp; stty -g > $WORK/after; mv $WORK/status.tmp $WORK/status; exec sleep 100000"
}

# stop_case SIGNAL early|late key|-: SIGNAL sent while the run's time is held after entry
# 1 shows, early (in the unmeasured second that follows) or late (in the measured second
# 2), with or without a key typed just before. The time stays held through the stop and
# `fg`, so krelo reaches no point where it writes or reads the keyboard: the terminal must
# be raw again by the continue handler's work alone, not the next write point's.
stop_case() {
    local sig=$1 when=$2 key=$3 hold=1.5
    local what="SIG$sig $when${key/#key/ with a key}"
    what=${what%-}
    [ "$when" = late ] && hold=2.5
    interactive_shell 80 25
    type_line "$(before); $(CLOCK_HOLD=$hold scale_clock_prefix 4)${KRELO_COMMAND}3"
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_hold
    running=$(stty -F "$tty" -g)
    [ "$(entries_shown)" = 1 ] || fail "$what: held with $(entries_shown) entries shown, want 1"
    [ "$key" = key ] && tm send-keys -t "$PANE" x
    kill -"$sig" "$pid"
    poll 10 is_stopped "$pid" || fail "$what: krelo did not stop"
    poll 10 given_back || fail "$what: stopped, but cursor/region '$(cursor_state)'"
    tm capture-pane -p -t "$PANE" | grep -q '^\$ .*x' && fail "$what: the shell got the key"
    type_line "fg; $(after)"
    poll 10 is_running "$pid" || fail "$what: fg did not continue krelo"
    poll 10 raw_again ||
        fail "$what: after fg the terminal stays in the shell's modes: $(stty -F "$tty" -a | tr '\n' ' ')"
    [ -e "$WORK/held" ] || fail "$what: the time ran on before the test let it"
    release_hold
    # The stop gave the margins back with the rest; the redraw turns them off again, so
    # that nothing wraps at a narrower edge. A halted run ends too soon to look.
    if [ "$key" != key ]; then
        poll 10 margins_off || fail "$what: automatic margins still on after fg"
    fi
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "$what: status $(status)"
    capture
    entries=$($SCREEN_PY counts "$WORK/capture" | wc -l)
    if [ "$key" = key ]; then
        [ "$entries" = 2 ] || fail "$what: $entries entries, want the halt after 2"
        expect_screen 80 25 --tail 3 --key-at 2
    else
        expect_screen 80 25 --tail 3
    fi
    expect_terminal_restored_as_model 25
    pass "$what: given back while stopped, raw again at fg, report and terminal as the model's"
}

# Continued in the background (bg), krelo leaves the terminal to the shell until fg. The
# run's time is held after entry 1 for the stop and the bg, then after entry 3: two write
# points passed in the background.
continued_in_background() {
    interactive_shell 80 25
    type_line "$(before); $(CLOCK_HOLD=1.5,5.5 scale_clock_prefix 4)${KRELO_COMMAND}10"
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_hold
    kill -TSTP "$pid"
    poll 10 is_stopped "$pid" || fail "bg: krelo did not stop"
    poll 10 given_back || fail "bg: stopped, but cursor/region '$(cursor_state)'"
    shell_modes=$(stty -F "$tty" -g)
    type_line "bg"
    poll 10 is_running "$pid" || fail "bg did not continue krelo"
    release_hold
    wait_for_hold
    [ "$(stty -F "$tty" -g)" = "$shell_modes" ] || fail "bg: krelo took the terminal's modes in the background"
    given_back || fail "bg: krelo drew in the background: cursor/region '$(cursor_state)'"
    [ ! -e "$WORK/status" ] && is_running "$pid" || fail "bg: the run did not last"
    type_line "fg; $(after)"
    release_hold
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "bg, then fg: status $(status)"
    expect_screen 80 25 --tail 10
    expect_terminal_restored_as_model 25
    pass "bg: the terminal left to the shell; fg: taken again, report and terminal as the model's"
}

# An orphaned group: the kernel drops SIGTTIN and SIGTTOU, and the run goes on to its end.
# Both are sent while the run's time is held after entry 1, and handled before it runs on.
no_signal_pending() {
    awk '/^(SigPnd|ShdPnd):/ && $2 !~ /^0+$/ { pending = 1 } END { exit pending }' "/proc/$1/status"
}
orphaned_group() {
    CLOCK_SCALE=4 CLOCK_HOLD=1.5 start_krelo 80 25 3
    pid=$(krelo_pid)
    wait_for_hold
    kill -TTIN "$pid"
    kill -TTOU "$pid"
    poll 10 no_signal_pending "$pid" || fail "orphaned SIGTTIN/SIGTTOU: still pending"
    is_stopped "$pid" && fail "orphaned SIGTTIN/SIGTTOU: krelo stopped"
    release_hold
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "orphaned SIGTTIN/SIGTTOU: status $(status)"
    expect_screen 80 25 --tail 3
    expect_terminal_restored_as_model 25
    pass "orphaned group: SIGTTIN and SIGTTOU dropped, the run goes on to its end"
}

run_case() {
    local words
    read -r -a words <<<"$1"
    "${words[@]}"
}
run_cases 4 run_case "stop_case TSTP early key" "stop_case TTIN early -" \
    "stop_case TTOU early key" "stop_case TSTP late -" "stop_case TTOU late -" \
    continued_in_background orphaned_group
