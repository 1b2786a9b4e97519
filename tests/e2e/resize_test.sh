# A window resized during a run: krelo repaints it from its model, clipped to the
# window, and nothing wraps at a narrower edge. Once the window is back at the model's
# size the whole screen, characters and colours, equals the model; a window left larger
# shows the model and the terminal's own blank beyond it. The cases run at once, those
# that resize a run on a clock two or four times as fast as the real one: a second of
# the run lasts half or a quarter of a real one.
source "$(dirname "$0")/lib.sh"

resize() { tm resize-window -t "$PANE" -x "$1" -y "$2"; }

# A failure shows the pane as it stands.
fail() {
    tm capture-pane -p -t "$PANE" >&2 2>/dev/null || true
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

# resized_and_put_back SIZE WHEN SCALE: resized to SIZE once entry 2 shows (after) or
# during the first second (early), kept there until two entries more show in it, put
# back; on a clock SCALE times as fast. Shrunk and put back; grown and put back, with
# the shell's lines in the history for the terminal to pull back into view; shrunk to a
# quarter of the screen during the first second and put back. Each the whole screen as
# the model.
resized_and_put_back() {
    local size=$1 when=$2 scale=$3 width=${1%x*} height=${1#*x}
    # Resized while the run's time is held in the first measured second (early) or after
    # entry 2 (after), put back while held after entry 2 or 4.
    local hold=3.5,7.5
    [ "$when" = early ] && hold=0.5,3.5
    if [ "$size" = 100x30 ]; then
        KRELO=sh CLOCK_HOLD=$hold CLOCK_SCALE=$scale start_krelo 80 25 -c "seq 50; exec $(printf '%q ' "${RUN_KRELO[@]}") 6"
    else
        CLOCK_HOLD=$hold CLOCK_SCALE=$scale start_krelo 80 25 6
    fi
    wait_for_hold
    if [ "$when" = early ]; then
        capture
        [ -z "$($SCREEN_PY counts "$WORK/capture")" ] || fail "$size $when: held after the first second"
    else
        expect_margins 0 "during the run"
    fi
    resize "$width" "$height"
    release_hold
    wait_for_hold
    [ ! -e "$WORK/status" ] || fail "$size $when: the run ended before it was put back"
    resize 80 25
    release_hold
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "$size $when: status $(status)"
    expect_run_screen 6 80 25
    expect_terminal_restored_as_model 25
    expect_margins 1 "after the run"
    pass "resized to $size $when and put back: screen equals the model, terminal restored"
}
shrunk_after() { resized_and_put_back 60x20 after 2; }
grown_after() { resized_and_put_back 100x30 after 2; }
shrunk_early() { resized_and_put_back 40x10 early 2; }

# Grown to the end: the model at the top left, the terminal's blank beyond it. Narrowed
# again after the end, a terminal that rewraps lines keeps the report as it is.
grown_to_end() {
    CLOCK_SCALE=2 start_krelo 80 25 3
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
}

# resized_through SIZES WHEN: a run of 8 shrunk once entry 1 shows and repainted at each
# size of SIZES in turn (each once krelo has written at it), then put back to 80x25
# during the run (during) or after its end (after). A terminal that reflows its lines
# (tmux) marks a row it wrapped at a narrower edge and joins it with the next when the
# window grows; the repaint must leave no such mark, or the grown window joins rows of
# the report. Grown back during the run, the repaint makes it the model again; grown
# back after the end, it is the model as far as the last size showed it, and beyond that
# the terminal's own blank: the cells it dropped at the narrower edge are not its to keep.
resized_through() {
    local sizes=$1 when=$2 size pid wrote last
    CLOCK_SCALE=2 start_krelo 80 25 8
    wait_for_text "#  1 =" 20
    pid=$(krelo_pid)
    for size in ${sizes//,/ }; do
        wrote=$(bytes_written "$pid")
        resize "${size%x*}" "${size#*x}"
        wait_for_write "$pid" "$wrote" 10
        last=$size
    done
    [ ! -e "$WORK/status" ] || fail "$sizes $when: the run ended before it was put back"
    if [ "$when" = during ]; then
        wrote=$(bytes_written "$pid")
        resize 80 25
        wait_for_write "$pid" "$wrote" 10
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$sizes $when: status $(status)"
        expect_run_screen 8 80 25
    else
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$sizes $when: status $(status)"
        resize 80 25
        capture
        mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
        [ "${#counts[@]}" = 8 ] || fail "$sizes $when: ${#counts[@]} entries shown, want 8"
        "$EXPECTED_SCREEN" --size 80 25 --tail 8 "${counts[@]}" >"$WORK/cells" 2>/dev/null
        python3 -c 'import sys; w, h, sw, sh = map(int, sys.argv[1:5]); sys.stdout.buffer.write(bytes(
            int(c >= sw or r >= sh) for r in range(h) for c in range(w)))' 80 25 "${last%x*}" "${last#*x}" \
            >"$WORK/beyond"
        $SCREEN_PY compare "$WORK/capture" "$WORK/cells" 80 25 --found "$WORK/beyond" ||
            fail "$sizes $when: the screen is not the model as far as $last showed it"
    fi
    pass "repainted at $sizes, put back to 80x25 $when the run: the screen equals the model"
}

# top_left_is_model [--show]: the pane, 60x20, is the top-left of the model's $WORK/cells,
# the screen of a run halted after entry 1: all but its halting line, row 10.
top_left_is_model() {
    capture
    python3 - "$E2E_DIR" "$WORK/capture" "$WORK/cells" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import screen
got = screen.captured_cells(sys.argv[2], 60, 20)
want = [row[:60] for row in screen.expected_cells(sys.argv[3], 80, 25)[:20]]
want[9] = [(" ", 7, 4)] * 60
if "--show" in sys.argv:
    for r in range(20):
        if got[r] != want[r]:
            print(f"row {r + 1}: want |{screen.show(want[r])}|", file=sys.stderr)
            print(f"row {r + 1}: got  |{screen.show(got[r])}|", file=sys.stderr)
sys.exit(0 if got == want else 1)
PY
}

# Resized in the unmeasured second after entry 1, the run's time held there: the repaint
# comes in that wait, at the new size, before entry 2 does, not with it a second or two
# later.
repainted_in_the_wait() {
    local pid wrote
    CLOCK_SCALE=4 CLOCK_HOLD=1.5 start_krelo 80 25 3
    wait_for_hold
    pid=$(krelo_pid)
    wrote=$(bytes_written "$pid")
    resize 60 20
    wait_for_write "$pid" "$wrote" 10
    capture
    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
    [ "${#counts[@]}" = 1 ] || fail "the repaint came with entry ${#counts[@]}, not before entry 2"
    "$EXPECTED_SCREEN" --size 80 25 --tail 3 --key-at 1 "${counts[@]}" >"$WORK/cells" 2>/dev/null
    # The repaint's bytes may still be on their way through tmux.
    poll 10 top_left_is_model || { top_left_is_model --show; fail "the repaint is not the model's top-left 60x20"; }
    capture
    [ "$($SCREEN_PY counts "$WORK/capture" | wc -l)" = 1 ] || fail "entry 2 came before the repaint"
    release_hold
    resize 80 25
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "repainted in the wait: status $(status)"
    expect_run_screen 3 80 25
    pass "resized in the wait for a fresh second: repainted there, before the next entry"
}

size_is() { [ "$(stty -F "$1" size)" = "$2" ]; }

# A storm of 100 resizes in about 2 s, the count phases among them, on a clock four
# times as fast. The run's time is held after entry 7 (some 3 s in), so that a storm a
# loaded machine slows down ends in that wait, not after the run: there the size is
# put back and a key typed, and the run halts after entry 8.
storm() {
    CLOCK_SCALE=4 CLOCK_HOLD=13.5 start_krelo 80 25 30
    wait_for_text "#  1 =" 20
    local sizes=(60x20 100x30 40x10 81x26 79x24 132x43 20x5 80x25) size began took i pid wrote
    pid=$(krelo_pid)
    began=$(date +%s%N)
    for i in $(seq 0 99); do
        size=${sizes[i % ${#sizes[@]}]}
        resize "${size%x*}" "${size#*x}"
        sleep 0.01
    done
    took=$((($(date +%s%N) - began) / 1000000))
    wait_for_hold
    # The wait repaints once: a size put back after the storm's repaint there is
    # repainted at entry 8, where the key is read too.
    resize 80 25
    poll 10 size_is "$(tm display -p -t "$PANE" '#{pane_tty}')" "25 80" || fail "storm: the pane not put back"
    tm send-keys -t "$PANE" x
    release_hold
    expect_halted_by_key 30 storm
    [ "$HALTED_AT" = 8 ] || fail "storm: halted after entry $HALTED_AT, want 8"
    pass "100 resizes in ${took} ms, halted after entry $HALTED_AT: screen equals the model, terminal restored"
}

# Ended by a signal while the window is small, once krelo has written at that size: the
# restore prepared for it puts the margins back with the rest.
signal_while_small() {
    CLOCK_SCALE=4 start_krelo 80 25 10
    wait_for_text "#  1 =" 20
    resize 50 15
    wait_for_text "#  2 =" 20
    kill -TERM "$(krelo_pid)"
    wait_for_end 10
    [ "$(status)" = 143 ] || fail "SIGTERM while small: status $(status)"
    cmp -s "$WORK/before" "$WORK/after" || fail "SIGTERM while small: stty -g changed"
    expect_margins 1 "after SIGTERM"
    [ "$(cursor_state | cut -d' ' -f1,4)" = "1 0,14" ] || fail "SIGTERM while small: cursor/region $(cursor_state)"
    pass "SIGTERM while the window is small: modes, margins, cursor and region given back"
}

# resized_at_prompt PID: shrunk to 50x12 and put back, each once krelo has written since
# (repainted at that size).
resized_at_prompt() {
    local wrote
    wrote=$(bytes_written "$1")
    resize 50 12
    wait_for_write "$1" "$wrote" 10
    wrote=$(bytes_written "$1")
    resize 80 25
    wait_for_write "$1" "$wrote" 10
}

# Resized while the fatal report's prompt waits: repainted as it stands.
prompt_is_model() {
    capture
    sed 's/[0-9A-F]\{4\}:[0-9A-F]\{4\}/0001:2345/' "$WORK/capture" >"$WORK/capture.masked"
    $SCREEN_PY compare "$WORK/capture.masked" "$WORK/cells" 80 25 "$@"
}
resized_at_the_prompt() {
    start_krelo 80 25 0.5
    wait_for_text "Hit any key to return to system" 20
    wait_for_prompt_wait
    resized_at_prompt "$(krelo_pid)"
    "$EXPECTED_SCREEN" --size 80 25 --tail 0.5 >"$WORK/cells" 2>"$WORK/model_log"
    # The repaint may still be going out.
    poll 10 prompt_is_model >/dev/null || prompt_is_model ||
        fail "the prompt's screen after a resize differs from the model"
    tm send-keys -t "$PANE" x
    expect_prompt_answered "resized at the prompt"
    pass "resized during the fatal report's prompt: repainted as it stands"
}

# A report before the clearing, below the shell's lines: after a resize at the prompt the
# report is repainted, and the shell's lines, which krelo never knew, stay as the
# terminal keeps them.
screen_as_before() {
    tm capture-pane -p -e -t "$PANE" >"$WORK/after_resize"
    diff "$WORK/before_resize" "$WORK/after_resize" "$@"
}
resized_at_the_prompt_below_lines() {
    KRELO=sh start_krelo 80 25 -c "seq 60; exec $(printf '%q ' "${RUN_KRELO[@]}") 3.5%"
    wait_for_text "Hit any key to return to system" 20
    wait_for_prompt_wait
    tm capture-pane -p -e -t "$PANE" >"$WORK/before_resize"
    resized_at_prompt "$(krelo_pid)"
    poll 10 screen_as_before >/dev/null || screen_as_before >&2 ||
        fail "the screen after a resize at the prompt differs from the screen before it"
    tm send-keys -t "$PANE" x
    expect_prompt_answered "resized at the prompt below the shell's lines"
    pass "resized at the prompt below the shell's lines: the report repainted, the lines kept"
}

run_case() {
    case $1 in
    through:*)
        local words=${1#through:}
        resized_through "${words% *}" "${words#* }"
        ;;
    *) "$1" ;;
    esac
}
run_cases 4 run_case shrunk_early storm shrunk_after grown_after signal_while_small grown_to_end \
    resized_at_the_prompt resized_at_the_prompt_below_lines "through:64x26 after" \
    "through:64x26 during" "through:40x10,64x30 after" "through:50x12,90x30 during" \
    repainted_in_the_wait
