# Stops from outside while krelo runs as a job of an interactive shell: SIGTSTP, SIGTTIN
# and SIGTTOU alike give the terminal back while stopped; `fg` has it raw again at once,
# wherever in a second the stop came; a key typed just before the stop still halts the
# run, and the shell never sees it. In an orphaned group, where the kernel drops these
# stops, the run goes on. The cases run at once.
source "$(dirname "$0")/lib.sh"
skip_unless bash stty

is_running() { ! is_stopped "$1"; }
given_back() { [ "$(cursor_state | cut -d" " -f1,4)" = "1 0,24" ]; }
raw_again() { [ "$(stty -F "$tty" -g)" = "$running" ]; }
margins_off() { [ "$(tm display -p -t "$PANE" '#{wrap_flag}')" = 0 ]; }
shell_line_shown() { tm capture-pane -p -t "$PANE" | grep -qF -- "$1"; }
entries_shown() {
    capture
    $SCREEN_PY counts "$WORK/capture" | wc -l
}

before() { echo "stty -g > $WORK/before"; }
after() {
    echo "echo \$? > $WORK/status.tmp; stty -g > $WORK/after; mv $WORK/status.tmp $WORK/status; exec sleep 100000"
}

# On the real clock a second's text turns at half past the second. Sleeps until just
# after the next turn, so that a run continued then has a whole measured second ahead
# before it next writes.
write_to_turn() {
    cat >"$WORK/to_turn.py" <<'PY'
import time
time.sleep((0.55 - time.time()) % 1.0)
PY
}

# stop_case SIGNAL early|late key|- CLOCK: SIGNAL sent in the second after entry 1
# shows, early (in the unmeasured second) or late (in the measured one), with or without
# a key typed just before. CLOCK "real": krelo on the real clock, continued just after a
# second's turn, so that it measures for most of a second before its next write, and the
# terminal must be raw again before that write redraws the screen: the continue handler's
# work, not the next write point's. CLOCK K: on a clock K times as fast.
stop_case() {
    local sig=$1 when=$2 key=$3 clock=$4 command=$KRELO_COMMAND scale=1
    local what="SIG$sig $when${key/#key/ with a key}"
    what=${what%-}
    if [ "$clock" != real ]; then
        scale=$clock
        command="$(scale_clock_prefix "$scale")$KRELO_COMMAND"
    fi
    interactive_shell 80 25
    type_line "$(before); ${command}3"
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_text "#  1 =" 20
    local seen sent
    seen=$(now_ns)
    running=$(stty -F "$tty" -g)
    # Late: 1.1 seconds of the run's clock after entry 1 showed, in the measured second.
    [ "$when" = late ] && sleep "$(awk -v k="$scale" 'BEGIN { print 1.1 / k }')"
    [ "$key" = key ] && tm send-keys -t "$PANE" x
    sent=$(now_ns)
    kill -"$sig" "$pid"
    poll 10 is_stopped "$pid" || fail "$what: krelo did not stop"
    poll 10 given_back || fail "$what: stopped, but cursor/region '$(cursor_state)'"
    # Where the stop fell, from the clock and the screen: after entry 1, before entry 2,
    # and in the second it was meant for.
    [ "$(entries_shown)" = 1 ] || fail "$what: the stop came after entry 2"
    local into
    into=$(awk -v a="$seen" -v b="$sent" -v k="$scale" 'BEGIN { printf "%.2f", (b - a) * k / 1e9 }')
    if [ "$when" = late ]; then
        awk -v s="$into" 'BEGIN { exit !(s >= 1) }' || fail "$what: the stop came ${into} s after entry 1"
    else
        # Early cases run on the real clock: no second turned between entry 1 and the stop.
        [ $(((seen - 500000000) / 1000000000)) = $(((sent - 500000000) / 1000000000)) ] ||
            fail "$what: a second turned between entry 1 and the stop"
    fi
    echo "$what: stopped ${into} s of the run's clock after entry 1 showed"
    tm capture-pane -p -t "$PANE" | grep -q '^\$ .*x' && fail "$what: the shell got the key"
    if [ "$clock" = real ]; then
        write_to_turn
        type_line "python3 $WORK/to_turn.py; fg; $(after)"
    else
        type_line "fg; $(after)"
    fi
    poll 10 is_running "$pid" || fail "$what: fg did not continue krelo"
    poll 10 raw_again ||
        fail "$what: after fg the terminal stays in the shell's modes: $(stty -F "$tty" -a | tr '\n' ' ')"
    if [ "$clock" = real ]; then
        shell_line_shown "; fg; echo" ||
            fail "$what: the terminal was raw again only once krelo redrew the screen, not at fg"
    fi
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

# Continued in the background (bg), krelo leaves the terminal to the shell until fg. On a
# clock four times as fast, the second in the background spans a write point or two.
continued_in_background() {
    interactive_shell 80 25
    type_line "$(before); $(scale_clock_prefix 4)${KRELO_COMMAND}10"
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_text "#  1 =" 20
    kill -TSTP "$pid"
    poll 10 is_stopped "$pid" || fail "bg: krelo did not stop"
    poll 10 given_back || fail "bg: stopped, but cursor/region '$(cursor_state)'"
    shell_modes=$(stty -F "$tty" -g)
    type_line "bg"
    poll 10 is_running "$pid" || fail "bg did not continue krelo"
    sleep 1
    [ "$(stty -F "$tty" -g)" = "$shell_modes" ] || fail "bg: krelo took the terminal's modes in the background"
    given_back || fail "bg: krelo drew in the background: cursor/region '$(cursor_state)'"
    [ ! -e "$WORK/status" ] && is_running "$pid" || fail "bg: the run did not last"
    type_line "fg; $(after)"
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "bg, then fg: status $(status)"
    expect_screen 80 25 --tail 10
    expect_terminal_restored_as_model 25
    pass "bg: the terminal left to the shell; fg: taken again, report and terminal as the model's"
}

# An orphaned group: the kernel drops SIGTTIN and SIGTTOU, and the run goes on to its end.
# At the real clock's pace, so that a loaded machine still finds the run going.
orphaned_group() {
    CLOCK_SCALE=1 start_krelo 80 25 3
    pid=$(krelo_pid)
    wait_for_text "#  1 =" 20
    kill -TTIN "$pid"
    kill -TTOU "$pid"
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "orphaned SIGTTIN/SIGTTOU: status $(status)"
    expect_screen 80 25 --tail 3
    expect_terminal_restored_as_model 25
    pass "orphaned group: SIGTTIN and SIGTTOU dropped, the run goes on to its end"
}

# A stop case is timed to a second: a loaded machine may put it off (lib.sh's attempts).
run_case() {
    local words
    read -r -a words <<<"$1"
    if [ "${words[0]}" = stop_case ]; then attempts 3 "${words[@]}"; else "${words[@]}"; fi
}
run_cases 4 run_case "stop_case TSTP early key real" "stop_case TTIN early - real" \
    "stop_case TTOU early key real" "stop_case TSTP late - 1" "stop_case TTOU late - 1" \
    continued_in_background orphaned_group
