#!/usr/bin/env bash
# DOS reads every argument of tests/data/arguments.tsv as Linux does.
# - ARGTAB.COM, KRELO.COM's argument reading built the same way, reads every row of the
#   table in one start; each reading (the double's pattern and the seconds, or absent,
#   mismatch, overflow) must be the table's, which the host's unit test holds to.
# - KRELO.COM itself, through COMMAND.COM's command line, with both streams redirected (a
#   key waiting in the input, so a run stops after its first second): every row a DOS
#   command line can carry that ends the run at once, and a few rows that run, on the
#   stepping clock (KRELOSTP.COM). Each output must be the byte stream, and each exit
#   status the one, that the host build gives for the same command tail.
#   bash dos_arguments_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../dos/dos_lib.sh
source "$(dirname "$0")/../dos/dos_lib.sh" "$1"

table=$repo/tests/data/arguments.tsv
# Rows that run, by KRELOSTP.COM: blanks joined, a hexadecimal and a letter suffix.
clock_rows=('4 5' '&h20' '30 DAYS' '999.4')

# ---- Every row, read by ARGTAB.COM --------------------------------------------------------

# The records ARGTAB reads (each tail's length, two bytes, and its bytes) and the lines
# it must write, from the table's columns.
python3 - "$table" "$work/ARGS.BIN" "$work/readings.expected" <<'PY' ||
import re
import struct
import sys

table, records_path, expected_path = sys.argv[1:]

def unescaped(text):
    escapes = {"t": b"\t", "n": b"\n", "r": b"\r"}
    out, i = bytearray(), 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            c = text[i + 1]
            if c == "x" and re.fullmatch("[0-9a-fA-F]{2}", text[i + 2:i + 4]):
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            out += escapes.get(c, c.encode("latin-1"))
            i += 2
        else:
            out += text[i].encode("latin-1")
            i += 1
    return bytes(out)

records, lines = bytearray(), []
for row in open(table, encoding="latin-1"):
    row = row.rstrip("\n")
    if not row or row.startswith("#"):
        continue
    argument, x, seconds = row.split("\t")[:3]
    tail = unescaped(argument)
    records += struct.pack("<H", len(tail)) + tail
    if x in ("absent", "mismatch", "overflow"):
        lines.append(x + " -")
    else:
        value = float.fromhex(x) if x.lower().startswith(("0x", "-0x")) else float(x)
        lines.append("%016x %s" % (struct.unpack("<Q", struct.pack("<d", value))[0], seconds))
open(records_path, "wb").write(records)
open(expected_path, "wb").write("".join(line + "\r\n" for line in lines).encode())
PY
    { echo "FAIL: the table could not be read"; exit 1; }
rows=$(wc -l <"$work/readings.expected")
[ "$rows" -gt 0 ] || { echo "FAIL: no rows read from the table"; exit 1; }

# ---- Rows for KRELO.COM ---------------------------------------------------------------------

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

# Rows that end at once: a type mismatch or an overflow, or a duration of 0 seconds.
arguments=()
while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    argument=${line%%$'\t'*}
    seconds=${line#*$'\t'*$'\t'}
    seconds=${seconds%%$'\t'*}
    [ "$seconds" = - ] || [ "$seconds" = 0 ] || continue
    if carried "$argument"; then
        arguments+=("$argument")
    fi
done <"$table"
for row in "${clock_rows[@]}"; do
    cut -f1 "$table" | grep -xF -- "$row" >/dev/null || fail "the clock row \"$row\" is not in the table"
done
echo "$rows rows for ARGTAB; ${#arguments[@]} that end at once for KRELO and" \
    "${#clock_rows[@]} that run for KRELOSTP:"
for i in "${!arguments[@]}"; do echo "  arg$i ${arguments[$i]}"; done
for i in "${!clock_rows[@]}"; do echo "  clock$i ${clock_rows[$i]}"; done

# One session reads the table and runs the rows that end at once; the rows that run go
# beside it. A batch file doubles %.
new_drive table
cp "$dos/ARGTAB.COM" "$work/ARGS.BIN" "$drive/"
bat "ARGTAB < ARGS.BIN > READINGS.TXT"
status_of argtab
for i in "${!arguments[@]}"; do
    line=$(unescape "${arguments[$i]}")
    bat "KRELO ${line//%/%%} < KEY.TXT > A$i.TXT"
    status_of "arg$i"
done
new_drive clock
for i in "${!clock_rows[@]}"; do
    bat "KRELOSTP ${clock_rows[$i]//%/%%} < KEY.TXT > C$i.TXT"
    status_of "clock$i"
done
# A session's failure (it did not end by itself) is counted here, outside its subshell.
pids=()
for part in table clock; do
    drive=$work/$part
    (run_session vga "$part"; exit "$failures") &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || failures=$((failures + 1))
done

drive=$work/table
check_status argtab 0
compare readings "$work/readings.expected" "$drive/READINGS.TXT" 0

# A KRELO.COM run against the host build's stream and status for the same tail.
check_krelo() {  # name file escaped-argument [--stepped n]
    local name=$1 file=$2 tail expected got
    tail=" $(unescape "$3")"
    check_stream "$name" "$file" "${@:4}" --tail "$tail" --input x
    expected=$(sed -n 's/^status \([0-9]*\),.*/\1/p' "$work/$name.tool" 2>/dev/null)
    got=$(tr -d '\r' <"$drive/STATUS.TXT" 2>/dev/null | awk -v n="$name" '$1 == n { print $2 }')
    if [ "$got" != "${expected:-?}" ]; then
        fail "$name: exit status ${got:-unknown}, the host build's ${expected:-unknown}"
    fi
}
for i in "${!arguments[@]}"; do
    check_krelo "arg$i" "A$i.TXT" "${arguments[$i]}"
done
drive=$work/clock
for i in "${!clock_rows[@]}"; do
    check_krelo "clock$i" "C$i.TXT" "${clock_rows[$i]}" --stepped 1
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "PASS: $rows arguments read by ARGTAB.COM and $((${#arguments[@]} + ${#clock_rows[@]}))" \
    "by KRELO.COM or KRELOSTP.COM as by the host build"
