# Signals: SIGTERM, SIGHUP and SIGQUIT restore the terminal and end krelo by the same
# signal; SIGTSTP gives the terminal back while stopped and SIGCONT takes it again and
# redraws; a resize changes nothing; redirected output keeps every entry.
source "$(dirname "$0")/lib.sh"

for signal in TERM HUP QUIT; do
    start_krelo 80 25
    pid=$(krelo_pid)
    wait_for_text "#  1 =" 10
    kill -s "$signal" "$pid"
    expect_ended_by "$signal" "SIG$signal"
done

# Redirected output holds every entry printed before the signal.
open_idle_input
# setsid: no controlling terminal, so that the terminal of whoever runs the tests stays alone.
setsid -w "${RUN_KRELO[@]}" <&3 >"$WORK/out" &
pid=$!
for _ in $(seq 1 300); do
    grep -q '#  2 =' "$WORK/out" && break
    sleep 0.05
done
kill -TERM "$pid"
got=0
wait "$pid" || got=$?
[ "$got" = 143 ] || fail "SIGTERM with output in a file: status $got"
tr -d '\r' <"$WORK/out" | grep -qE '#  2 =  %?[0-9,]+' || fail "entries lost: $(tail -c 100 "$WORK/out")"
pass "SIGTERM with output in a file: entries kept"

# Stop from outside: the terminal is sane while stopped; after SIGCONT the run goes on
# and ends with a correct report, the screen drawn again over what was written meanwhile.
JOB_CONTROL=1 start_krelo 80 25 3
pid=$(krelo_pid)
wait_for_text "#  1 =" 10
stop_krelo "$pid" || fail "SIGTSTP did not stop krelo"
tty=$(tm display -p -t "$PANE" '#{pane_tty}')
[ "$(stty -g <"$tty")" = "$(cat "$WORK/before")" ] || fail "terminal modes not restored while stopped"
state=$(cursor_state)
[ "${state%% *}" = 1 ] || fail "cursor hidden while stopped: $state"
[ "${state##* }" = "0,24" ] || fail "scrolling region kept while stopped: $state"
printf '\033[2J\033[Hscribbled over while stopped' >"$tty"
kill -CONT "$pid"
wait_for_end 20
[ "$(status)" = 0 ] || fail "after SIGCONT: status $(status)"
expect_screen 80 25 --tail 3
expect_terminal_restored_as_model 25
pass "SIGTSTP and SIGCONT: sane while stopped, redrawn, correct report"

# A window grown during the run and put back after its end: the layout of the start.
start_krelo 80 25 3
wait_for_text "#  1 =" 10
tm resize-window -t "$PANE" -x 100 -y 30
wait_for_end 20
[ "$(status)" = 0 ] || fail "resize: status $(status)"
tm resize-window -t "$PANE" -x 80 -y 25
expect_screen 80 25 --tail 3
pass "resize during the run: the layout of the start, status 0"

# A stop and continue during the fatal report's prompt: the wait goes on, without echo,
# and one key still ends it with 255.
JOB_CONTROL=1 start_krelo 80 25 3.5%
pid=$(krelo_pid)
wait_for_text "Hit any key to return to system" 10
stop_krelo "$pid" || true
kill -CONT "$pid"
sleep 0.5
tty=$(tm display -p -t "$PANE" '#{pane_tty}')
stty -g <"$tty" | grep -q "$(cat "$WORK/before")" && fail "prompt after a stop: terminal modes not taken again"
answer_prompt
expect_prompt_answered "prompt after a stop"
pass "SIGTSTP and SIGCONT at the prompt: the wait goes on without echo, 255"

# The terminal going away (its window closed) during a run or at the fatal report's
# prompt: krelo ends, no hang.
for case in ":#  1 =" "3.5%:Hit any key"; do
    if [ -n "${case%%:*}" ]; then start_krelo 80 25 "${case%%:*}"; else start_krelo 80 25; fi
    pid=$(krelo_pid)
    wait_for_text "${case#*:}" 10
    tm kill-server
    poll 3 is_gone "$pid" || fail "krelo ${case%%:*} still runs 3 s after its terminal went away"
    pass "terminal gone (${case#*:}): krelo ends"
done
