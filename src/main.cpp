#include "measure/program.h"

int main() { return krelo::runProgram(); }
