# A terminal that goes away or fails without a SIGHUP reaching krelo (it is not krelo's
# controlling terminal, or the session's leader ignores the hang-up): the fatal report's
# prompt ends at once instead of spinning, a run goes on to its end without writing
# into the dead terminal, and a keyboard that cannot be read ends the wait as well.
source "$(dirname "$0")/lib.sh"

LOST="python3 $E2E_DIR/lost_terminal.py"

# expect_end SETUP ACTION TEXT SECONDS STATUS MAX_WRITES [ARG...]: after ACTION, krelo
# ends within SECONDS with STATUS, having made at most MAX_WRITES write calls.
expect_end() {
    local setup=$1 action=$2 text=$3 seconds=$4 want=$5 writes=$6
    shift 6
    local got
    clock_words
    got=$(LIMIT=$((seconds + 3)) $LOST "$setup" "$action" "$text" "${CLOCK_WORDS[@]}" "${RUN_KRELO[@]}" "$@")
    read -r _ status _ took _ cpu _ wrote <<<"$got"
    [ "$status" = "$want" ] || fail "$setup, $action, krelo $*: $got; want status $want"
    awk -v t="$took" -v s="$seconds" 'BEGIN { exit !(t <= s) }' || fail "$setup, $action, krelo $*: $got; want an end within ${seconds}s"
    [ "$wrote" -le "$writes" ] || fail "$setup, $action, krelo $*: $got; want at most $writes writes"
    echo "$got"
}

# The cases are independent: they run at once (run_cases).
# The prompt: the wait ends at once, with hardly any CPU time (a spin would use it all).
hung_up_at_prompt() {
    local setup=$1
    got=$(expect_end "$setup" hangup "Hit any key" 1 255 1 3.5%)
    cpu=$(echo "$got" | awk '{ print $6 }')
    awk -v c="$cpu" 'BEGIN { exit !(c <= 0.1) }' || fail "$setup: $cpu s of CPU at the prompt after the hang-up"
    pass "$setup terminal hung up at the prompt: ends at once, 255 ($got)"
}

# A run: it goes on to its end (two clock seconds per entry left, on a clock ten times
# as fast) with status 0, and after the first write that fails no more are tried.
hung_up_during_run() {
    local setup=$1
    got=$(CLOCK_SCALE=10 expect_end "$setup" hangup "#  1 =" 6 0 1 3)
    pass "$setup terminal hung up during a run: runs to its end, one failed write ($got)"
}

# Standard input a terminal opened for writing only: no key can come, so the prompt does
# not wait at all.
write_only_keyboard() {
    got=$(expect_end write-only none "Hit any key" 1 255 2 3.5%)
    pass "keyboard opened write-only: the prompt ends at once ($got)"
}

# The terminal taken away (another group made its foreground, SIGTTIN ignored): a read
# gives EIO, so the keyboard is gone and the wait ends when the first byte comes.
keyboard_taken_away() {
    got=$(expect_end taken-away type "Hit any key" 1 255 2 3.5%)
    pass "keyboard taken away at the prompt: the failed read ends the wait ($got)"
}

# A stop that cannot really stop it (its group has no shell to continue it) on a terminal
# that is not its controlling terminal: it takes the terminal again, and a key ends the
# prompt.
stop_on_other_terminal() {
    got=$(expect_end detached stop-type "Hit any key" 1 255 4 3.5%)
    pass "SIGTSTP on a terminal that is not the controlling one: taken again, a key ends the prompt ($got)"
}

run_case() { read -r -a words <<<"$1"; "${words[@]}"; }
run_cases 7 run_case "hung_up_at_prompt detached" "hung_up_at_prompt leader" \
    "hung_up_during_run detached" "hung_up_during_run leader" write_only_keyboard \
    keyboard_taken_away stop_on_other_terminal
