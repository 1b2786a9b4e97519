/*
 * Sets up the terminal first, then exits with runProgram's result as status.
 */
#include "console/posix/posix_platform.h"
#include "measure/program.h"

int main(int argc, char** argv) {
    krelo::posix::start(argc, argv);
    return krelo::runProgram();
}
