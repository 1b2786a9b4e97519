/*
 * Runs the core between the platform's start and finish; the core's status becomes the exit code.
 */
#include "console/windows/windows_platform.h"
#include "measure/program.h"

int main() {
    krelo::windows::start();
    const int status = krelo::runProgram();
    krelo::windows::finish();
    return status;
}
