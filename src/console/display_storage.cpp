// The printer's model on the heap, sized by what the display was found to be at start:
// displayStorage for the backends that learn that size from the system (posix/, windows/).
// DOS and the web page keep theirs in a fixed array of their own.
#include <cstddef>
#include <vector>

#include "console/platform.h"

namespace krelo::platform {
namespace {

std::vector<Cell> storage;

}  // namespace

Cell* displayStorage(int cellCount) {
    if (cellCount <= 0) return nullptr;
    storage.assign(static_cast<std::size_t>(cellCount), Cell{' ', 0x07});
    return storage.data();
}

}  // namespace krelo::platform
