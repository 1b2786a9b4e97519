#include "console/windows/window_view.h"

namespace krelo::windows {
namespace {

// low wins when the range is empty: a window as large as the buffer starts at 0.
int within(int value, int low, int high) {
    if (value > high) value = high;
    return value < low ? low : value;
}

}  // namespace

WindowPlacement placementAfter(const WindowView& seen, const WindowView& now, int modelLeft,
                               int modelTop) {
    // A window only moved is the user looking through the buffer: left alone.
    const bool resized = now.bufferColumns != seen.bufferColumns ||
                         now.bufferRows != seen.bufferRows || now.columns != seen.columns ||
                         now.rows != seen.rows;
    WindowPlacement placement{resized, false, now.left, now.top};
    if (!placement.repaint) return placement;
    placement.left = within(modelLeft, 0, now.bufferColumns - now.columns);
    placement.top = within(modelTop, 0, now.bufferRows - now.rows);
    placement.moveWindow = placement.left != now.left || placement.top != now.top;
    return placement;
}

}  // namespace krelo::windows
