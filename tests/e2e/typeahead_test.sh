# Keys typed during a run that krelo did not read are dropped when it gives the terminal
# back: a paste of up-arrow keys longer than the keyboard's buffer halts the run, and
# nothing of its rest, which begins inside a key's sequence, reaches the next reader.
source "$(dirname "$0")/lib.sh"

{
    echo "exec 2> $WORK/shell_errors"
    echo "stty -g > $WORK/before"
    echo "$KRELO_COMMAND 30"
    echo "echo \$? > $WORK/status.tmp"
    echo "stty -g > $WORK/after"
    # The next reader, as a shell's line editor is: whatever waits, without a line end.
    echo "stty -icanon min 0 time 5"
    echo "cat > $WORK/leftover"
    echo "mv $WORK/status.tmp $WORK/status"
    echo "exec sleep 100000"
} >"$WORK/wrapper.sh"
tm new-session -d -x 80 -y 25 -s "$PANE" "sh $WORK/wrapper.sh"
wait_for_text "pressing any key" 10

for _ in $(seq 1000); do printf '\033[A'; done >"$WORK/paste"
tm load-buffer -b keys "$WORK/paste"
tm paste-buffer -d -b keys -t "$PANE"
wait_for_end 20
[ "$(status)" = 0 ] || fail "status $(status)"
capture
grep -q "Halting due to operator request" "$WORK/capture" || fail "the paste did not halt the run"
mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
[ "${#counts[@]}" = 1 ] || fail "${#counts[@]} entries, want 1"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
[ ! -s "$WORK/leftover" ] || fail "$(wc -c <"$WORK/leftover") typed bytes reached the next reader," \
    "beginning $(head -c 12 "$WORK/leftover" | od -An -c | tr -s ' ')"
pass "typed keys krelo did not read are dropped at its end"
