// The start and the end of krelo in a page's worker (src/console/web): the program runs
// in a worker, and the page only draws what the worker sends it.
#pragma once

namespace krelo::web {

// Waits for the page's start message, keeps its command tail and tells the page the
// glyphs of code page 437. The worker yields here until the message comes.
void start();

// Tells the page that the program ended with status.
void finish(int status);

}  // namespace krelo::web
