# The end-to-end scripts that run krelo with redirected streams, run as a user runs them:
# in a terminal (a tmux pane of this script's own), their output in files. Afterwards the
# pane shows what it showed before, with the same modes, cursor and scrolling region: no
# run of krelo drew on the caller's terminal.
#   bash terminal_untouched.sh path/to/krelo [SCRIPT...]   (default: the scripts below)
source "$(dirname "$0")/lib.sh"

scripts=("${@:2}")
[ "${#scripts[@]}" -gt 0 ] || scripts=(allocations_test.sh clock_test.sh signals_test.sh streams_test.sh)

# The pane: a line of its own, its modes, then (once told to go) the scripts, all at
# once, then the modes again. Only the statuses are written to the pane's files.
{
    echo "exec 2> $WORK/shell_errors"
    echo "unset TMUX TMUX_PANE"
    echo "echo 'a line the tests must leave alone'"
    echo "stty -g > $WORK/before"
    echo "while [ ! -e $WORK/go ]; do sleep 0.1; done"
    for script in "${scripts[@]}"; do
        printf '{ bash %q %q > %q 2>&1; echo "%s $?" >> %q; } &\n' "$E2E_DIR/$script" \
            "$KRELO" "$WORK/$script.log" "$script" "$WORK/statuses"
    done
    echo "wait"
    echo "stty -g > $WORK/after"
    echo "touch $WORK/status"
    echo "exec sleep 100000"
} >"$WORK/pane.sh"
tm new-session -d -x 80 -y 25 -s "$PANE" "sh $WORK/pane.sh"
wait_for "$WORK/before" 10
wait_for_text 'a line the tests must leave alone' 10
tm capture-pane -p -e -t "$PANE" >"$WORK/screen_before"
cursor_state >"$WORK/cursor_before"
touch "$WORK/go"
# A bound with seconds of margin for a loaded machine.
wait_for_end 200

# A script may skip (77: valgrind cannot run a sanitizer build), not fail.
for script in "${scripts[@]}"; do
    grep -qxE "$script (0|77)" "$WORK/statuses" || {
        cat "$WORK/$script.log" >&2
        fail "$script failed inside the pane: $(grep "^$script " "$WORK/statuses")"
    }
done
tm capture-pane -p -e -t "$PANE" >"$WORK/screen_after"
cmp -s "$WORK/screen_before" "$WORK/screen_after" || {
    diff "$WORK/screen_before" "$WORK/screen_after" | cat -v | head -20 >&2 || true
    fail "the pane's screen changed"
}
[ "$(cursor_state)" = "$(cat "$WORK/cursor_before")" ] ||
    fail "cursor/region '$(cursor_state)', was '$(cat "$WORK/cursor_before")'"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
pass "${scripts[*]}: the pane's screen, modes, cursor and region as before"
