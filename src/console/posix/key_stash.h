// Keys typed before a stop, read by the stop's handler so that the flush that gives the
// terminal back does not drop them; the keyboard takes them before any later byte.
#pragma once

namespace krelo::posix::key_stash {

// Async-signal-safe; never waits, whatever modes the terminal is in. Reads what keyboard
// (a descriptor, -1 for none) has waiting, as far as the stash has room.
void stashWaitingKeys(int keyboard);

// Moves up to room bytes of the stashed keys to out; their count.
int takeStashedKeys(unsigned char* out, int room);

}  // namespace krelo::posix::key_stash
