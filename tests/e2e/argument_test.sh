# The duration argument in a terminal: `krelo 2` measures two seconds; `krelo 3.5%`
# shows the fatal report and its prompt, waits for a key, ends with 255.
source "$(dirname "$0")/lib.sh"

start_krelo 80 25 2
wait_for_end 30
[ "$(status)" = 0 ] || fail "krelo 2: status $(status)"
expect_screen 80 25 --tail 2
capture
grep -q 'each of  2  seconds' "$WORK/capture" || fail "banner does not say 2"
expect_terminal_restored 15 1 25
pass "krelo 2: banner says 2, two entries, the average"

start_krelo 80 25 3.5%
wait_for_text "Hit any key to return to system" 10
sleep 1
[ -e "$WORK/status" ] && fail "krelo 3.5% did not wait for a key"
wait_for_prompt_wait
tm send-keys -t "$PANE" Right
wait_for_end 10
[ "$(status)" = 255 ] || fail "krelo 3.5%: status $(status)"
capture
grep -qE '^Type mismatch in module ZRQKRELO at address [0-9A-F]{4}:[0-9A-F]{4} *$' \
    <(tm capture-pane -p -t "$PANE") || fail "no Type mismatch report"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed"
[ "$(cursor_state | cut -d' ' -f1,4)" = "1 0,24" ] || fail "cursor/region after the report: $(cursor_state)"
pass "krelo 3.5%: report, prompt, waits for a key, 255, terminal restored"
