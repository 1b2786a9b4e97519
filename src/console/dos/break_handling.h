// DOS's break checking and its Ctrl-C vector: taken over for the run, so that Ctrl-C
// and Ctrl-Break come as keys, and given back once at its end.
#pragma once

namespace krelo::dos {

void takeBreakHandling();

// Does nothing unless taken and not yet given back.
void giveBreakHandlingBack();

}  // namespace krelo::dos
