#!/usr/bin/env bash
# krelo.exe under Wine with its standard streams redirected: each report compared byte for
# byte with the host core's model stream, with the exit status. In a console (output to a
# file, input from an empty file or from an empty pipe that stays open; the console keeps
# the cleared screen), and with no console at all (every handle a file or a pipe).
#   bash windows_streams_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

: >"$work/empty"

# The runs go side by side; those with a count take the stepping clock, the fatal
# reports (which measure nothing) krelo.exe itself, whose code location is checked.
# In a console: the report goes to the file, the console shows the cleared screen.
console_run file 80 25 " 2" --stdout "$work/file.out" --stdin "$work/empty"
console_run pipe 80 25 " 2" --stdout "$work/pipe.out" --stdin-pipe

# Tails that a shell or Wine would quote otherwise: a tab before the number, quotes, words
# to be joined, a byte above 127. They reach krelo.exe through the launcher's command line
# byte for byte; input at its end keeps each run to one entry, its banner shows the length.
tails=($'\t1.5' ' "2"' ' 4 5' $' 0.5\xff' ' 3.5%')
statuses=(0 0 0 255 255)
for i in "${!tails[@]}"; do
    program=$step_exe
    [ "${statuses[$i]}" = 0 ] || program=$krelo_exe
    exe=$program console_run "tail$i" 80 25 "${tails[$i]}" --stdout "$work/tail$i.out" \
        --stdin "$work/empty"
done

# No console: Wine started with files and pipes for all three handles.
bare() {  # id program tail... (stdin as given by the caller)
    local id=$1 program=$2
    shift 2
    (cd "$work" && timeout 60 wine "$program" "$@" >"$work/$id.out" 2>"$work/$id.err")
    echo "status $?" >"$work/$id.txt"
}
# /dev/null is a device to Wine, which krelo reads by a thread one byte ahead: its end
# is known at the first poll only when that comes a real second after the start.
bare bare-null "$krelo_exe" 2 </dev/null &
bare_null=$!
bare bare-mismatch "$krelo_exe" 3.5% </dev/null &
bare_mismatch=$!
# A Unix pipe that stays open and empty: it cannot be peeked under Wine, yet it must be
# no key and no end.
exec 3< <(exec sleep 1000)
idle=$!
bare bare-pipe "$step_exe" 2 <&3 &
bare_pipe=$!
exec 3<&-

if wait_done file 30; then
    check_stream file "$work/file.out" --tail " 2" --input ""
    check_status file 0
    check_cleared file 80 25
    check_modes file
fi
if wait_done pipe 30; then
    check_stream pipe "$work/pipe.out" --tail " 2" --input-open
    check_status pipe 0
    check_cleared pipe 80 25
    check_modes pipe
fi

for i in "${!tails[@]}"; do
    id=tail$i
    wait_done "$id" 30 || continue
    check_stream "$id" "$work/$id.out" --tail "${tails[$i]}" --input ""
    check_status "$id" "${statuses[$i]}"
    [ "${statuses[$i]}" = 0 ] || check_location "$id" "$work/$id.out"
done

wait "$bare_null"
check_stream bare-null "$work/bare-null.out" --tail " 2" --input ""
check_status bare-null 0
wait "$bare_mismatch"
check_stream bare-mismatch "$work/bare-mismatch.out" --tail " 3.5%" --input ""
check_status bare-mismatch 255
check_location bare-mismatch "$work/bare-mismatch.out"
wait "$bare_pipe"
kill "$idle" 2>/dev/null
check_stream bare-pipe "$work/bare-pipe.out" --tail " 2" --input-open
check_status bare-pipe 0

finish
