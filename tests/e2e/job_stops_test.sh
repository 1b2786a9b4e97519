# Stops from outside while krelo runs as a job of an interactive shell: SIGTSTP, SIGTTIN
# and SIGTTOU alike give the terminal back while stopped; `fg` has it raw again at once,
# wherever in a second the stop came; a key typed just before the stop still halts the
# run, and the shell never sees it. In an orphaned group, where the kernel drops these
# stops, the run goes on.
source "$(dirname "$0")/lib.sh"
skip_unless bash stty

shell() {
    tm kill-server >/dev/null 2>&1 || true
    RUNS=$((RUNS + 1))
    SOCKET=$SOCKET_BASE-$RUNS
    rm -f "$WORK"/before "$WORK"/after "$WORK"/status
    tm new-session -d -x 80 -y 25 -s "$PANE" \
        "env -i PATH=$PATH TERM=screen LANG=$LANG LC_ALL=$LC_ALL PS1='$ ' bash --norc --noprofile -i"
}
type_line() { tm send-keys -t "$PANE" -l "$1" && tm send-keys -t "$PANE" Enter; }
krelo_in_pane() {
    local pid tries=0
    until pid=$(pgrep -s "$(tm display -p -t "$PANE" '#{pane_pid}')" -x krelo); do
        sleep 0.05
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || fail "krelo did not start"
    done
    echo "$pid"
}
is_running() { ! is_stopped "$1"; }
given_back() { [ "$(cursor_state | cut -d" " -f1,4)" = "1 0,24" ]; }

before="stty -g > $WORK/before"
after="echo \$? > $WORK/status.tmp; stty -g > $WORK/after; mv $WORK/status.tmp $WORK/status; exec sleep 100000"

# signal, when in the second after an entry shows (early: in the unmeasured second, late:
# in the measured one), whether a key is typed just before the stop.
for case in "TSTP early key" "TSTP late -" "TTIN early -" "TTOU late -" "TTOU early key"; do
    read -r sig when key <<<"$case"
    what="SIG$sig $when${key/#key/ with a key}"; what=${what% -}
    shell
    type_line "$before; $(printf '%q ' "${RUN_KRELO[@]}")3"
    pid=$(krelo_in_pane)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_text "#  1 =" 20
    running=$(stty -F "$tty" -g)
    [ "$when" = late ] && sleep 1.2
    [ "$key" = key ] && tm send-keys -t "$PANE" x
    kill -"$sig" "$pid"
    poll 10 is_stopped "$pid" || fail "$what: krelo did not stop"
    poll 10 given_back || fail "$what: stopped, but cursor/region '$(cursor_state)'"
    tm capture-pane -p -t "$PANE" | grep -q '^\$ .*x' && fail "$what: the shell got the key"
    type_line "fg; $after"
    poll 10 is_running "$pid" || fail "$what: fg did not continue krelo"
    sleep 0.3
    [ "$(stty -F "$tty" -g)" = "$running" ] ||
        fail "$what: 0.3 s after fg the terminal is in the shell's modes: $(stty -F "$tty" -a | tr '\n' ' ')"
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
done

# Continued in the background (bg), krelo leaves the terminal to the shell until fg.
shell
type_line "$before; $(printf '%q ' "${RUN_KRELO[@]}")5"
pid=$(krelo_in_pane)
tty=$(tm display -p -t "$PANE" '#{pane_tty}')
wait_for_text "#  1 =" 20
running=$(stty -F "$tty" -g)
kill -TSTP "$pid"
poll 10 is_stopped "$pid" || fail "bg: krelo did not stop"
poll 10 given_back || fail "bg: stopped, but cursor/region '$(cursor_state)'"
shell_modes=$(stty -F "$tty" -g)
type_line "bg"
poll 10 is_running "$pid" || fail "bg did not continue krelo"
sleep 1
[ "$(stty -F "$tty" -g)" = "$shell_modes" ] || fail "bg: krelo took the terminal's modes in the background"
given_back || fail "bg: krelo drew in the background: cursor/region '$(cursor_state)'"
type_line "fg; $after"
wait_for_end 30
[ "$(status)" = 0 ] || fail "bg, then fg: status $(status)"
expect_screen 80 25 --tail 5
expect_terminal_restored_as_model 25
pass "bg: the terminal left to the shell; fg: taken again, report and terminal as the model's"

# An orphaned group: the kernel drops SIGTTIN and SIGTTOU, and the run goes on to its end.
start_krelo 80 25 3
pid=$(krelo_pid)
wait_for_text "#  1 =" 20
kill -TTIN "$pid"
kill -TTOU "$pid"
wait_for_end 30
[ "$(status)" = 0 ] || fail "orphaned SIGTTIN/SIGTTOU: status $(status)"
expect_screen 80 25 --tail 3
expect_terminal_restored_as_model 25
pass "orphaned group: SIGTTIN and SIGTTOU dropped, the run goes on to its end"
