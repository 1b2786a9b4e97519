# krelo under an interactive shell's job control: a background job neither takes nor
# reads its terminal (with its report in a file it runs to its end; with the report on
# the terminal it waits, stopped, for `fg`), and with standard input redirected the
# terminal's Ctrl-C still interrupts the pipeline, halting krelo as a key would. The
# cases run at once. Where only the layout counts, krelo runs on the stepping clock;
# where Ctrl-C or a key must meet a run, on the scaled one, its time held at a point
# (lib.sh's CLOCK_HOLD) until the test has acted.
source "$(dirname "$0")/lib.sh"
skip_unless bash

STEPPED="$(step_clock_prefix 100000)$KRELO_COMMAND"
SCALED="$(scale_clock_prefix 2)$KRELO_COMMAND"
# held_at S: the command that runs krelo on that clock, held S seconds after its first turn.
held_at() { echo "$(CLOCK_HOLD=$1 scale_clock_prefix 2)$KRELO_COMMAND"; }

# The commands around a job: modes before and after, the status (all of a pipeline's),
# then nothing more on the screen.
before() { echo "stty -g > $WORK/before"; }
after() {
    echo "echo \"\${PIPESTATUS[*]}\" > $WORK/status.tmp; stty -g > $WORK/after; mv $WORK/status.tmp $WORK/status; exec sleep 100000"
}
# The shell's modes now, for a case whose job leaves the line before it ends.
modes_after() {
    type_line "stty -g > $WORK/after.tmp; mv $WORK/after.tmp $WORK/after"
    wait_for "$WORK/after" 5
}

# A background job with its report in a file: never stopped, the terminal untouched.
report_in_file() {
    interactive_shell 80 25
    type_line "$(before); $STEPPED 3 > $WORK/report & wait \$!; $(after)"
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "krelo 3 > file &: status $(status) (150 is a stop for tty output)"
    cmp -s "$WORK/before" "$WORK/after" || fail "krelo 3 > file &: stty -g changed"
    tm capture-pane -p -t "$PANE" | grep -q Stopped && fail "krelo 3 > file &: the job was stopped"
    tm capture-pane -p -e -t "$PANE" | grep -q '44m' && fail "krelo 3 > file &: the screen was taken"
    mapfile -t counts < <(tr -d '\r' <"$WORK/report" | grep -oE '= +%?[0-9,]+' | sed 's/= *%\{0,1\}//; s/,//g')
    "$EXPECTED_SCREEN" --stream --tail 3 "${counts[@]}" 2>/dev/null | cmp - "$WORK/report" ||
        fail "krelo 3 > file &: the report differs from the model's"
    pass "krelo 3 > file &: runs to its end in the background, report complete, terminal untouched"
}

# A background job with its report on the terminal: stopped until brought to the
# foreground, then a normal run.
report_on_terminal() {
    interactive_shell 80 25
    type_line "$(before); $STEPPED 3 &"
    pid=$(krelo_pid)
    poll 15 is_stopped "$pid" || fail "krelo 3 &: not stopped in the background"
    tm capture-pane -p -e -t "$PANE" | grep -q '44m' && fail "krelo 3 &: the screen was taken in the background"
    type_line "fg; $(after)"
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "krelo 3 & then fg: status $(status)"
    expect_screen 80 25 --tail 3
    expect_terminal_restored_as_model 25
    pass "krelo 3 &: waits stopped for fg, then runs normally"
}

# A background job with its report in a file and the terminal as its standard input,
# brought to the foreground: from then on it takes the keyboard as a foreground run
# does, so a letter halts it, unechoed. The shell's fg continues no running job: the
# keyboard is taken in the wait for a fresh second that follows, before the next entry.
# The run's time is held after entry 1 for the fg, then inside the measured second 2,
# before its key poll, for the key.
# krelo's modes, not the shell's line editing (which keeps ISIG): signal keys off.
raw_now() { stty -a <"$1" | grep -q -- '-isig'; }
in_foreground() { [ "$(ps -o tpgid= -p "$1")" = "$(ps -o pgid= -p "$1")" ]; }
keys_after_fg() {
    interactive_shell 80 25
    type_line "$(before); $(held_at 1.5,2.5) 20 > $WORK/report &"
    pid=$(krelo_pid)
    tty=$(tm display -p -t "$PANE" '#{pane_tty}')
    wait_for_hold
    type_line "fg; $(after)"
    poll 10 in_foreground "$pid" || fail "krelo 20 > file & then fg: not in the foreground"
    release_hold
    wait_for_hold
    raw_now "$tty" || fail "krelo 20 > file & then fg: the terminal's modes not taken in the wait after entry 1"
    tm send-keys -t "$PANE" x
    release_hold
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "krelo 20 > file & then fg, x: status $(status)"
    # An echo lands at the start of the row below the job's line, the next prompt after it;
    # a row of a long command line wrapped at the width may start with an x of a path.
    tm capture-pane -p -t "$PANE" | grep -qxE 'x(\$ .*)?' && fail "krelo 20 > file & then fg: the key was echoed"
    cmp -s "$WORK/before" "$WORK/after" || fail "krelo 20 > file & then fg: stty -g changed"
    mapfile -t counts < <(tr -d '\r' <"$WORK/report" | grep -oE '= +%?[0-9,]+' | sed 's/= *%\{0,1\}//; s/,//g')
    [ "${#counts[@]}" = 2 ] || fail "krelo 20 > file & then fg, x: ${#counts[@]} entries, want the halt after 2"
    "$EXPECTED_SCREEN" --stream --tail 20 --key-at "${#counts[@]}" "${counts[@]}" 2>/dev/null |
        cmp -s - "$WORK/report" || fail "krelo 20 > file & then fg, x: the report differs from the model's"
    pass "krelo 20 > file & then fg: the keyboard taken, a letter halts the run unechoed"
}

