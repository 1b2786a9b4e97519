// The machine facts of krelo.exe for its stepping twin, with the real time of day
// renamed, so that step_clock.cpp's is the program's and can start from this one.
#define timeOfDay realTimeOfDay
#include "console/windows/machine.cpp"
