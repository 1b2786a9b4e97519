// Every fixed text of the report. Bytes are code page 437: 196 is the single line.
#pragma once

#include <array>
#include <string_view>

namespace krelo::report {

namespace detail {
constexpr std::array<char, 55> makeRuleLine() {
    std::array<char, 55> line{};
    line[0] = ' ';
    for (std::size_t i = 1; i < line.size(); ++i) line[i] = '\xC4';
    return line;
}
constexpr std::array<char, 55> ruleLineBytes = makeRuleLine();
}  // namespace detail

// One blank and 54 single horizontal lines.
constexpr std::string_view ruleLine{detail::ruleLineBytes.data(), detail::ruleLineBytes.size()};
constexpr std::string_view indent = "      ";

// The fixed banner lines are all 55 characters long; the second is blanks only.
constexpr std::string_view bannerBlank = "                                                       ";
constexpr std::string_view counterBefore = "  A counter is incremented for each of ";
constexpr std::string_view counterAfter = " seconds.";
constexpr std::string_view factorLine = "  The resulting factor varies with effective cpu speed.";
constexpr std::string_view environmentLine =
    "  Run with and without LAN, MS Windows, etc. installed.";
constexpr std::string_view usageLine = "  Usage: krelo  [ 1 - 999 ]   ...default is 30 seconds.";
constexpr std::string_view haltHintLine = "         pressing any key during run will halt program.";

constexpr std::string_view entryStart = "   #";
constexpr std::string_view indexPicture = "###";
constexpr std::string_view entryEquals = " =  ";
constexpr std::string_view countPicture = "###,###";

constexpr std::string_view haltingLine = " ********* Halting due to operator request. ***********";

constexpr std::string_view averageBefore = "The average of the ";
constexpr std::string_view averageAfter = " amounts is:  ";
constexpr std::string_view recordLine = "Record this amount,   and the environment in";
constexpr std::string_view comparisonLine = "which it was run in for comparison purposes.";

// A row ends once an entry leaves the cursor beyond this column.
constexpr int lastEntryColumn = 48;

static_assert(ruleLine.size() == 55 && bannerBlank.size() == 55 && factorLine.size() == 55 &&
              environmentLine.size() == 55 && usageLine.size() == 55 && haltHintLine.size() == 55 &&
              haltingLine.size() == 55);

}  // namespace krelo::report
