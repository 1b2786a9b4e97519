#!/usr/bin/env python3
"""Screens for the end-to-end tests.

  screen.py counts CAPTURE           the counts of the entries shown, one per line
  screen.py compare CAPTURE CELLS W H [--mask-digits] [--found FOUND] [--ascii-rule]
      compares a `tmux capture-pane -p -e -N` dump with the cells (character and
      attribute bytes, row by row) that krelo_expected_screen printed: characters and
      colours of every cell. Exit status 1 and a list of the differing rows otherwise.
      --mask-digits: digits compare equal to each other (for counts that scrolled away).
      --found: the tool's --found file; those cells are in the terminal's own colours.
      --ascii-rule: the rule line in dashes, as krelo draws it outside a UTF-8 locale.
  screen.py text CELLS W H           the cells as text rows, as capture-pane -p -N shows them
"""
import re
import sys

# PC colours 0-7 in ANSI order (black, blue, green, cyan, red, magenta, brown, grey).
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
CP437_SPECIAL = {0xC4: "\u2500"}
ASCII_RULE = False


def pc_colour(n):
    return PC_TO_ANSI[n & 7] + (8 if n & 8 else 0)


def cp437(byte):
    if byte == 0xC4 and ASCII_RULE:
        return "-"
    if byte in CP437_SPECIAL:
        return CP437_SPECIAL[byte]
    return bytes([byte]).decode("cp437")


def expected_cells(path, width, height, found_path=None):
    data = open(path, "rb").read()
    found = open(found_path, "rb").read() if found_path else bytes(width * height)
    rows = []
    for r in range(height):
        row = []
        for c in range(width):
            i = 2 * (r * width + c)
            ch, attr = data[i], data[i + 1]
            if found[r * width + c]:
                row.append((cp437(ch), None, None))
                continue
            row.append((cp437(ch), pc_colour(attr & 0x0F), pc_colour((attr >> 4) & 0x07)))
        rows.append(row)
    return rows


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def captured_cells(path, width, height):
    text = open(path, encoding="utf-8").read()
    fg = bg = None
    rows = []
    for line in text.split("\n")[:height]:
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")]
                for p in params:
                    if p == 0:
                        fg = bg = None
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = None
                pos = m.end()
                continue
            row.append((line[pos], fg, bg))
            pos += 1
        row += [(" ", None, None)] * (width - len(row))
        rows.append(row[:width])
    while len(rows) < height:
        rows.append([(" ", None, None)] * width)
    return rows


def show(row):
    return "".join(ch for ch, _, _ in row)


def masked(rows):
    return [[("9" if ch.isdigit() else ch, fg, bg) for ch, fg, bg in row] for row in rows]


def compare(capture, cells, width, height, mask=False, found=None):
    want = expected_cells(cells, width, height, found)
    got = captured_cells(capture, width, height)
    if mask:
        want, got = masked(want), masked(got)
    bad = 0
    for r in range(height):
        if want[r] != got[r]:
            bad += 1
            cols = [c for c in range(width) if want[r][c] != got[r][c]]
            print(f"row {r + 1} differs from column {cols[0] + 1}:")
            print(f"  want |{show(want[r])}| colours {want[r][cols[0]][1:]}")
            print(f"  got  |{show(got[r])}| colours {got[r][cols[0]][1:]}")
    return 1 if bad else 0


ENTRY = re.compile(r"#\s*%?(\d+) =\s+(%?-?[\d,]+)")


def counts(capture):
    # Rows joined end to end, so that an entry wrapped at the right edge reads whole; an
    # entry never spans a line end, whose row is padded with blanks.
    rows = SGR.sub("", open(capture, encoding="utf-8").read()).split("\n")
    for _, count in ENTRY.findall("".join(rows)):
        print(count.lstrip("%").replace(",", ""))


def main(argv):
    if len(argv) >= 2 and argv[1] == "counts":
        counts(argv[2])
        return 0
    if len(argv) >= 6 and argv[1] == "compare":
        options = argv[6:]
        global ASCII_RULE
        ASCII_RULE = "--ascii-rule" in options
        found = None
        if "--found" in options and options.index("--found") + 1 < len(options):
            found = options[options.index("--found") + 1]
        return compare(argv[2], argv[3], int(argv[4]), int(argv[5]), "--mask-digits" in options,
                       found)
    if len(argv) == 5 and argv[1] == "text":
        for row in expected_cells(argv[2], int(argv[3]), int(argv[4])):
            print(show(row))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
