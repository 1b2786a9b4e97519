# A terminal that cannot place its cursor (TERM=dumb, no TERM, a description without
# cursor addressing) gets the report as the lines a redirected output gets, in its own
# character set, with no escape sequence and no cursor query; keys still halt the run,
# and the fatal report's prompt still waits for one.
source "$(dirname "$0")/lib.sh"
skip_unless tic

# A description with no cursor addressing at all.
printf 'nocup|a terminal that cannot place its cursor,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n' |
    tic -o "$WORK/terminfo" - 2>/dev/null || fail "tic could not build the test description"

lines() {  # charset, then the environment
    local charset=$1
    shift
    result=$(env "$@" python3 "$E2E_DIR/pty_run.py" "$KRELO" lines "$EXPECTED_SCREEN" "$charset") ||
        fail "$* ${result#FAIL: }"
    echo "$result"
}
lines utf8 TERM=dumb
lines ascii -u TERM LANG=C LC_ALL=C
lines utf8 TERM=nocup TERMINFO="$WORK/terminfo"
