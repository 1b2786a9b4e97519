# The time of day as the run reads it. A clock that cannot be read ends the run at once:
# the terminal given back, a message on standard error, status 1, never a wait for ever.
# A clock past January 2038, beyond a 32-bit time_t, is read like any other.
source "$(dirname "$0")/lib.sh"

SHIM=$BUILD_DIR/tests/libkrelo_signal_shim.so
needs_preload

asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
message='krelo: the clock cannot be read (clock_gettime: Value too large for defined data type)'
open_idle_input

# In a terminal, in the middle of the run: the report so far stays, the terminal is
# given back with the cursor where the writer stood.
rm -f "$WORK/fault"
printf '#!/bin/sh\nexport LD_PRELOAD=%q KRELO_SHIM_FAULT=CLOCK KRELO_SHIM_FAULT_FILE=%q ASAN_OPTIONS=%q\nexec %s "$@"\n' \
    "$SHIM" "$WORK/fault" "$asan_options" "$(printf '%q ' "${RUN_KRELO[@]}")" >"$WORK/failing"
chmod +x "$WORK/failing"
KRELO=$WORK/failing REDIRECT="2> $WORK/errors" start_krelo 80 25 30
wait_for_text "#  1 =" 10
touch "$WORK/fault"
wait_for_end 10
[ "$(status)" = 1 ] || fail "unreadable clock in a terminal: status $(status), want 1"
[ "$(cat "$WORK/errors")" = "$message" ] || fail "unreadable clock: standard error '$(cat "$WORK/errors")'"
expect_restored_at_writer
pass "unreadable clock in a terminal: terminal given back, message, status 1"

# With the streams redirected and the clock unreadable from its first reading.
got=0
timeout 20 setsid -w env LD_PRELOAD="$SHIM" KRELO_SHIM_FAULT=CLOCK KRELO_SHIM_FAULT_FILE=/ \
    ASAN_OPTIONS="$asan_options" "${RUN_KRELO[@]}" 2 <&3 >"$WORK/out" 2>"$WORK/errors" || got=$?
[ "$got" = 1 ] || fail "unreadable clock, redirected: status $got, want 1"
[ "$(cat "$WORK/errors")" = "$message" ] || fail "unreadable clock, redirected: standard error '$(cat "$WORK/errors")'"
pass "unreadable clock from the start, redirected: message, status 1"

# A year after the 32-bit time_t runs out. The clock steps by 1 us a reading, so the
# report is the model's for counts of 1,000,000.
offset=$((2147483648 + 365 * 86400 - $(date +%s)))
got=0
timeout 60 setsid -w env LD_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_STEP_NS=1000 KRELO_CLOCK_OFFSET_S=$offset \
    ASAN_OPTIONS="$asan_options" "${RUN_KRELO[@]}" 2 <&3 >"$WORK/out" 2>"$WORK/errors" || got=$?
[ "$got" = 0 ] || fail "clock past 2038: status $got, want 0 ($(cat "$WORK/errors"))"
"$EXPECTED_SCREEN" --stream --tail 2 --input-open 1000000 1000000 >"$WORK/want" 2>/dev/null
cmp -s "$WORK/want" "$WORK/out" || {
    diff <(od -c "$WORK/want") <(od -c "$WORK/out") | head -20 >&2
    fail "clock past 2038: the report differs from the model's"
}
pass "clock past 2038: the 2-second report equals the model's"

# The scaled clock the other scripts run on (KRELO_CLOCK_SCALE): a thousand times as fast,
# two entries take some 4 ms, where the real clock needs 3 s at least (a second begun,
# one counted, one passed over, one counted).
started=$EPOCHREALTIME
got=0
timeout 60 setsid -w env LD_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_SCALE=1000 \
    ASAN_OPTIONS="$asan_options" "${RUN_KRELO[@]}" 2 <&3 >"$WORK/out" 2>"$WORK/errors" || got=$?
took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
[ "$got" = 0 ] || fail "scaled clock: status $got, want 0 ($(cat "$WORK/errors"))"
awk -v t="$took" 'BEGIN { exit !(t < 3) }' || fail "scaled clock: two entries took ${took}s, as on the real clock"
mapfile -t counts < <(tr -d '\r' <"$WORK/out" | grep -oE '= +%?[0-9,]+' | sed 's/= *%\{0,1\}//; s/,//g')
"$EXPECTED_SCREEN" --stream --tail 2 --input-open "${counts[@]}" 2>/dev/null | cmp -s - "$WORK/out" ||
    fail "scaled clock: the report differs from the model's"
pass "scaled clock: two entries in ${took}s, the report the model's"
