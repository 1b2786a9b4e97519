#!/usr/bin/env bash
# The fatal report's prompt under Wine answers one key, sent once and never again, at
# once: 1 s and 4 s after the prompt shows, long after its wait began.
#   bash windows_prompt_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

for delay in 1 4; do
    id=prompt$delay
    console_run "$id" 80 25 " 3.5%"
    wait_text "$id" "Hit any key" 20 || continue
    sleep "$delay"
    [ -f "$work/$id.done" ] && { fail "$id: ended before a key was pressed"; continue; }
    answer_prompt_once "$id" x 2 || continue
    check_status "$id" 255
done

finish
