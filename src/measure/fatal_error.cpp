#include "measure/fatal_error.h"

namespace krelo {
namespace {

void writeHex16(ConsolePrinter& console, std::uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    char text[4];
    for (int i = 0; i < 4; ++i) text[i] = digits[(value >> (12 - 4 * i)) & 0xF];
    console.writeConsoleOutput({text, 4});
}

void writeFatalReport(ConsolePrinter& console, std::string_view text, std::uint32_t location) {
    console.consoleOutputLineEnd();
    console.writeConsoleOutput(text);
    console.writeConsoleOutput(" in ");
    console.writeConsoleOutput("module ");
    console.writeConsoleOutput(moduleTag);
    console.writeConsoleOutput(" at address ");
    writeHex16(console, location >> 16);
    console.writeConsoleOutput(":");
    writeHex16(console, location & 0xFFFF);
    console.consoleOutputLineEnd();
    if (console.outputIsRedirected() || console.inputIsRedirected()) return;
    console.consoleOutputLineEnd();
    console.writeConsoleOutput("Hit any key to return to system");
    console.awaitKey();
    console.consoleOutputLineEnd();
}

}  // namespace

// Not inlined, so that the return address names the failing call.
__attribute__((noinline)) int fatalError(ConsolePrinter& console, std::string_view text) {
    writeFatalReport(console, text, platform::codeLocation(__builtin_return_address(0)));
    return fatalStatus;
}

}  // namespace krelo
