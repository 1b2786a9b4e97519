# A terminal that cannot place its cursor (TERM=dumb, no TERM, a description without
# cursor addressing) gets the report as the lines a redirected output gets, in its own
# character set, with no escape sequence and no cursor query; keys still halt the run,
# and the fatal report's prompt still waits for one. A TERM that names no description on
# the machine is none of these: it gets the full-screen report in colour.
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

# TERM=nosuchterm in a tmux pane: the whole screen, colours included, equals the model's.
unknown_term() {
    local RUN_KRELO=(env TERM=nosuchterm "${RUN_KRELO[@]}")
    CLOCK_SCALE=10 start_krelo 80 25 2
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "TERM=nosuchterm: status $(status)"
    expect_screen 80 25 --tail 2
    expect_terminal_restored_as_model 25
    pass "TERM=nosuchterm: the full-screen colour report, equal to the model; terminal restored"
}
unknown_term
