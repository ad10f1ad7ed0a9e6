// mirevale-sim: the plug-in at work in the simulated game.
//
//   mirevale-sim [--root DIR] [--picture FRAME:FILE.png] [SCENARIO]
//   mirevale-sim archive check FILE | archive convert IN OUT
//
// Starts the plug-in the way the ASI loader does and runs a scenario (or a
// short built-in street session), printing the plug-in's log as it goes and a
// summary at the end. --picture writes what the overlay drew in frame FRAME
// (counted from 1) as a PNG picture, or PPM when FILE ends in ".ppm". Exit
// status 0 when every expectation held, 1 when one failed, 2 on a scenario
// error (a picture that cannot be taken included).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_session.h"
#include "tools/archive_commands.h"
#include "tools/scenario.h"
#include "world/profiles.h"
#include "world/world.h"

namespace {
const std::vector<std::string> kBuiltInSession = {
    "# A short street session: people around CJ get identities, he greets one,",
    "# saves the game, a story mission suspends social play, he loads the save",
    "# and starts a new game.",
    "expect log HOOK OK: GTA SA 1.0 US persistent population adapter installed.",
    "player 0 0 0",
    "ped anna 9 5 0 3 0",
    "ped bert 7 4 -12 5 0",
    "ped cara 12 5 9 -6 0",
    "frames 20",
    "expect log GAMEPLAY active; social/robbery/side events enabled.",
    "hold Focus",
    "frames 2",
    "press Greet",
    "expect log WALK SOCIAL identity=1",
    "release Focus",
    "save 1",
    "expect log PROFILE checkpoint saved key=",
    "wait 2000",
    "story on",
    "frames 3",
    "expect log STORY suspended all social gameplay.",
    "story off",
    "frames 3",
    "expect log STORY resumed free roam.",
    "load 1",
    "frames 2",
    "expect log PROFILE active key=",
    "newgame",
    "frames 3",
    "expect log PROFILE active key=new-game records=0",
};

int Usage() {
    std::cerr << "usage: mirevale-sim [--root DIR] [--picture FRAME:FILE.png] [SCENARIO]\n";
    return 2;
}

std::filesystem::path NewTemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirevale-sim-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return {};
    return std::filesystem::path(buffer.data());
}
// "FRAME:FILE" with FRAME a number from 1.
bool ParsePicture(const std::string& arg, uint32_t& frame, std::filesystem::path& file) {
    size_t colon = arg.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= arg.size()) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (arg[i] < '0' || arg[i] > '9' || value > 0xFFFFFFFFu / 10) return false;
        value = value * 10 + static_cast<uint64_t>(arg[i] - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    frame = static_cast<uint32_t>(value);
    file = arg.substr(colon + 1);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "archive") {
        return RunArchiveCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    }
    std::filesystem::path root;
    std::string scenarioPath;
    uint32_t pictureFrame = 0;
    std::filesystem::path pictureFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--picture" && i + 1 < argc) {
            if (!ParsePicture(argv[++i], pictureFrame, pictureFile)) return Usage();
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (scenarioPath.empty()) {
            scenarioPath = arg;
        } else {
            return Usage();
        }
    }

    std::vector<std::string> lines = kBuiltInSession;
    if (!scenarioPath.empty()) {
        std::ifstream in(scenarioPath);
        if (!in) {
            std::cerr << "mirevale-sim: cannot read " << scenarioPath << "\n";
            return 2;
        }
        lines.clear();
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }

    if (root.empty()) root = NewTemporaryRoot();
    if (root.empty()) {
        std::cerr << "mirevale-sim: cannot make a temporary folder\n";
        return 2;
    }
    root = std::filesystem::absolute(root);
    sim::StartProcess(root);
    if (pictureFrame != 0) sim::KeepFrame(pictureFrame);
    std::cout << "state " << sim::HostPathOnDisk(sim::StateFolder()).string() << std::endl;
    sim::StartStockPlugin();

    ScenarioResult result = RunScenario(lines, [](const std::string& line) { std::cout << line << "\n"; });

    uint64_t encounters = 0;
    size_t known = 0;
    for (const PersonRecord& person : world.persons) {
        encounters += person.encounters;
        known += (person.knowledge & 1u) != 0 ? 1 : 0;
    }
    bool archiveWritten = !livePath.empty() && std::filesystem::exists(sim::HostPathOnDisk(livePath));
    std::cout << "summary: persons=" << world.persons.size() << " known=" << known << " encounters=" << encounters
              << " honor=" << world.honor << " archive=" << (archiveWritten ? "written" : "none")
              << " world=" << (worldActive ? "active" : "inactive")
              << " plugin=" << (pluginDisabled ? "disabled" : "running") << std::endl;
    if (result.exitCode != 0) std::cerr << "mirevale-sim: " << result.message << "\n";
    // The World a scenario ends with must be one the archive writer accepts:
    // a rule a feature breaks shows here, not as a failed save in a game.
    if (const std::string refusal = sim::WorldWriterRefusal(); !refusal.empty()) {
        std::cerr << "mirevale-sim: the archive writer refuses the World: " << refusal << "\n";
        if (result.exitCode == 0) result.exitCode = 1;
    }
    if (pictureFrame != 0) {
        if (sim::GameState().renders < pictureFrame) {
            std::cerr << "mirevale-sim: frame " << pictureFrame << " was not reached (" << sim::GameState().renders
                      << " frames ran)\n";
            return 2;
        }
        if (!sim::WriteKeptFramePicture(pictureFile)) {
            std::cerr << "mirevale-sim: cannot write " << pictureFile.string() << "\n";
            return 2;
        }
        std::cout << "picture: frame " << pictureFrame << " -> " << pictureFile.string() << std::endl;
    }
    return result.exitCode;
}
