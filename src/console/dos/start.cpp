#include "console/dos/break_handling.h"
#include "measure/program.h"

// Called by start.S: the run between taking the break handling over and giving it back.
extern "C" int kreloDosMain() {
    krelo::dos::takeBreakHandling();
    const int status = krelo::runProgram();
    krelo::dos::giveBreakHandlingBack();
    return status;
}
