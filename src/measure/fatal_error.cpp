#include "measure/fatal_error.h"

namespace krelo {
namespace {

void writeHex16(ConsolePrinter& printer, std::uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    char text[4];
    for (int i = 0; i < 4; ++i) text[i] = digits[(value >> (12 - 4 * i)) & 0xF];
    printer.writeConsoleOutput({text, 4});
}

void writeFatalReport(ConsolePrinter& printer, std::string_view text, std::uint32_t location) {
    printer.consoleOutputLineEnd();
    printer.writeConsoleOutput(text);
    printer.writeConsoleOutput(" in ");
    printer.writeConsoleOutput("module ");
    printer.writeConsoleOutput(moduleTag);
    printer.writeConsoleOutput(" at address ");
    writeHex16(printer, location >> 16);
    printer.writeConsoleOutput(":");
    writeHex16(printer, location & 0xFFFF);
    printer.consoleOutputLineEnd();
    if (printer.outputIsRedirected() || printer.inputIsRedirected()) return;
    printer.consoleOutputLineEnd();
    printer.writeConsoleOutput("Hit any key to return to system");
    printer.awaitKey();
    printer.consoleOutputLineEnd();
}

}  // namespace

// Not inlined, so that the return address names the failing call.
__attribute__((noinline)) int fatalError(ConsolePrinter& printer, std::string_view text) {
    writeFatalReport(printer, text, platform::codeLocation(__builtin_return_address(0)));
    return fatalStatus;
}

}  // namespace krelo
