# A terminal whose reader stalls (a frozen link) or lags (a slow one, a big screen): a
# signal still ends krelo at once, and the restore follows whatever went out before it.
source "$(dirname "$0")/lib.sh"

pty_run() {
    local result
    result=$(python3 "$E2E_DIR/pty_run.py" "$KRELO" "$@") || fail "${result#FAIL: }"
    echo "$result"
}

for signal in TERM HUP QUIT; do
    pty_run stalled "$signal"
done
pty_run first-screen
