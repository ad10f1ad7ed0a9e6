// Scenarios of the simulator: plain text, one command a line; '#' at the
// start of a line or after a blank starts a comment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScenarioResult {
    int exitCode = 0;     // 0 every expectation held, 1 one failed, 2 scenario error
    std::string message;  // what failed, naming the line; for a failed expectation
                          // also the text searched and the last lines it saw
};

// Runs the scenario's lines against the started plug-in. `echo` receives what
// to print as the scenario runs, each line led by the game's frame count:
// the commands, the plug-in's new log lines and the lines spoken.
ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo);

// A scenario line without its comment and without blanks at its end.
std::string StripScenarioComment(const std::string& line);
