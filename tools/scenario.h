// Scenarios of the simulator: plain text, one command a line, '#' starts a
// comment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScenarioResult {
    int exitCode = 0;     // 0 every expectation held, 1 one failed, 2 scenario error
    std::string message;  // what failed, naming the line
};

// Runs the scenario's lines against the started plug-in; `echo` receives each
// new log line as it is written.
ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo);
