# A terminal whose reader stalls (a frozen link) or lags (a slow one, a big screen): a
# signal still ends krelo at once, and the restore follows whatever went out before it.
source "$(dirname "$0")/lib.sh"

# The point is the signal's effect, not the real second: a clock ten times as fast.
pty_run() {  # "case [signal]"
    local result words
    read -r -a words <<<"$1"
    result=$(KRELO_TEST_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_SCALE=10 \
        python3 "$E2E_DIR/pty_run.py" "$KRELO" "${words[@]}") || fail "${result#FAIL: }"
    echo "$result"
}
run_cases 4 pty_run "stalled TERM" "stalled HUP" "stalled QUIT" first-screen
