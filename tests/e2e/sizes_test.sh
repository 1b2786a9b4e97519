# Terminals of other sizes: the screen follows the model (fit rule, text area, bottom row).
source "$(dirname "$0")/lib.sh"

# On a screen too small to keep both entries in view the counts are unknown; their
# digits are then compared loosely, for each width a count of today's machines can have.
expect_small_screen() {
    local width=$1 height=$2 digits
    capture
    for digits in 6 7 8 9; do
        count=$(printf '%0*d' "$digits" 1 | tr 0 5)
        "$EXPECTED_SCREEN" --size "$width" "$height" --tail 2 "$count" "$count" \
            >"$WORK/cells" 2>"$WORK/model_log"
        if $SCREEN_PY compare "$WORK/capture" "$WORK/cells" "$width" "$height" --mask-digits \
            >/dev/null; then
            sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$WORK/model_log" >"$WORK/model_end"
            return 0
        fi
    done
    $SCREEN_PY compare "$WORK/capture" "$WORK/cells" "$width" "$height" --mask-digits || true
    fail "${width}x$height: screen differs from the model"
}

# On a clock ten times as fast: the counts keep the width today's machines give them.
size_case() {
    local size=$1
    width=${size%x*}
    height=${size#*x}
    CLOCK_SCALE=10 start_krelo "$width" "$height" 2
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "$size: status $(status)"
    if [ "$height" -ge 20 ]; then
        expect_screen "$width" "$height" --tail 2
    else
        expect_small_screen "$width" "$height"
    fi
    expect_terminal_restored_as_model "$height"
    pass "$size: screen equals the model, terminal restored"
}
run_cases 5 size_case 40x25 80x50 132x43 20x5 3x2
