# Standard streams that are not the console: files, pipes, /dev/null and /dev/full, each
# output compared byte for byte with the model's stream for the counts it printed.
source "$(dirname "$0")/lib.sh"

open_idle_input

# The counts in a redirected report, in order.
counts_of() {
    tr -d '\r' <"$1" | tr -d '\n' | { grep -oE '#[ %]*[0-9]+ =  %?-?[0-9,]+' || true; } \
        | sed 's/.*=  %\{0,1\}//; s/,//g'
}

# expect_stream FILE [expected_screen options...]: FILE equals the model's stream.
expect_stream() {
    local file=$1
    shift
    mapfile -t counts < <(counts_of "$file")
    "$EXPECTED_SCREEN" --stream "$@" "${counts[@]}" >"$WORK/want" 2>/dev/null
    # The fake places a fatal error at 0001:2345; the real address differs by build.
    sed -E 's/address [0-9A-F]{4}:[0-9A-F]{4}/address 0001:2345/' "$file" >"$WORK/got"
    cmp "$WORK/want" "$WORK/got" || {
        diff <(od -c "$WORK/want") <(od -c "$WORK/got") | head -20 >&2
        fail "$file differs from the model's stream ($*)"
    }
}

# Every run here has no controlling terminal (setsid): with its streams redirected, krelo
# must not reach the terminal of whoever runs the tests through /dev/tty. Their point is
# the stream, not the real second: they run on the stepping clock (100,000 a second, a
# count that fills its field), all but the one that watches entries arrive as they are
# measured.
CLOCK_STEP_NS=10000
run() { # run STATUS_WANTED ARGS... ; output in $WORK/out, stdin as given by the caller
    local want=$1
    shift
    local got=0
    clock_words
    setsid -w "${CLOCK_WORDS[@]}" "${RUN_KRELO[@]}" "$@" >"$WORK/out" || got=$?
    [ "$got" = "$want" ] || fail "krelo $*: status $got, want $want"
}

# An empty input ends the run right after the first entry, with no line end.
run 0 3 </dev/null
expect_stream "$WORK/out" --tail 3 --input ""
[ "$(counts_of "$WORK/out" | wc -l)" = 1 ] || fail "/dev/null: not exactly one entry"
tail -c 2 "$WORK/out" | od -c | grep -q '\\r' && fail "/dev/null: a line end after the entry"
pass "stdin /dev/null: banner and first entry, status 0"

# A one-byte file is one key: the halting line after the first entry.
printf 'q' >"$WORK/key"
run 0 3 <"$WORK/key"
expect_stream "$WORK/out" --tail 3 --input q
grep -q 'Halting due to operator request' "$WORK/out" || fail "no halting line"
pass "stdin of one byte: halts after the first entry"

# A closed standard input counts as its end.
run 0 3 <&-
expect_stream "$WORK/out" --tail 3 --input ""
pass "closed stdin: ends after the first entry"

# A pipe that stays open with nothing in it lets the run go its full length.
run 0 4 <&3
expect_stream "$WORK/out" --tail 4 --input-open
[ "$(counts_of "$WORK/out" | wc -l)" = 4 ] || fail "open pipe: not four entries"
grep -q 'The average of the  4  amounts is:' "$WORK/out" || fail "open pipe: no average"
pass "4-second run into a file equals the model's stream"

# A standard input that cannot be read is no key and no end: open for writing only, as
# nohup leaves it, the run goes its full length as with an open, empty pipe.
: >"$WORK/write_only"
for input in /dev/null "$WORK/write_only"; do
    run 0 3 0>"$input"
    n=$(counts_of "$WORK/out" | wc -l)
    [ "$n" = 3 ] || fail "stdin $input for writing only: $n entries, want 3"
    expect_stream "$WORK/out" --tail 3 --input-open
done
pass "stdin open for writing only: all entries and the average"

# The same from a terminal through nohup, which reopens such a standard input so.
printf '#!/bin/sh\nexec nohup %s "$@"\n' "$(printf '%q ' "${RUN_KRELO[@]}")" >"$WORK/nohup_krelo"
chmod +x "$WORK/nohup_krelo"
REDIRECT="> $WORK/nohup_out" KRELO=$WORK/nohup_krelo start_krelo 80 25 3
wait_for_end 30
[ "$(status)" = 0 ] || fail "nohup krelo 3 > file: status $(status)"
n=$(counts_of "$WORK/nohup_out" | wc -l)
[ "$n" = 3 ] || fail "nohup krelo 3 > file: $n entries, want 3"
expect_stream "$WORK/nohup_out" --tail 3 --input-open
pass "nohup krelo 3 > file from a terminal: all entries and the average"

