#include "measure/program.h"

#include "measure/run_driver.h"
#include "measure/second_sampler.h"

namespace krelo {

int runProgram() {
    ConsolePrinter console;
    console.start();
    SecondSampler sampler(&console);
    RunDriver<SecondSampler> driver(console, sampler);
    const int status = driver.run();
    console.finish();
    return status;
}

}  // namespace krelo
