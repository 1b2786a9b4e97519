# The duration argument in a terminal: `krelo 2` measures two seconds; `krelo 3.5%`
# shows the fatal report and its prompt, waits for a key, ends with 255.
source "$(dirname "$0")/lib.sh"

# On the real clock: the one run in a pane that proves the real path, its screen the
# model's for its counts, its entries a real second apart at least (each waits for a
# second to begin, then counts a whole one; a load can only make the gap longer).
start_krelo 80 25 2
first=""
second=""
for _ in $(seq 600); do
    ended=$([ -e "$WORK/status" ] && echo yes || echo no)
    shown=$(tm capture-pane -p -t "$PANE")
    [ -n "$first" ] || ! grep -qF '#  1 =' <<<"$shown" || first=$EPOCHREALTIME
    ! grep -qF '#  2 =' <<<"$shown" || second=$EPOCHREALTIME
    [ -z "$second" ] && [ "$ended" = no ] || break
    sleep 0.05
done
wait_for_end 30
[ "$(status)" = 0 ] || fail "krelo 2: status $(status)"
expect_screen 80 25 --tail 2
capture
grep -q 'each of  2  seconds' "$WORK/capture" || fail "banner does not say 2"
expect_terminal_restored 15 1 25
[ -n "$first" ] && [ -n "$second" ] || fail "krelo 2: the entries were not seen one by one"
awk -v a="$first" -v b="$second" 'BEGIN { exit !(b - a >= 1) }' ||
    fail "krelo 2: the second entry came $(awk -v a="$first" -v b="$second" 'BEGIN { print b - a }') s after the first"
pass "krelo 2: banner says 2, two entries a real second apart or more, the average"

# The command line's words joined by one blank, as a DOS command tail has them: a
# decimal reading skips blanks, a hexadecimal one ends at the first. Redirected, on the
# stepping clock (10,000 a second), each report byte for byte the model's for that tail.
open_idle_input
while IFS='|' read -r tail words; do
    read -r -a argv <<<"$words"
    got=0
    timeout 60 setsid -w env LD_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_STEP_NS=100000 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "${RUN_KRELO[@]}" "${argv[@]}" <&3 >"$WORK/out" 2>/dev/null || got=$?
    [ "$got" = 0 ] || fail "krelo $words: status $got"
    seconds=$(grep -oE '# +[0-9]+' "$WORK/out" | wc -l)
    mapfile -t counts < <(yes 10000 | head -n "$seconds")
    "$EXPECTED_SCREEN" --stream --tail "$tail" --input-open "${counts[@]}" 2>/dev/null |
        cmp -s - "$WORK/out" || fail "krelo $words: $seconds entries, not the model's report for '$tail'"
done <<'ROWS'
&H1 2|&H1 2
&H2 0|&H2 0
4 5|4 5
ROWS
pass "krelo '&H1' 2 measures 1 second, '&H2' 0 two, 4 5 forty-five: words joined by a blank"

start_krelo 80 25 3.5%
wait_for_text "Hit any key to return to system" 10
# Blocked in a wait with no time limit: it waits for a key.
wait_for_prompt_wait
[ -e "$WORK/status" ] && fail "krelo 3.5% did not wait for a key"
tm send-keys -t "$PANE" Right
wait_for_end 10
[ "$(status)" = 255 ] || fail "krelo 3.5%: status $(status)"
capture
grep -qE '^Type mismatch in module ZRQKRELO at address [0-9A-F]{4}:[0-9A-F]{4} *$' \
    <(tm capture-pane -p -t "$PANE") || fail "no Type mismatch report"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed"
[ "$(cursor_state | cut -d' ' -f1,4)" = "1 0,24" ] || fail "cursor/region after the report: $(cursor_state)"
pass "krelo 3.5%: report, prompt, waits for a key, 255, terminal restored"
