#include "console/posix/terminal_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace krelo::posix;

TEST(TerminalCodes, AttributesBecomeSgrInAnsiColourOrder) {
    const std::pair<std::uint8_t, std::string> cases[] = {
        {0x07, "\x1b[0;37;40m"},    // light grey on black
        {0x17, "\x1b[0;37;44m"},    // light grey on blue
        {0x1F, "\x1b[0;97;44m"},    // white on blue
        {0x70, "\x1b[0;30;47m"},    // black on light grey
        {0x25, "\x1b[0;35;42m"},    // magenta on green
        {0x36, "\x1b[0;33;46m"},    // brown on cyan
        {0x4E, "\x1b[0;93;41m"},    // yellow on red
        {0x59, "\x1b[0;94;45m"},    // light blue on magenta
        {0x8C, "\x1b[0;91;40;5m"},  // blinking light red
        {0xF8, "\x1b[0;90;47;5m"},  // blinking dark grey on light grey
    };
    for (const auto& [attribute, sgr] : cases) {
        char out[longestCode];
        EXPECT_EQ(std::string(out, putAttribute(out, attribute)), sgr) << int(attribute);
    }
}

// What a VT100-style terminal does with the sequences krelo sends, as far as they go:
// CUP, DECSTBM, IND, DECAWM, DECTCEM, SGR and printed characters (one cell for each
// character, UTF-8 continuation bytes taking none).
struct Modes {
    int row = 1;
    int column = 1;
    int top = 1;
    int bottom = 0;  // the last row
    bool wrapPending = false;
    bool autoMargins = true;
    bool cursorShown = true;
    bool defaultColours = true;

    bool operator==(const Modes&) const = default;
};

void PrintTo(const Modes& m, std::ostream* out) {
    *out << "cursor " << m.row << ";" << m.column << (m.wrapPending ? " waiting to wrap" : "")
         << ", region " << m.top << ";" << m.bottom << (m.autoMargins ? "" : ", margins off")
         << (m.cursorShown ? "" : ", cursor hidden") << (m.defaultColours ? "" : ", colours set");
}

class TerminalModel {
  public:
    TerminalModel(int rows, int columns)
        : rows_(rows), columns_(columns), screen_(rows, std::string(columns, ' ')) {
        modes_.bottom = rows;
    }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const unsigned char c = bytes[i];
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'D') {
                index();
                i += 2;
            } else if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                i = control(bytes, i + 2);
            } else {
                if ((c & 0xC0) != 0x80) print(static_cast<char>(c));
                ++i;
            }
        }
    }

    const Modes& modes() const { return modes_; }
    const std::vector<std::string>& screen() const { return screen_; }

  private:
    std::size_t control(const std::string& bytes, std::size_t i) {
        const bool priv = i < bytes.size() && bytes[i] == '?';
        if (priv) ++i;
        std::vector<int> params{0};
        for (; i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';');
             ++i) {
            if (bytes[i] == ';') {
                params.push_back(0);
            } else {
                params.back() = params.back() * 10 + (bytes[i] - '0');
            }
        }
        if (i >= bytes.size()) return i;
        const auto param = [&](std::size_t n, int fallback) {
            return n < params.size() && params[n] > 0 ? params[n] : fallback;
        };
        switch (bytes[i]) {
            case 'H':
                modes_.row = std::min(param(0, 1), rows_);
                modes_.column = std::min(param(1, 1), columns_);
                modes_.wrapPending = false;
                break;
            case 'r':
                if (param(0, 1) < param(1, rows_) && param(1, rows_) <= rows_) {
                    modes_.top = param(0, 1);
                    modes_.bottom = param(1, rows_);
                    modes_.row = modes_.column = 1;
                    modes_.wrapPending = false;
                }
                break;
            case 'h':
            case 'l':
                if (priv && params[0] == 7) modes_.autoMargins = bytes[i] == 'h';
                if (priv && params[0] == 25) modes_.cursorShown = bytes[i] == 'h';
                break;
            case 'm':
                for (int p : params) modes_.defaultColours = p == 0;
                break;
        }
        return i + 1;
    }

    void index() {
        if (modes_.row == modes_.bottom) {
            for (int r = modes_.top; r < modes_.bottom; ++r) screen_[r - 1] = screen_[r];
            screen_[modes_.bottom - 1] = std::string(columns_, ' ');
        } else if (modes_.row < rows_) {
            ++modes_.row;
        }
    }

    void print(char c) {
        if (modes_.wrapPending) {
            modes_.column = 1;
            modes_.wrapPending = false;
            index();
        }
        screen_[modes_.row - 1][modes_.column - 1] = c;
        if (modes_.column < columns_) {
            ++modes_.column;
        } else if (modes_.autoMargins) {
            modes_.wrapPending = true;
        }
    }

    int rows_;
    int columns_;
    std::vector<std::string> screen_;
    Modes modes_;
};