# Each entry reaches the file before the next second is measured. The file is there
# before krelo starts, so the first look never races the shell's redirection. This run
# is on the real clock: its entries come one per two real seconds, and its stream equals
# the model's for the counts it printed.
: >"$WORK/live"
setsid -w "${RUN_KRELO[@]}" 2 <&3 >"$WORK/live" &
live=$!
seen=""
first=""
second=""
# Whether it still runs is asked before the file is read: the last entry and the end
# come together, and the look after the end still sees that entry.
for _ in $(seq 1 400); do
    running=yes
    kill -0 "$live" 2>/dev/null || running=no
    n=$(counts_of "$WORK/live" | wc -l)
    case "$n" in 1 | 2) seen="$seen$n" ;; esac
    [ "$n" -lt 1 ] || [ -n "$first" ] || first=$EPOCHREALTIME
    [ "$n" -lt 2 ] || [ -n "$second" ] || second=$EPOCHREALTIME
    [ "$running" = yes ] || break
    sleep 0.05
done
wait "$live" || fail "live run failed"
case "$seen" in *1*2*) ;; *) fail "entries did not arrive one by one (saw '$seen')" ;; esac
# Each entry waits for a second to start, then counts a whole one: a load can only make
# the gap longer than a real second.
awk -v a="$first" -v b="$second" 'BEGIN { exit !(b - a >= 1) }' ||
    fail "the second entry came $(awk -v a="$first" -v b="$second" 'BEGIN { print b - a }') s after the first, less than a real second"
expect_stream "$WORK/live" --tail 2 --input-open
pass "entries reach the file as they are measured"

# Failed writes are ignored: no signal, status 0.
run 0 2 <&3 >/dev/full
status=0
clock_words
setsid -w "${CLOCK_WORDS[@]}" "${RUN_KRELO[@]}" 2 <&3 | head -c 20 >"$WORK/head" || true
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "closed pipe: status $status"
[ "$(wc -c <"$WORK/head")" = 20 ] || fail "closed pipe: head got $(wc -c <"$WORK/head") bytes"
pass "/dev/full and a closed pipe: status 0"

# The fatal report without its prompt, and no wait, when a stream is redirected.
for case in "3.5%:--tail 3.5%" "1E400:--tail 1E400" "0.5:--tail 0.5"; do
    arg=${case%%:*}
    timeout 10 setsid -w "${RUN_KRELO[@]}" "$arg" <&3 >"$WORK/out" && fail "krelo $arg: status 0" || got=$?
    [ "$got" = 255 ] || fail "krelo $arg: status $got, want 255"
    expect_stream "$WORK/out" ${case#*:} --input-open
    grep -q 'Hit any key' "$WORK/out" && fail "krelo $arg: prompt written"
done
pass "fatal reports into a file: status 255, no prompt"

# The command line: words joined with one blank, any bytes, any length. With an empty
# input each run ends after its first entry, so only the banner's duration is looked at.
banner_seconds() { tr -d '\r' <"$WORK/out" | sed -n 's/.*for each of  *\([0-9]*\)  seconds\./\1/p'; }
check_argument() {
    local want=$1
    shift
    run 0 "$@" </dev/null
    [ "$(banner_seconds)" = "$want" ] || fail "krelo ${1:0:20}... ($# words): banner says $(banner_seconds), want $want"
}
check_argument 45 4 5
check_argument 45 "   4" "" 5
check_argument 3 $'3\r5'
check_argument 30 $'\xff\x80\xc4'
check_argument 30 $(yes ab | head -n 20000)
# 20000 numbers joined read as one number of some 90000 digits: too large for a double.
run 255 $(seq 1 20000) </dev/null
grep -q '^Overflow in module ZRQKRELO' <(tr -d '\r' <"$WORK/out") || fail "many numbers: no Overflow report"
check_argument 7 "7$(head -c 100000 /dev/zero | tr '\0' ' ')x"
pass "command line: words joined, any bytes and lengths"
