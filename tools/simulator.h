// mirevale-sim's run: the plug-in started in the simulated game, a scenario
// played, the summary and the picture. main() is this with the process's
// arguments; tests call it directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// `args` without the program's name. Returns the exit status: 0 every
// expectation held, 1 one failed, 2 a scenario or usage error.
int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
