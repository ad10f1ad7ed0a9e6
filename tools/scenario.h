// Scenarios of the simulator: plain text, one command a line; '#' at the
// start of a line or after a blank starts a comment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ScenarioResult {
    int exitCode = 0;          // 0 every expectation held, 1 one failed, 2 scenario error
    std::string message;       // what failed, naming the line; for a failed expectation
                               // also the text searched and the last lines it saw
    bool checkFailed = false;  // the run's frame check failed (not an expectation)
};

// What a run checks after every frame and every call of a game routine:
// empty while everything holds, else what broke.
using FrameCheck = std::function<std::string()>;

// A scenario played one line at a time, for runs that make their lines as
// they go (the tireless player). With a check, a line that leaves it failing
// fails with exit code 1 and checkFailed set, at the frame it found it.
class ScenarioRun {
public:
    explicit ScenarioRun(std::function<void(const std::string&)> echo, FrameCheck check = {});
    ~ScenarioRun();
    ScenarioRun(const ScenarioRun&) = delete;
    ScenarioRun& operator=(const ScenarioRun&) = delete;
    // Runs one line; `number` (from 1) names it in messages.
    ScenarioResult Line(const std::string& line, size_t number);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs the scenario's lines against the started plug-in. `echo` receives what
// to print as the scenario runs, each line led by the game's frame count:
// the commands, the plug-in's new log lines and the lines spoken.
ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo);

// A scenario line without its comment and without blanks at its end.
std::string StripScenarioComment(const std::string& line);
