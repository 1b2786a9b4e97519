// Whole-screen comparisons: the printer's model and the fake display as rows of text
// and attributes, and expected screens built from rows of text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_printer.h"
#include "fake_platform.h"

namespace screens {

// A whole screen: each row's characters, each row's attributes (one byte a cell).
struct Screen {
    std::vector<std::string> text;
    std::vector<std::string> attributes;
    friend bool operator==(const Screen&, const Screen&) = default;
};

inline const std::string rule = " " + std::string(54, '\xC4');

inline Screen modelOf(const krelo::ConsolePrinter& printer) {
    Screen screen;
    for (int r = 1; r <= printer.height(); ++r) {
        std::string text, attributes;
        for (int c = 1; c <= printer.width(); ++c) {
            text += static_cast<char>(printer.cell(r, c).character);
            attributes += static_cast<char>(printer.cell(r, c).attribute);
        }
        screen.text.push_back(text);
        screen.attributes.push_back(attributes);
    }
    return screen;
}

inline Screen displayOf(const fake::Machine& m) {
    Screen screen;
    for (int r = 0; r < m.rows; ++r) {
        std::string text, attributes;
        for (int c = 0; c < m.columns; ++c) {
            const auto& cell = m.screen[static_cast<std::size_t>(r * m.columns + c)];
            text += static_cast<char>(cell.character);
            attributes += static_cast<char>(cell.attribute);
        }
        screen.text.push_back(text);
        screen.attributes.push_back(attributes);
    }
    return screen;
}

// Rows of text padded with blanks to the width, every cell in one attribute; rows not
// given are blank.
inline Screen expected(std::vector<std::string> rows, int width = 80, int height = 25,
                       std::uint8_t attribute = 0x17) {
    Screen screen;
    for (int r = 0; r < height; ++r) {
        std::string text =
            r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
        text.resize(static_cast<std::size_t>(width), ' ');
        screen.text.push_back(text);
        screen.attributes.push_back(
            std::string(static_cast<std::size_t>(width), static_cast<char>(attribute)));
    }
    return screen;
}

// Readable failure output: rows with their numbers, 196 shown as '-'.
inline void PrintTo(const Screen& screen, std::ostream* os) {
    for (std::size_t r = 0; r < screen.text.size(); ++r) {
        std::string shown = screen.text[r];
        for (char& c : shown) {
            if (c == '\xC4') c = '-';
        }
        *os << "\n" << (r + 1 < 10 ? " " : "") << r + 1 << "|" << shown << "|";
    }
}

// The model, and the display the backend calls produced, both equal to `want`.
inline void expectScreen(const krelo::ConsolePrinter& printer, const Screen& want) {
    EXPECT_EQ(modelOf(printer), want) << "model";
    EXPECT_EQ(displayOf(fake::machine()), want) << "display mirror";
}

}  // namespace screens
