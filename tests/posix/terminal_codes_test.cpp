#include "console/posix/terminal_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(TerminalCodes, RestoreTurnsTheMarginsOnAndResetsTheRegionBeforePlacingTheCursor) {
    char out[longestCode];
    EXPECT_EQ(std::string(out, putRestore(out, 24, 1)), "\x1b[?7h\x1b[r\x1b[24;1H\x1b[0m\x1b[?25h");
    EXPECT_EQ(std::string(out, putRestore(out, 1024, 1024)),
              "\x1b[?7h\x1b[r\x1b[1024;1024H\x1b[0m\x1b[?25h");
}

TEST(TerminalCodes, CursorAndRegionCountFromOne) {
    char out[longestCode];
    EXPECT_EQ(std::string(out, putCursorTo(out, 1, 1)), "\x1b[1;1H");
    EXPECT_EQ(std::string(out, putCursorTo(out, 25, 80)), "\x1b[25;80H");
    EXPECT_EQ(std::string(out, putScrollRegion(out, 1, 24)), "\x1b[1;24r");
}

}  // namespace
