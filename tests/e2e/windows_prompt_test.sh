#!/usr/bin/env bash
# The fatal report's prompt under Wine answers one key, sent once and never again, at
# once: 1 s and 4 s after the prompt shows, long after its wait began.
#   bash windows_prompt_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

# Side by side; the report measures nothing, so krelo.exe itself.
for delay in 1 4; do
    exe=$krelo_exe console_run "prompt$delay" 80 25 " 3.5%"
done
for delay in 1 4; do
    id=prompt$delay
    wait_text "$id" "Hit any key" 20 || continue
    ( sleep "$delay"
      [ -f "$work/$id.done" ] && { fail "$id: ended before a key was pressed"; exit 1; }
      answer_prompt_once "$id" x 5 || exit 1
      check_status "$id" 255
      [ "$failures" -eq 0 ] ) >"$work/$id.checks" 2>&1 &
    eval "checks_$delay=\$!"
done
for delay in 1 4; do
    id=prompt$delay
    pid_var=checks_$delay
    [ -n "${!pid_var:-}" ] || continue
    wait "${!pid_var}" || failures=$((failures + 1))
    cat "$work/$id.checks"
done

finish
