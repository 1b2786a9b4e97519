// Prints the text page (character, attribute per cell, row by row) that a run leaves
// on the screen for given counts, from the same core and fake machine the unit tests
// use. The DOS tests compare a dump of the real text page with it.
//
//   krelo_expected_screen [--tail TEXT] [--size W R] [--cursor ROW COL] [--key-at N]
//                         [--monochrome] [--stream] [--input BYTES] [--input-open]
//                         [--screen FILE] [--found FILE] COUNT...
//
// The cursor is printed on standard error, where the run left the writer: a column of
// W + 1 is the pending column (the last cell of the row written last).
// --stream: standard output redirected; prints the report's byte stream instead.
// --input BYTES / --input-open: standard input redirected, holding BYTES (and then its
// end, or staying open with nothing more).
// --screen FILE: the screen as found at start, cells as printed here (a page dumped
// before the run); blank in light grey on black without it.
// --found FILE: one byte a cell written there, 1 where the program never wrote (a
// terminal shows those in its own colours), else 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "measure/program.h"

int main(int argc, char** argv) {
    fake::reset();
    auto& m = fake::machine();
    std::vector<std::int32_t> counts;
    int keyAt = 0;
    bool stream = false;
    const char* untouchedFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--tail") {
            m.commandTail = next();
        } else if (arg == "--size") {
            m.columns = std::atoi(next());
            m.rows = std::atoi(next());
        } else if (arg == "--cursor") {
            m.cursorRow = std::atoi(next());
            m.cursorColumn = std::atoi(next());
        } else if (arg == "--key-at") {
            keyAt = std::atoi(next());
        } else if (arg == "--stream") {
            stream = m.outputRedirected = true;
        } else if (arg == "--input") {
            m.inputRedirected = true;
            m.inputBytes = next();
        } else if (arg == "--input-open") {
            m.inputRedirected = m.inputStaysOpen = true;
        } else if (arg == "--screen") {
            std::FILE* file = std::fopen(next(), "rb");
            if (file == nullptr) {
                std::perror(argv[i]);
                std::exit(2);
            }
            int character;
            int attribute;
            while ((character = std::fgetc(file)) != EOF && (attribute = std::fgetc(file)) != EOF) {
                m.screenAtStart.push_back(
                    {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(attribute)});
            }
            std::fclose(file);
        } else if (arg == "--found") {
            untouchedFile = next();
        } else if (arg == "--monochrome") {
            m.equipment = 0x30;
        } else {
            counts.push_back(static_cast<std::int32_t>(std::strtol(arg.c_str(), nullptr, 10)));
        }
    }
    if (counts.empty()) counts.push_back(0);
    m.clock = fake::countingClock(counts);
    m.readingLimit = -1;  // real counts; the script ends by itself
    for (int poll = 1; poll < keyAt; ++poll) m.keyPolls.push_back(std::nullopt);
    if (keyAt > 0) m.keyPolls.push_back(krelo::platform::KeyRecord{'x', 0x2D});
    const int status = krelo::runProgram();
    if (stream) {
        std::fwrite(m.output.data(), 1, m.output.size(), stdout);
    } else {
        for (const auto& cell : m.screen) {
            std::fputc(cell.character, stdout);
            std::fputc(cell.attribute, stdout);
        }
    }
    if (untouchedFile != nullptr) {
        std::FILE* file = std::fopen(untouchedFile, "wb");
        if (file == nullptr) {
            std::perror(untouchedFile);
            return 2;
        }
        for (bool found : m.untouched) std::fputc(found ? 1 : 0, file);
        std::fclose(file);
    }
    std::fprintf(stderr, "status %d, cursor %d %d\n", status, m.endRow, m.endColumn);
    return 0;
}
