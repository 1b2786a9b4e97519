#!/usr/bin/env bash
# krelo.exe under Wine, each run in a fresh console: the console's window dumped after the
# run is compared cell by cell and attribute by attribute with the host core's model for
# the counts it shows; so are the cursor and its shape, the console's modes and the exit
# status. Runs of 2 and 4 seconds, halts by a letter, F1, Right, Home and Ctrl-C, the fatal
# reports with their prompts answered, 40 x 25 and 132 x 43 consoles, and an end in the
# pending column. The runs whose point is the layout take the stepping clock; the run of 2
# seconds, the halts (a key during a real second) and the fatal reports (which measure
# nothing) krelo.exe itself. Runs that do not depend on each other go side by side.
#   bash windows_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

entries() { page_text "$work/$1.bin" "$2" | counts_in | wc -w; }

# On the real clock: its counts are a real second's.
exe=$krelo_exe console_run run2 80 25 " 2"
console_run run4 80 25 " 4"

# A key during the run halts it after the entry of that second: the entries shown say
# at which poll the key came. Home is sent as the bytes ESC [ H: what tmux sends for its
# own Home key reaches Wine's console as virtual key 0.
halts=("letter x" "f1 F1" "ctrl-c C-c" "right Right" $'home -l \e[H')
for halt in "${halts[@]}"; do
    read -r id _ <<<"$halt"
    exe=$krelo_exe console_run "$id" 80 25 " 9"
done

# The fatal reports wait for a key before they end.
fatal=("mismatch 3.5%" "division 0.5")
for report in "${fatal[@]}"; do
    read -r id tail <<<"$report"
    exe=$krelo_exe console_run "$id" 80 25 " $tail"
done

for size in "40 25" "132 43"; do
    read -r columns rows <<<"$size"
    console_run "size$columns" "$columns" "$rows" " 2" --size "$columns" "$rows"
done

# A run whose last entry fills its row (seven-digit counts, as on the real clock under
# Wine, in 21 columns) ends in the pending column: the cursor goes to the next row,
# nothing is overwritten.
: >"$work/empty"
KRELO_CLOCK_STEP_NS=1000 console_run pending 21 25 " 1" --size 21 25 --stdin "$work/empty"

for halt in "${halts[@]}"; do
    read -r id key <<<"$halt"
    wait_text "$id" "#  1 =" 20 || continue
    # shellcheck disable=SC2086
    keys "$id" $key
done

for seconds in 2 4; do
    wait_done "run$seconds" $((seconds * 2 + 20)) || continue
    check_page "run$seconds" 80 25 --tail " $seconds"
    check_status "run$seconds" 0
done
# Wine's own drawing of a run's one-colour screen in the pane agrees too.
check_pane run4 80 25

for halt in "${halts[@]}"; do
    read -r id _ <<<"$halt"
    wait_done "$id" 20 || continue
    check_page "$id" 80 25 --tail " 9" --key-at "$(entries "$id" 80)"
    check_status "$id" 0
done

for report in "${fatal[@]}"; do
    read -r id tail <<<"$report"
    wait_text "$id" "Hit any key" 10 || continue
    sleep 0.5
    [ -f "$work/$id.done" ] && fail "$id: ended before a key was pressed"
    answer_prompt "$id" x 20 || continue
    check_page "$id" 80 25 --tail " $tail"
    check_status "$id" 255
    page_text "$work/$id.bin" 80 >"$work/$id.text"
    check_location "$id" "$work/$id.text"
done

for size in "40 25" "132 43"; do
    read -r columns rows <<<"$size"
    id=size$columns
    wait_done "$id" 30 || continue
    check_page "$id" "$columns" "$rows" --tail " 2"
    check_status "$id" 0
done

if wait_done pending 30; then
    check_page pending 21 25 --tail " 1" --input ""
    check_status pending 0
fi

finish
