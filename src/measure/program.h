#pragma once

namespace krelo {

// The whole program on whatever platform is linked in: the run, then the end-of-run
// restore of the display. Gives the exit status.
int runProgram();

}  // namespace krelo