std::string cursorTo(int row, int column) {
    char out[longestCode];
    return std::string(out, putCursorTo(out, row, column));
}

std::string scrollRegion(int top, int bottom) {
    char out[longestCode];
    return std::string(out, putScrollRegion(out, top, bottom));
}

std::string restore(int row, int column, std::string_view rewrite = {}) {
    char out[longestRestore];
    return std::string(out, putRestore(out, row, column, rewrite));
}

std::string attribute(std::uint8_t pc) {
    char out[longestCode];
    return std::string(out, putAttribute(out, pc));
}

// The corners a report writes to are the terminal's first and last cells; the region
// holds exactly its rows, its bottom one scrolling, the row below it never.
TEST(TerminalCodes, CursorAndRegionCountFromOne) {
    TerminalModel corners(25, 80);
    corners.feed(cursorTo(1, 1) + "a" + cursorTo(25, 80) + "z");
    EXPECT_EQ(corners.screen().front(), "a" + std::string(79, ' '));
    EXPECT_EQ(corners.screen().back(), std::string(79, ' ') + "z");

    struct Case {
        int top, bottom;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {1, 3, {"2 ", "3 ", "  ", "4 "}},
        {2, 4, {"1 ", "3 ", "4 ", "  "}},
        {1, 4, {"2 ", "3 ", "4 ", "  "}},
    };
    for (const auto& [top, bottom, after] : cases) {
        TerminalModel model(4, 2);
        model.feed(cursorTo(1, 1) + "1" + cursorTo(2, 1) + "2" + cursorTo(3, 1) + "3" +
                   cursorTo(4, 1) + "4");
        model.feed(scrollRegion(top, bottom) + cursorTo(bottom, 1) + std::string(indexCode));
        EXPECT_EQ(model.screen(), after) << top << ";" << bottom;
    }
}

// Whatever the run left set (margins off, a region, the cursor hidden, colours, the
// cursor anywhere), the restore leaves the terminal as a fresh one with the cursor at
// the writer's position; a rewritten last cell leaves it waiting to wrap, so what comes
// next starts on the next row.
TEST(TerminalCodes, RestoreUndoesEveryModeTheRunSets) {
    struct Case {
        int rows, columns, row, column;
        std::string rewrite;
        Modes after;
    };
    const Case cases[] = {
        {25, 80, 24, 1, "", {24, 1, 1, 25, false}},
        {25, 80, 25, 80, "", {25, 80, 1, 25, false}},
        {4, 10, 2, 10, attribute(0x17) + "\xe2\x94\x80", {2, 10, 1, 4, true}},
        {1024, 1024, 1024, 1024, "", {1024, 1024, 1, 1024, false}},
    };
    for (const auto& [rows, columns, row, column, rewrite, after] : cases) {
        SCOPED_TRACE(std::to_string(row) + ";" + std::to_string(column));
        TerminalModel model(rows, columns);
        model.feed(std::string(marginsOffCode) + scrollRegion(1, rows - 1) +
                   std::string(hideCursorCode) + attribute(0x1E) + cursorTo(rows - 1, 1) +
                   std::string(indexCode) + "x");
        model.feed(restore(row, column, rewrite));
        EXPECT_EQ(model.modes(), after);
        model.feed("y");
        const int next = rewrite.empty() ? row : row + 1;
        EXPECT_EQ(model.screen()[next - 1][rewrite.empty() ? column - 1 : 0], 'y');
    }
}

}  // namespace
