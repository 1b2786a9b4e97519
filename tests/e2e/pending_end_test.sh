# A run that ends with the writer in the pending column (its last entry exactly fills the
# row) leaves the terminal waiting to wrap, as after its own write of a row's last cell:
# the next output starts the next row and nothing of the report is overwritten. The
# clock steps by a fixed amount per reading, so every entry has the same width.
source "$(dirname "$0")/lib.sh"

# run_then_mark W STEP ARG...: krelo with the stepping clock (and INPUT, when set, as
# its standard input), then, once it ended ($WORK/ended) and the test has looked at the
# screen ($WORK/mark), an X from the shell, wherever the terminal puts it.
run_then_mark() {
    local width=$1 step=$2
    shift 2
    local run
    run=$(step_clock_prefix "$step"; printf '%q ' "${RUN_KRELO[@]}" "$@")${INPUT:+ < $INPUT}
    rm -f "$WORK/ended" "$WORK/mark"
    KRELO=sh start_krelo "$width" 25 -c "$run; s=\$?; touch $WORK/ended; i=0; \
while [ ! -e $WORK/mark ] && [ \$i -lt 1000 ]; do sleep 0.02; i=\$((i + 1)); done; printf X; exit \$s"
}

# After the end: the X alone on the row after the last entry, which is whole; before
# the X, the screen and the cursor (one beyond the last column: tmux's waiting to wrap)
# as the model has them.
expect_pending_end() {  # width entry tool-arguments...
    local width=$1 entry=$2
    shift 2
    wait_for "$WORK/ended" 30
    local state
    state=$(cursor_state)
    capture
    cp "$WORK/capture" "$WORK/capture.before_mark"
    touch "$WORK/mark"
    wait_for_end 10
    cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed"
    tm capture-pane -p -t "$PANE" | sed 's/ *$//' >"$WORK/rows"
    local row
    row=$(grep -nxE -- "$entry" "$WORK/rows" | tail -1 | cut -d: -f1) || true
    [ -n "$row" ] || fail "no row holds the whole entry '$entry': $(grep -F '#' "$WORK/rows" | tail -1)"
    [ "$(sed -n "$((row + 1))p" "$WORK/rows")" = X ] ||
        fail "the next output is not alone on row $((row + 1)): '$(sed -n "$((row + 1))p" "$WORK/rows")'"

    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture.before_mark")
    "$EXPECTED_SCREEN" --size "$width" 25 "$@" "${counts[@]}" >"$WORK/cells" 2>"$WORK/model_log"
    $SCREEN_PY compare "$WORK/capture.before_mark" "$WORK/cells" "$width" 25 ||
        fail "screen differs from the model"
    [ "$(sed -n 's/.*cursor //p' "$WORK/model_log")" = "$row $((width + 1))" ] ||
        fail "the model does not end in the pending column of row $row: $(cat "$WORK/model_log")"
    [ "$state" = "1 $((row - 1)) $width 0,24" ] || fail "cursor/region '$state'"
}

# A 1-second run with input at its end, in a pane as wide as the entry.
entry='   #  1 =  %1,000,000'
INPUT=/dev/null run_then_mark ${#entry} 1000 1
expect_pending_end ${#entry} "$entry" --tail 1 --input ""
[ "$(status)" = 0 ] || fail "krelo 1 < /dev/null: status $(status)"
pass "end of input in the pending column: the next output starts the next row"

# A SIGTERM right after such an entry: the restore a signal writes does the same. The
# signal follows the first entry; on a loaded machine a later one may have come first.
# Ten million readings a second keep the run going; under an emulator, whose readings are
# many times slower, one million.
count=10,000,000 step=100
[ -z "${KRELO_EMULATOR:-}" ] || count=1,000,000 step=1000
entry="   #  1 =  %$count"
run_then_mark ${#entry} $step 5
pid=$(krelo_pid)
wait_for_text "#  1 =" 20
kill -TERM "$pid"
expect_pending_end ${#entry} "   #  [1-4] =  %$count" --tail 5 --input ""
[ "$(status)" = 143 ] || fail "SIGTERM: status $(status)"
pass "SIGTERM in the pending column: the next output starts the next row"
