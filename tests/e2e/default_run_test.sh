# A default run in an 80 x 25 terminal: the whole screen, characters and colours, equals
# the model's for the counts it printed; the terminal is restored; status 0. On the
# stepping clock, so its 30 seconds pass in a moment and every count is 10,000.
source "$(dirname "$0")/lib.sh"

CLOCK_STEP_NS=100000 start_krelo 80 25
wait_for_end 60
[ "$(status)" = 0 ] || fail "status $(status)"
capture
mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
[ "${#counts[@]}" = 30 ] || fail "${#counts[@]} entries shown, want 30"
for count in "${counts[@]}"; do [ "$count" = 10000 ] || fail "a count of $count, want 10000"; done
expect_screen 80 25
expect_terminal_restored 24 1 25
pass "default run: 30 entries, screen equals the model, terminal restored"
