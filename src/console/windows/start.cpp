/*
 * Brings the console backend up in dependency order, and ends the run with the closing prompt if
 * the start called for it.
 */
#include "console/windows/console_device.h"
#include "console/windows/display.h"
#include "console/windows/explorer_wait.h"
#include "console/windows/machine.h"
#include "console/windows/streams.h"
#include "console/windows/windows_platform.h"

namespace krelo::windows {

void start() {
    machine::setUp();
    streams::setUp();
    // Needs the redirection flags from streams::setUp: before it both are false, and a redirected
    // run could pass for one wholly on its console.
    explorerWait::noteStart();
    consoleDevice::open();
    display::setUp(consoleDevice::displayHandle());
    consoleDevice::take();
}

void finish() { explorerWait::atEnd(); }

}  // namespace krelo::windows
