# The real program allocates nothing per second: runs of 1 and of 3 seconds make the
# same number of heap allocations, all of them at start and end.
source "$(dirname "$0")/lib.sh"
skip_unless valgrind
if ldd "$KRELO" | grep -q libasan; then
    echo "skipped: valgrind cannot run a sanitizer build"
    exit 77
fi
open_idle_input

# valgrind cannot run krelo under an emulator, nor a 32-bit x86 program without that C
# library's debugging symbols: there a preloaded counter counts the same calls.
if [ -n "${KRELO_EMULATOR:-}" ] || [ "$(od -An -t u2 -j 18 -N 2 "$KRELO" | tr -d ' ')" = 3 ]; then
    COUNTER=$BUILD_DIR/tests/libkrelo_alloc_count.so
    needs_preload
    [ -f "$COUNTER" ] || fail "$COUNTER is missing"
fi

# setsid: no controlling terminal, so that the terminal of whoever runs the tests stays alone.
# The runs are on the stepping clock (tests/tools/step_clock.cpp, 100,000 readings a
# second): the seconds go by as fast as krelo, even under valgrind, reads the clock, and
# each is measured and printed as on the real one. Both runs at once, each with files of
# its own.
[ -f "$STEP_CLOCK" ] || fail "$STEP_CLOCK is missing"
allocations() {
    local out=$WORK/out$1
    if [ -n "${COUNTER:-}" ]; then
        rm -f "$WORK/count$1"
        setsid -w env LD_PRELOAD="$COUNTER:$STEP_CLOCK" KRELO_CLOCK_STEP_NS=10000 \
            KRELO_ALLOC_COUNT_FILE="$WORK/count$1" "${RUN_KRELO[@]}" "$1" \
            <&3 >"$out" || fail "counted run of $1 s failed"
        grep -q "amounts is:" "$out" || fail "the $1 s run did not finish"
        sed -n 's/^\([0-9]*\) allocs$/\1/p' "$WORK/count$1"
        return
    fi
    setsid -w env LD_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_STEP_NS=10000 \
        valgrind --error-exitcode=9 --leak-check=no "$KRELO" "$1" <&3 >"$out" 2>"$WORK/valgrind$1" \
        || fail "valgrind run of $1 s failed: $(tail -5 "$WORK/valgrind$1")"
    grep -q "amounts is:" "$out" || fail "the $1 s run did not finish"
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' "$WORK/valgrind$1" | tr -d ,
}

allocations 1 >"$WORK/one" &
first=$!
three=$(allocations 3)
wait "$first" || fail "the run of 1 s failed"
one=$(cat "$WORK/one")
[ -n "$one" ] && [ "$one" = "$three" ] || fail "allocations: $one in a run of 1 s, $three in a run of 3 s"
pass "runs of 1 and 3 seconds make the same $one allocations"
