#include "console/windows/windows_platform.h"
#include "measure/program.h"

int main() {
    krelo::windows::start();
    return krelo::runProgram();
}
