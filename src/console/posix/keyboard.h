// The keyboard half of the POSIX backend: terminal bytes read without waiting and
// decoded into PC key records, and the start-up query of the cursor position whose
// answer must never reach the key poll.
#pragma once

namespace krelo::posix::keyboard {

// Asks the display where its cursor stands and waits about half a second for the
// answer. Keys typed meanwhile are kept. False when no position came; an answer that
// comes later is dropped when it arrives.
bool queryCursor(int& row, int& column);

}  // namespace krelo::posix::keyboard
