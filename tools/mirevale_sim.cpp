// mirevale-sim: the plug-in at work in the simulated game.
//
//   mirevale-sim [--root DIR] [--resources DIR] [--picture FRAME:FILE.png]... [--cleo] [SCENARIO]
//   mirevale-sim archive check FILE | archive convert IN OUT
//   mirevale-sim play ... (tools/play.h)
//   mirevale-sim --help
//
// See tools/simulator.h and the README.
#include <iostream>
#include <string>
#include <vector>

#include "tools/simulator.h"

int main(int argc, char** argv) {
    return RunSimulator(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
