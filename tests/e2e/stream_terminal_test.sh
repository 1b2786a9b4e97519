# `krelo 2 > file` in a terminal: the terminal shows only the cleared blue screen and is
# restored afterwards; the file holds the report.
source "$(dirname "$0")/lib.sh"

# On the stepping clock (100,000 a second, a count that fills its field): the point is
# the screen and the file, not the real second.
REDIRECT="> $WORK/report" CLOCK_STEP_NS=10000 start_krelo 80 25 2
wait_for_end 30
[ "$(status)" = 0 ] || fail "status $(status)"
capture
python3 -c 'import sys; sys.stdout.buffer.write(b" \x17" * 2000)' >"$WORK/blue"
$SCREEN_PY compare "$WORK/capture" "$WORK/blue" 80 25 || fail "the screen is not the cleared blue screen"
expect_terminal_restored 1 1 25
mapfile -t counts < <(tr -d '\r' <"$WORK/report" | grep -oE '=  %?[0-9,]+' | sed 's/=  %\{0,1\}//; s/,//g')
[ "${#counts[@]}" = 2 ] || fail "${#counts[@]} entries in the file, want 2"
"$EXPECTED_SCREEN" --stream --tail 2 "${counts[@]}" 2>/dev/null | cmp - "$WORK/report" || fail "report file differs"
pass "krelo 2 > file: cleared blue screen, correct file, terminal restored"
