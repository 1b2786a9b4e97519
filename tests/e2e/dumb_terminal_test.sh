# A terminal that cannot place its cursor (TERM=dumb, no TERM, a description without
# cursor addressing) gets the report as the lines a redirected output gets, in its own
# character set, with no escape sequence and no cursor query; keys still halt the run,
# and the fatal report's prompt still waits for one.
source "$(dirname "$0")/lib.sh"
skip_unless tic

# A description with no cursor addressing at all.
printf 'nocup|a terminal that cannot place its cursor,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n' |
    tic -o "$WORK/terminfo" - 2>/dev/null || fail "tic could not build the test description"
TERMINFO_DIR=$WORK/terminfo

# The runs are about lines and keys, not the real second: a clock ten times as fast.
lines() {  # "charset environment..."
    local words
    read -r -a words <<<"$1"
    result=$(env "${words[@]:1}" KRELO_TEST_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_SCALE=10 \
        python3 "$E2E_DIR/pty_run.py" "$KRELO" lines "$EXPECTED_SCREEN" "${words[0]}") ||
        fail "${words[*]:1} ${result#FAIL: }"
    echo "$result"
}
run_cases 3 lines "utf8 TERM=dumb" "ascii -u TERM LANG=C LC_ALL=C" \
    "utf8 TERM=nocup TERMINFO=$TERMINFO_DIR"