# A background job no shell can bring to the foreground (its group orphaned): it cannot
# wait for the foreground, so it runs to its end without the terminal. It starts once the
# subshell is gone and the shell has the terminal back: until then its group is the
# foreground one, whose terminal it may take.
orphaned_job() {
    interactive_shell 80 25
    orphaned='while [ $(ps -o tpgid= -p $$) -eq $(ps -o pgid= -p $$) ]; do sleep 0.05; done'
    type_line "$(before); ( sh -c '$orphaned; $SCALED 3; echo \$? > $WORK/status.tmp; mv $WORK/status.tmp $WORK/status' & )"
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "(krelo 3 &): status $(status)"
    modes_after
    tm capture-pane -p -e -t "$PANE" | grep -q '44m' && fail "(krelo 3 &): the screen was taken"
    cmp -s "$WORK/before" "$WORK/after" || fail "(krelo 3 &): stty -g changed"
    pass "(krelo 3 &): an orphaned background job runs to its end without the terminal"
}

# Standard input a pipe: Ctrl-C ends the whole pipeline at once; krelo halts with 0. An
# interactive shell drops the rest of a line whose job died of SIGINT, so krelo's status
# is written from inside the pipeline. Ctrl-C comes while the run's time is held after
# entry 1.
pipeline_gone() { ! pgrep -s "$(tm display -p -t "$PANE" '#{pane_pid}')" -x 'sleep|cat' >/dev/null; }
pipeline_interrupted() {
    interactive_shell 80 25
    type_line "$(before)"
    type_line "sleep 100 | { $(held_at 1.5) 10; echo \$? > $WORK/status; } | cat"
    wait_for_hold
    tm send-keys -t "$PANE" C-c
    poll 10 pipeline_gone || fail "sleep | krelo | cat, Ctrl-C: the pipeline still runs"
    release_hold
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "sleep | krelo | cat, Ctrl-C: krelo's status $(status), want 0"
    poll 2 pipeline_gone || fail "sleep | krelo | cat, Ctrl-C: the pipeline still runs"
    modes_after
    cmp -s "$WORK/before" "$WORK/after" || fail "sleep | krelo | cat, Ctrl-C: stty -g changed"
    pass "sleep 100 | krelo 10 | cat: Ctrl-C ends the pipeline, krelo's status 0"
}

# Standard input a pipe that stays open, the report on the terminal: Ctrl-C halts the
# run after the current entry with the halting line, status 0. Ctrl-C comes while the
# run's time is held in its first measured second.
open_pipe_interrupted() {
    interactive_shell 80 25
    rm -f "$WORK/input"
    mkfifo "$WORK/input"
    exec 4<>"$WORK/input"
    type_line "$(before); $(held_at 0.5) 10 < $WORK/input; $(after)"
    wait_for_hold
    tm send-keys -t "$PANE" C-c
    release_hold
    wait_for_end 30
    exec 4>&-
    [ "$(status)" = 0 ] || fail "krelo < pipe, Ctrl-C: status $(status), want 0"
    capture
    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
    [ "${#counts[@]}" = 1 ] || fail "krelo < pipe, Ctrl-C: ${#counts[@]} entries, want 1"
    expect_screen 80 25 --tail 10 --key-at 1
    expect_terminal_restored 11 1 25
    pass "krelo 10 < pipe: Ctrl-C halts after the entry with the halting line, status 0"
}

run_case() { "$1"; }
run_cases 6 run_case report_in_file report_on_terminal orphaned_job pipeline_interrupted \
    open_pipe_interrupted keys_after_fg
