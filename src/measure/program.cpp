#include "measure/program.h"

#include "measure/run_driver.h"
#include "measure/second_sampler.h"

namespace krelo {

int runProgram() {
    ConsolePrinter printer;
    printer.start();
    SecondSampler sampler(&printer);
    RunDriver<SecondSampler> driver(printer, sampler);
    const int status = driver.run();
    printer.finish();
    return status;
}

}  // namespace krelo
