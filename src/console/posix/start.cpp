#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "console/clamp.h"
#include "console/platform.h"
#include "console/posix/display.h"
#include "console/posix/keyboard.h"
#include "console/posix/machine.h"
#include "console/posix/posix_platform.h"
#include "console/posix/signals.h"
#include "console/posix/streams.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_colours.h"

namespace krelo::posix {
namespace {

constexpr int largestSide = 1024;

// A closed standard descriptor would be handed out by the next open (the display's
// /dev/tty among them): /dev/null in its place reads as the end and swallows writes,
// as the closed one would.
void keepStandardDescriptorsOpen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) close(opened);
        }
    }
}

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const std::string_view charset = nl_langinfo(CODESET);
    return charset == "UTF-8" || charset == "utf8";
}

void leaveAtExit() { display::leave(); }

}  // namespace

void start(int argc, char** argv) {
    keepStandardDescriptorsOpen();
    machine::setUp(argc, argv);
    streams::setUp();
    const bool utf8 = localeIsUtf8();
    terminal::open();

    platform::DisplayInfo info{80, 25, 25, 1};
    int realColumns = 80;
    int realRows = 25;
    if (terminal::size(realColumns, realRows)) {
        info.columns = clamp(realColumns, 1, largestSide);
        info.rows = clamp(realRows, 2, largestSide);
    }
    info.cursorRow = info.rows;  // until the terminal says otherwise
    const int displayFd = terminal::displayFd();
    machine::setEquipment(displayFd >= 0 && terminalIsMonochrome(displayFd) ? 0x30 : 0x20);
    // A terminal that cannot place its cursor gets the report as lines when it is the
    // output, and nothing otherwise; it is never asked where its cursor is.
    const bool drawable = displayFd < 0 || terminalPlacesCursor(displayFd);
    if (!drawable && displayFd == STDOUT_FILENO) {
        info.linesOnly = true;
        streams::writeToTerminal(utf8);
    }

    signals::installHandlers();
    terminal::take();
    std::atexit(leaveAtExit);

    int row = 0;
    int column = 0;
    if (drawable && keyboard::queryCursor(row, column)) {
        info.cursorRow = clamp(row, 1, info.rows);
        info.cursorColumn = clamp(column, 1, info.columns);
    }
    display::setUp(info, realColumns, realRows, utf8);
    if (!drawable) display::drawNothing();
}

}  // namespace krelo::posix
