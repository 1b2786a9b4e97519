/*
 * Checks what placementAfter decides when the window differs from the one the model was drawn in:
 * whether to repaint, and whether and where to move the window. A new window size asks for a
 * repaint and for the model's corner, kept within the buffer: 120 rows and a window of 30 allow a
 * top of at most 120 - 30 = 90, not 100. Scrolling alone changes nothing.
 */
#include "console/windows/window_view.h"

#include <gtest/gtest.h>

namespace {

using krelo::windows::placementAfter;
using krelo::windows::WindowView;

// The model written at column 0, row 100 of a 80 x 300 buffer, seen in an 80 x 25 window.
constexpr WindowView start{80, 300, 0, 100, 80, 25};

TEST(WindowView, ASizeChangeRepaintsAndBringsTheWindowBackToTheModel) {
    struct Case {
        const char* what;
        WindowView now;
        bool repaint;
        bool move;
        // Checked even when no move is expected; then it is where the window already stands, such
        // as top 40 after the user's scroll.
        int left;
        int top;
    };
    const Case cases[] = {
        {"unchanged", start, false, false, 0, 100},
        {"shrunk in place", {80, 300, 0, 100, 60, 20}, true, false, 0, 100},
        {"shrunk and scrolled to the bottom", {80, 300, 0, 280, 60, 20}, true, true, 0, 100},
        {"grown upwards", {100, 300, 0, 95, 100, 30}, true, true, 0, 100},
        {"buffer rewrapped to a narrow window", {60, 300, 0, 100, 60, 20}, true, false, 0, 100},
        {"grown beyond the buffer's end", {80, 120, 0, 90, 80, 30}, true, false, 0, 90},
        {"narrowed in a wide buffer", {200, 300, 50, 100, 60, 25}, true, true, 0, 100},
        {"scrolled back by the user", {80, 300, 0, 40, 80, 25}, false, false, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = placementAfter(start, c.now, 0, 100);
        EXPECT_EQ(placement.repaint, c.repaint);
        EXPECT_EQ(placement.moveWindow, c.move);
        EXPECT_EQ(placement.left, c.left);
        EXPECT_EQ(placement.top, c.top);
    }
}

}  // namespace
