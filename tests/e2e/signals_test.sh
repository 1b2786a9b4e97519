# Signals: SIGTERM, SIGHUP and SIGQUIT restore the terminal and end krelo by the same
# signal; SIGTSTP gives the terminal back while stopped and SIGCONT takes it again and
# redraws; a resize changes nothing; redirected output keeps every entry.
source "$(dirname "$0")/lib.sh"

# The runs meet their signals, stops and resizes on a clock ten or four times as fast,
# its time held at a point after an entry until the test has acted (lib.sh's CLOCK_HOLD):
# no real second waited for, and none raced.
ended_by() {
    CLOCK_SCALE=10 CLOCK_HOLD=1.5 start_krelo 80 25
    pid=$(krelo_pid)
    wait_for_hold
    kill -s "$1" "$pid"
    expect_ended_by "$1" "SIG$1"
}
run_cases 3 ended_by TERM HUP QUIT

# Redirected output holds every entry printed before the signal.
open_idle_input
# setsid: no controlling terminal, so that the terminal of whoever runs the tests stays alone.
CLOCK_SCALE=10 CLOCK_HOLD=3.5 clock_words
setsid -w "${CLOCK_WORDS[@]}" "${RUN_KRELO[@]}" <&3 >"$WORK/out" &
pid=$!
wait_for_hold
kill -TERM "$pid"
got=0
wait "$pid" || got=$?
[ "$got" = 143 ] || fail "SIGTERM with output in a file: status $got"
tr -d '\r' <"$WORK/out" | grep -qE '#  2 = +%?[0-9,]+' || fail "entries lost: $(tail -c 100 "$WORK/out")"
pass "SIGTERM with output in a file: entries kept"

# The cases below are independent: they run at once (run_cases), each a function.
# Stop from outside: the terminal is sane while stopped; after SIGCONT the run goes on
# and ends with a correct report, the screen drawn again over what was written meanwhile.
stop_and_continue() {
    JOB_CONTROL=1 CLOCK_SCALE=4 CLOCK_HOLD=1.5 start_krelo 80 25 12
    pid=$(krelo_pid)
    wait_for_hold
    stop_krelo "$pid" || fail "SIGTSTP did not stop krelo"
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    [ "$(stty -g <"$tty")" = "$(cat "$WORK/before")" ] || fail "terminal modes not restored while stopped"
    state=$(cursor_state)
    [ "${state%% *}" = 1 ] || fail "cursor hidden while stopped: $state"
    [ "${state##* }" = "0,24" ] || fail "scrolling region kept while stopped: $state"
    printf '\033[2J\033[Hscribbled over while stopped' >"$tty"
    kill -CONT "$pid"
    release_hold
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "after SIGCONT: status $(status)"
    expect_screen 80 25 --tail 12
    expect_terminal_restored_as_model 25
    pass "SIGTSTP and SIGCONT: sane while stopped, redrawn, correct report"
}

# A window grown during the run and put back after its end: the layout of the start.
resize_during_run() {
    CLOCK_SCALE=4 CLOCK_HOLD=1.5 start_krelo 80 25 12
    wait_for_hold
    tm resize-window -t "$PANE" -x 100 -y 30
    release_hold
    wait_for_end 20
    [ "$(status)" = 0 ] || fail "resize: status $(status)"
    tm resize-window -t "$PANE" -x 80 -y 25
    expect_screen 80 25 --tail 12
    pass "resize during the run: the layout of the start, status 0"
}

# A stop and continue during the fatal report's prompt: the wait goes on, without echo,
# and one key still ends it with 255.
stop_at_prompt() {
    JOB_CONTROL=1 start_krelo 80 25 3.5%
    pid=$(krelo_pid)
    wait_for_text "Hit any key to return to system" 10
    stop_krelo "$pid" || true
    kill -CONT "$pid"
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    modes_taken() { ! stty -g <"$tty" | grep -q "$(cat "$WORK/before")"; }
    poll 5 modes_taken || fail "prompt after a stop: terminal modes not taken again"
    answer_prompt
    expect_prompt_answered "prompt after a stop"
    pass "SIGTSTP and SIGCONT at the prompt: the wait goes on without echo, 255"
}

# The terminal going away (its window closed) during a run or at the fatal report's
# prompt: krelo ends, no hang.
terminal_gone() {
    local case=$1
    if [ -n "${case%%:*}" ]; then start_krelo 80 25 "${case%%:*}"; else CLOCK_SCALE=10 start_krelo 80 25; fi
    pid=$(krelo_pid)
    wait_for_text "${case#*:}" 10
    tm kill-server
    poll 3 is_gone "$pid" || fail "krelo ${case%%:*} still runs 3 s after its terminal went away"
    pass "terminal gone (${case#*:}): krelo ends"
}
gone_during_run() { terminal_gone ":#  1 ="; }
gone_at_prompt() { terminal_gone "3.5%:Hit any key"; }

run_case() { "$1"; }
run_cases 5 run_case stop_and_continue resize_during_run stop_at_prompt gone_during_run gone_at_prompt
