// A page has no standard streams to redirect: the report always goes to the screen and
// the keys always come from the page.
#include "console/platform.h"

namespace krelo::platform {

bool outputRedirected() { return false; }
bool inputRedirected() { return false; }

void outputWrite(const char*, int) {}
void outputFlush() {}

int inputRead() { return static_cast<int>(InputByte::none); }

}  // namespace krelo::platform
