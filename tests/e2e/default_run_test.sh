# A default run in an 80 x 25 terminal: the whole screen, characters and colours, equals
# the model's for the counts it printed; the terminal is restored; status 0.
source "$(dirname "$0")/lib.sh"

start_krelo 80 25
wait_for_end 150
[ "$(status)" = 0 ] || fail "status $(status)"
capture
mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
[ "${#counts[@]}" = 30 ] || fail "${#counts[@]} entries shown, want 30"
expect_screen 80 25
expect_terminal_restored 24 1 25
pass "default run: 30 entries, screen equals the model, terminal restored"
