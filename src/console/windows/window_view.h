// Where the console's window stands in its screen buffer, and what a change of it asks
// of the display: the model stays where it was written in the buffer; after the window
// or the buffer changed size, the model is written again and the window is brought back
// to the model's top-left corner as far as the buffer allows. A window that only moved
// (scrolled through the buffer by the user) is left where it is.
// Pure: no Windows header, so the host's tests check it too.
#pragma once

namespace krelo::windows {

struct WindowView {
    int bufferColumns;
    int bufferRows;
    int left;  // the window's first column and row in the buffer, from 0
    int top;
    int columns;  // the window's size
    int rows;
    friend bool operator==(const WindowView&, const WindowView&) = default;
};

struct WindowPlacement {
    bool repaint;     // the model is written again
    bool moveWindow;  // the window goes to left, top
    int left;
    int top;
};

// modelLeft, modelTop: where the model's first cell lies in the buffer.
WindowPlacement placementAfter(const WindowView& seen, const WindowView& now, int modelLeft,
                               int modelTop);

}  // namespace krelo::windows
