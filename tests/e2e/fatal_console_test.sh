# The fatal report as the terminal's own output: written at the writer's position, the
# whole screen scrolling as the terminal scrolls it, the cells krelo never wrote in the
# terminal's own colours, the shell's text above it and in the history left alone.
# After the clearing the cells are krelo's and keep their grey on blue.
source "$(dirname "$0")/lib.sh"

report='Type mismatch in module ZRQKRELO at address XXXX:XXXX'
prompt='Hit any key to return to system'
# The code location differs from the model's; nothing else on these screens has its form.
mask_location() { sed 's/[0-9A-F]\{4\}:[0-9A-F]\{4\}/XXXX:XXXX/'; }

# found_screen FILE W H LINE...: a screen as a shell leaves it, for the model: the lines
# from the top, blanks after them, all in light grey on black.
found_screen() {
    python3 - "$@" <<'PY'
import sys
path, width, height, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
rows = [line.ljust(width)[:width] for line in lines] + [" " * width] * (height - len(lines))
open(path, "wb").write(b"".join(bytes([ord(ch), 7]) for row in rows for ch in row))
PY
}

# run_report W H SHELL-COMMAND ARG...: in a fresh pane the shell command, then krelo with
# the arguments in the same process, after whatever the command left on the screen.
run_report() {
    local width=$1 height=$2
    shift 2
    local command=$1
    shift
    KRELO=sh start_krelo "$width" "$height" -c "$command; exec $KRELO_COMMAND$(printf '%q ' "$@")"
}

# Each row of the pane as its colours and its text: "default" for the terminal's own in
# every cell, "F/B" for one PC foreground and background in every cell, else "mixed".
row_colours() {  # width height
    tm capture-pane -p -e -N -t "$PANE" >"$WORK/capture"
    python3 - "$E2E_DIR" "$WORK/capture" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import screen
ansi_to_pc = {a: p for p, a in enumerate(screen.PC_TO_ANSI)}
for row in screen.captured_cells(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])):
    colours = {(fg, bg) for _, fg, bg in row}
    fg, bg = colours.pop() if len(colours) == 1 else ("mixed", None)
    tag = "default" if fg is None and bg is None else "mixed" if bg is None else \
        f"{ansi_to_pc[fg & 7] + (fg & 8)}/{ansi_to_pc[bg & 7]}"
    print(tag, screen.show(row).rstrip())
PY
}

# The text of the pane now, rows without their trailing blanks, the location masked.
pane_rows() { tm capture-pane -p -t "$PANE" | sed 's/ *$//' | mask_location; }

# The pane against the model started from the given found screen and cursor.
expect_model() {  # width height tail row column screen-file
    local width=$1 height=$2 tail=$3 row=$4 column=$5 screen=$6
    capture
    mask_location <"$WORK/capture" >"$WORK/capture.masked"
    "$EXPECTED_SCREEN" --size "$width" "$height" --tail "$tail" --cursor "$row" "$column" \
        ${screen:+--screen "$screen"} --found "$WORK/found" >"$WORK/cells" 2>"$WORK/model_log"
    sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$WORK/model_log" >"$WORK/model_end"
    python3 - "$WORK/cells" <<'PY'
import re, sys
path = sys.argv[1]
cells = bytearray(open(path, "rb").read())
text = bytes(cells[0::2])
for m in re.finditer(rb"[0-9A-F]{4}:[0-9A-F]{4}", text):
    for i in range(m.start(), m.end()):
        cells[2 * i] = ord("X") if text[i] != ord(":") else ord(":")
open(path, "wb").write(bytes(cells))
PY
    $SCREEN_PY compare "$WORK/capture.masked" "$WORK/cells" "$width" "$height" \
        --found "$WORK/found" || fail "screen differs from the model"
    expect_terminal_restored_as_model "$height"
}

# `seq 60; krelo 3.5%`: the shell's lines, then the report and the prompt at the bottom,
# the whole screen scrolled as the shell's own lines scroll.
run_report 80 25 "seq 60" 3.5%
wait_for_text "$prompt" 10
answer_prompt
wait_for_end 10
[ "$(status)" = 255 ] || fail "seq 60; krelo 3.5%: status $(status)"
{ seq 41 60; printf '%s\n' "" "$report" "" "$prompt" ""; } >"$WORK/want"
diff "$WORK/want" <(pane_rows) || fail "seq 60; krelo 3.5%: the layout (< wanted, > pane)"
tm capture-pane -p -e -t "$PANE" | grep -q $'\033\[' && fail "seq 60; krelo 3.5%: cells in colours"
tm capture-pane -p -e -S - -E -1 -t "$PANE" >"$WORK/history"
diff <(seq 1 40) "$WORK/history" >/dev/null || fail "the history is not the shell's 40 lines as they were: $(cat -v "$WORK/history" | head -5)"
found_screen "$WORK/found_screen" 80 25 $(seq 37 60)
expect_model 80 25 " 3.5%" 25 1 "$WORK/found_screen"
pass "seq 60; krelo 3.5%: report and prompt at the bottom, the terminal's colours, history intact"

