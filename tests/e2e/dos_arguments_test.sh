#!/usr/bin/env bash
# Every argument of tests/data/arguments.tsv that a DOS command line can carry, given to
# KRELO.COM in DOSBox with both streams redirected (a key waiting in the input, so a run
# stops after its first second). Each output must be the byte stream, and each exit status
# the one, that the host build gives for the same command tail: DOS reads every argument
# as Linux does. Several DOSBox sessions share the rows, at once.
#   bash dos_arguments_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=dos_lib.sh
source "$(dirname "$0")/dos_lib.sh" "$1"

sessions=5

# The argument column's escapes (\t \n \r \\ \xHH) as bytes.
unescape() { printf '%b' "$1"; }

# A DOS command line holds at most 126 bytes after the program's name, ends at the first
# carriage return, and takes no line feed or NUL; < > | are COMMAND.COM's redirections.
carried() {  # escaped-argument
    case $1 in *'\r'* | *'\n'* | *'\x0'[0aAdD]* | *'<'* | *'>'* | *'|'*) return 1 ;; esac
    local LC_ALL=C tail
    tail=" $(unescape "$1")"
    [ "${#tail}" -le 126 ]
}

arguments=()
while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    argument=${line%%$'\t'*}
    if carried "$argument"; then
        arguments+=("$argument")
    fi
done <"$repo/tests/data/arguments.tsv"
[ "${#arguments[@]}" -gt 0 ] || { echo "FAIL: no rows read from the table"; exit 1; }
echo "${#arguments[@]} arguments a DOS command line can carry:"
for i in "${!arguments[@]}"; do echo "  arg$i ${arguments[$i]}"; done

# Row i runs on drive i % sessions; its output is Ai.TXT there. A batch file doubles %.
for part in $(seq 0 $((sessions - 1))); do
    new_drive "part$part"
done
for i in "${!arguments[@]}"; do
    drive=$work/part$((i % sessions))
    line=$(unescape "${arguments[$i]}")
    bat "KRELO ${line//%/%%} < KEY.TXT > A$i.TXT"
    status_of "arg$i"
done
# A session's failure (it did not end by itself) is counted here, outside its subshell.
pids=()
for part in $(seq 0 $((sessions - 1))); do
    drive=$work/part$part
    (run_session vga "part$part"; exit "$failures") &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || failures=$((failures + 1))
done

for i in "${!arguments[@]}"; do
    drive=$work/part$((i % sessions))
    tail=" $(unescape "${arguments[$i]}")"
    name=arg$i
    check_stream "$name" "A$i.TXT" --tail "$tail" --input x
    expected=$(sed -n 's/^status \([0-9]*\),.*/\1/p' "$work/$name.tool" 2>/dev/null)
    got=$(tr -d '\r' <"$drive/STATUS.TXT" 2>/dev/null | awk -v n="arg$i" '$1 == n { print $2 }')
    if [ "$got" != "${expected:-?}" ]; then
        fail "$name: exit status ${got:-unknown}, the host build's ${expected:-unknown}"
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "PASS: ${#arguments[@]} arguments read by KRELO.COM as by the host build"
