# A window resized during a run: krelo repaints it from its model, clipped to the
# window, and nothing wraps at a narrower edge. Once the window is back at the model's
# size the whole screen, characters and colours, equals the model; a window left larger
# shows the model and the terminal's own blank beyond it.
source "$(dirname "$0")/lib.sh"

resize() { tm resize-window -t "$PANE" -x "$1" -y "$2"; }

# A failure shows the pane as it stands.
fail() {
    tm capture-pane -p -t "$PANE" >&2 || true
    echo "FAIL: $*" >&2
    exit 1
}

# Automatic margins: off during the run (nothing wraps at a narrower edge), on again after.
margins() { tm display -p -t "$PANE" '#{wrap_flag}'; }
expect_margins() {  # 0|1 when
    [ "$(margins)" = "$1" ] || fail "automatic margins $(margins) $2, want $1"
}

# expect_run_screen N W H: the pane shows all N entries and equals the model of an
# N-second run in its first W x H cells.
expect_run_screen() {
    local entries=$1 width=$2 height=$3
    capture
    local shown
    shown=$($SCREEN_PY counts "$WORK/capture" | wc -l)
    [ "$shown" = "$entries" ] || fail "$shown entries shown, want $entries"
    expect_screen "$width" "$height" --tail "$entries"
}

# The cells beyond the model's W x H in a pane of PW x PH: blanks in the terminal's own
# colours.
expect_blank_beyond() {  # W H PW PH
    python3 - "$E2E_DIR" "$WORK/capture" "$@" <<'PY' || fail "the rest of the window is not blank"
import sys
sys.path.insert(0, sys.argv[1])
import screen
width, height, pane_width, pane_height = map(int, sys.argv[3:7])
rows = screen.captured_cells(sys.argv[2], pane_width, pane_height)
bad = [(r + 1, c + 1, cell) for r, row in enumerate(rows) for c, cell in enumerate(row)
       if (r >= height or c >= width) and cell != (" ", None, None)]
for r, c, cell in bad[:5]:
    print(f"row {r} column {c}: {cell}")
sys.exit(1 if bad else 0)
PY
}

# Shrunk during the run and put back; grown and put back, with the shell's lines in the
# history for the terminal to pull back into view; shrunk to a quarter of the screen
# during the first second and put back. Each the whole screen as the model.
for case in "60x20 after:#  2 =" "100x30 after:#  2 =" "40x10 early"; do
    size=${case%% *}
    when=${case#* }
    if [ "$size" = 100x30 ]; then
        KRELO=sh start_krelo 80 25 -c "seq 50; exec $(printf '%q ' "${RUN_KRELO[@]}") 6"
    else
        start_krelo 80 25 6
    fi
    if [ "$when" = early ]; then
        # The banner out, the first second being measured.
        wait_for_text "pressing any key" 20
        resize "${size%x*}" "${size#*x}"
    else
        wait_for_text "${when#after:}" 20
        expect_margins 0 "during the run"
        resize "${size%x*}" "${size#*x}"
    fi
    sleep 2
    resize 80 25
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "$size $when: status $(status)"
    expect_run_screen 6 80 25
    expect_terminal_restored_as_model 25
    expect_margins 1 "after the run"
    pass "resized to $size $when and put back: screen equals the model, terminal restored"
done

# Grown to the end: the model at the top left, the terminal's blank beyond it. Narrowed
# again after the end, a terminal that rewraps lines keeps the report as it is.
start_krelo 80 25 3
wait_for_text "#  1 =" 20
resize 100 30
wait_for_end 30
[ "$(status)" = 0 ] || fail "grown: status $(status)"
expect_run_screen 3 80 25
expect_blank_beyond 80 25 100 30
expect_terminal_restored_as_model 30
resize 80 25
expect_run_screen 3 80 25
pass "grown to 100x30 to the end: the model, blank beyond it; put back after the end, unchanged"

# A storm of 100 resizes in about 2 s, the count phases among them.
start_krelo 80 25 5
wait_for_text "#  1 =" 20
sizes=(60x20 100x30 40x10 81x26 79x24 132x43 20x5 80x25)
began=$(date +%s%N)
for i in $(seq 0 99); do
    size=${sizes[i % ${#sizes[@]}]}
    resize "${size%x*}" "${size#*x}"
    sleep 0.01
done
resize 80 25
took=$((($(date +%s%N) - began) / 1000000))
wait_for_end 30
[ "$(status)" = 0 ] || fail "storm: status $(status)"
expect_run_screen 5 80 25
expect_terminal_restored_as_model 25
pass "100 resizes in ${took} ms: screen equals the model, terminal restored"

# Ended by a signal while the window is small: the restore prepared for it puts the
# margins back with the rest.
start_krelo 80 25 5
wait_for_text "#  1 =" 20
resize 50 15
sleep 1
kill -TERM "$(krelo_pid)"
wait_for_end 10
[ "$(status)" = 143 ] || fail "SIGTERM while small: status $(status)"
cmp -s "$WORK/before" "$WORK/after" || fail "SIGTERM while small: stty -g changed"
expect_margins 1 "after SIGTERM"
[ "$(cursor_state | cut -d' ' -f1,4)" = "1 0,14" ] || fail "SIGTERM while small: cursor/region $(cursor_state)"
pass "SIGTERM while the window is small: modes, margins, cursor and region given back"

# Resized while the fatal report's prompt waits: repainted as it stands.
start_krelo 80 25 0.5
wait_for_text "Hit any key to return to system" 20
wait_for_prompt_wait
resize 50 12
sleep 1
resize 80 25
sleep 1
capture
sed 's/[0-9A-F]\{4\}:[0-9A-F]\{4\}/0001:2345/' "$WORK/capture" >"$WORK/capture.masked"
"$EXPECTED_SCREEN" --size 80 25 --tail 0.5 >"$WORK/cells" 2>"$WORK/model_log"
$SCREEN_PY compare "$WORK/capture.masked" "$WORK/cells" 80 25 ||
    fail "the prompt's screen after a resize differs from the model"
tm send-keys -t "$PANE" x
expect_prompt_answered "resized at the prompt"
pass "resized during the fatal report's prompt: repainted as it stands"

# A report before the clearing, below the shell's lines: after a resize at the prompt the
# report is repainted, and the shell's lines, which krelo never knew, stay as the
# terminal keeps them.
KRELO=sh start_krelo 80 25 -c "seq 60; exec $(printf '%q ' "${RUN_KRELO[@]}") 3.5%"
wait_for_text "Hit any key to return to system" 20
wait_for_prompt_wait
tm capture-pane -p -e -t "$PANE" >"$WORK/before_resize"
resize 50 12
sleep 1
resize 80 25
sleep 1
tm capture-pane -p -e -t "$PANE" >"$WORK/after_resize"
diff "$WORK/before_resize" "$WORK/after_resize" >&2 ||
    fail "the screen after a resize at the prompt differs from the screen before it"
tm send-keys -t "$PANE" x
expect_prompt_answered "resized at the prompt below the shell's lines"
pass "resized at the prompt below the shell's lines: the report repainted, the lines kept"