# A stop and continue at that prompt draws the model again: the report and the prompt
# where they were, in the terminal's colours; the shell's lines, which the model does not
# hold, blank.
JOB_CONTROL=1 run_report 80 25 "seq 60" 3.5%
pid=$(krelo_pid)
wait_for_text "$prompt" 10
stop_krelo "$pid" || fail "krelo 3.5% at the prompt did not stop"
kill -CONT "$pid"
answer_prompt
wait_for_end 10
[ "$(status)" = 255 ] || fail "seq 60; krelo 3.5%, stopped: status $(status)"
{ for _ in $(seq 21); do echo; done; printf '%s\n' "$report" "" "$prompt" ""; } >"$WORK/want"
diff "$WORK/want" <(pane_rows) || fail "stopped at the prompt: the layout (< wanted, > pane)"
expect_model 80 25 " 3.5%" 25 1 ""
pass "seq 60; krelo 3.5%, stopped and continued at the prompt: the model drawn again"

# `krelo 3.5%` after three lines: the same, mid-screen.
run_report 80 25 "printf 'one\ntwo\nthree\n'" 3.5%
wait_for_text "$prompt" 10
answer_prompt
wait_for_end 10
[ "$(status)" = 255 ] || fail "krelo 3.5% after three lines: status $(status)"
{ printf '%s\n' one two three "" "$report" "" "$prompt"; } >"$WORK/want"
diff "$WORK/want" <(pane_rows | head -7) || fail "krelo 3.5% after three lines: the layout (< wanted, > pane)"
pane_rows | tail -n +8 | grep -q . && fail "krelo 3.5% after three lines: text below the prompt"
tm capture-pane -p -e -t "$PANE" | grep -q $'\033\[' && fail "after three lines: cells in colours"
found_screen "$WORK/found_screen" 80 25 one two three
expect_model 80 25 " 3.5%" 4 1 "$WORK/found_screen"
pass "krelo 3.5% after three lines: report and prompt mid-screen, the terminal's colours"

# `krelo 0.5` in a pane of 12 rows: the report starts on krelo's grey on blue and keeps
# it; the prompt and the final line end scroll the whole screen, and the rows they bring
# in are the terminal's own. A stop and continue at the prompt draws the same again.
JOB_CONTROL=1 start_krelo 80 12 0.5
pid=$(krelo_pid)
wait_for_text "$prompt" 10
stop_krelo "$pid" || fail "krelo 0.5 at the prompt did not stop"
kill -CONT "$pid"
answer_prompt
wait_for_end 10
[ "$(status)" = 255 ] || fail "krelo 0.5: status $(status)"
row_colours 80 12 >"$WORK/colours"
grep -q "^7/1 Division by zero in module" "$WORK/colours" ||
    fail "krelo 0.5: the report is not grey on blue: $(cat "$WORK/colours")"
[ "$(tail -2 "$WORK/colours")" = "default $prompt"$'\n'"default " ] ||
    fail "krelo 0.5: the rows scrolled in are not in the terminal's colours: $(cat "$WORK/colours")"
expect_model 80 12 " 0.5" 1 1 ""
pass "krelo 0.5: grey on blue kept, rows scrolled in the terminal's own, redrawn the same"

# In 40 columns the report wraps at the right edge: on the bottom row the wrap scrolls
# the whole screen too, and the row it brings in is the terminal's own, before and after
# the clearing alike.
run_report 40 25 "seq 60" 3.5%
wait_for_text "$prompt" 10
answer_prompt
wait_for_end 10
found_screen "$WORK/found_screen" 40 25 $(seq 37 60)
expect_model 40 25 " 3.5%" 25 1 "$WORK/found_screen"
for rows in 12 13; do
    start_krelo 40 "$rows" 0.5
    wait_for_text "$prompt" 10
    answer_prompt
    wait_for_end 10
    expect_model 40 "$rows" " 0.5" 1 1 ""
done
pass "40 columns: the wrapped report as the model has it, before and after the clearing"
