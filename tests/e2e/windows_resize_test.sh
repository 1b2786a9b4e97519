#!/usr/bin/env bash
# krelo.exe under Wine, its console resized during the run or at the fatal report's
# prompt and put back (by the launcher, as `mode con` would): the console's window after
# the run equals the host core's model, characters and attributes; so do the cursor,
# the modes and the status.
#   bash windows_resize_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

# The runs take krelo.exe on the real clock, whose seconds leave the resizes their time
# in the run; they go side by side.
# Shrunk to a quarter, shrunk a little, and grown beyond the start, each well after
# krelo has taken the console over.
cases=("quarter 1800 40 10" "shrunk 1800 60 20" "grown 1800 100 30")
for case in "${cases[@]}"; do
    read -r id after columns rows <<<"$case"
    exe=$krelo_exe console_run "$id" 80 25 " 5" --resize-during "$after" "$columns" "$rows"
done
# Resized while the fatal report's prompt waits (it comes within a second or two), put
# back two seconds later, then answered: the report as it stands.
exe=$krelo_exe console_run prompt 80 25 " 0.5" --resize-during 4000 40 10

for case in "${cases[@]}"; do
    read -r id _ <<<"$case"
    wait_done "$id" 60 || continue
    check_page "$id" 80 25 --tail " 5"
    check_status "$id" 0
done

if wait_text prompt "Hit any key" 20; then
    # Until two seconds after the console was put back, six after the start.
    while [ "$(($(date +%s) - $(stat -c %Y "$work/prompt.sh")))" -lt 7 ]; do sleep 0.2; done
    [ -f "$work/prompt.done" ] && fail "prompt: ended before a key was pressed"
    if answer_prompt prompt x 20; then
        check_page prompt 80 25 --tail " 0.5"
        check_status prompt 255
    fi
fi

finish
