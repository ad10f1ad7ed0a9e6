// Starts the plug-in the way the ASI loader does (with --cleo: the CLEO build,
// loaded by a simulated CLEO 5 whose callbacks start it and run its frames)
// and runs a scenario (or a
// short built-in street session), printing the plug-in's log as it goes and a
// summary at the end. --picture writes what the game showed in frame FRAME
// (counted from 1) as a PNG picture, or PPM when FILE ends in ".ppm", also
// when an expectation fails after that frame. --resources starts the plug-in
// with a copy of another resources folder. A temporary root is removed at the
// end; a root given with --root is kept. --help prints the usage of every
// form (the scenario run, the archive commands, play) and runs nothing.
#include "tools/simulator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "world/profiles.h"
#include "world/world.h"
#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_picture.h"
#include "sim/sim_session.h"
#include "tools/archive_commands.h"
#include "tools/play.h"
#include "tools/scenario.h"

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

// The usage of every form of the command.
std::string Usage() {
    std::string usage =
        "usage: mirevale-sim [--root DIR] [--resources DIR] [--picture FRAME:FILE.png]... [--cleo] [SCENARIO]\n"
        "       mirevale-sim archive check FILE | archive convert IN OUT\n"
        "       mirevale-sim --help\n"
        "       ";
    return usage + kPlayUsage;
}

std::filesystem::path NewTemporaryRoot() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string pattern = (folder / "mirevale-sim-XXXXXX").string();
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

struct PictureRequest {
    uint32_t frame = 0;
    std::filesystem::path file;
};

struct Options {
    std::filesystem::path root;
    std::filesystem::path resources;
    std::string scenario;
    std::vector<PictureRequest> pictures;  // one per --picture, in the order given
    bool asCleo = false;
    bool help = false;  // --help: the usage, and nothing run
};

// The options; false with `why` naming the option at fault.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& why) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool valued = i + 1 < args.size();
        if ((arg == "--root" || arg == "--resources" || arg == "--picture") && !valued) {
            why = arg + " needs a value";
            return false;
        }
        if (arg == "--root") {
            options.root = args[++i];
        } else if (arg == "--resources") {
            options.resources = args[++i];
        } else if (arg == "--picture") {
            PictureRequest picture;
            if (!ParsePicture(args[++i], picture.frame, picture.file)) {
                why = "--picture " + args[i] + ": expects FRAME:FILE with FRAME a frame number from 1";
                return false;
            }
            options.pictures.push_back(picture);
        } else if (arg == "--cleo") {
            options.asCleo = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (!arg.empty() && arg[0] == '-') {
            why = "unknown option " + arg;
            return false;
        } else if (options.scenario.empty()) {
            options.scenario = arg;
        } else {
            why = "one scenario only: " + options.scenario + " and " + arg;
            return false;
        }
    }
    return true;
}

void PrintSummary(std::ostream& out) {
    FinishAutosave();  // the autosave in flight lands before the files are looked at
    uint64_t encounters = 0;
    size_t known = 0;
    for (const PersonRecord& person : world.persons) {
        encounters += person.encounters;
        known += (person.knowledge & 1u) != 0 ? 1 : 0;
    }
    bool archiveWritten = !livePath.empty() && std::filesystem::exists(sim::HostPathOnDisk(livePath));
    out << "summary: persons=" << world.persons.size() << " known=" << known << " encounters=" << encounters
        << " honor=" << world.honor << " archive=" << (archiveWritten ? "written" : "none")
        << " world=" << (worldActive ? "active" : "inactive") << " plugin=" << (pluginDisabled ? "disabled" : "running")
        << std::endl;
}

// Writes the kept frames; the exit status the pictures ask for (0 when all
// were written).
int WritePictures(const Options& options, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const PictureRequest& picture : options.pictures) {
        if (sim::GameState().renders < picture.frame) {
            err << "mirevale-sim: frame " << picture.frame << " was not reached (" << sim::GameState().renders
                << " frames ran)\n";
            status = 2;
            continue;
        }
        if (!sim::WriteKeptFramePicture(picture.frame, picture.file)) {
            err << "mirevale-sim: cannot write " << picture.file.string() << "\n";
            status = 2;
            continue;
        }
        out << "picture: frame " << picture.frame << " -> " << picture.file.string() << std::endl;
    }
    return status;
}

int RunScenarioFile(const Options& options, const std::vector<std::string>& lines, std::ostream& out,
                    std::ostream& err) {
    sim::StartProcess(options.root);
    for (const PictureRequest& picture : options.pictures) sim::KeepFrame(picture.frame);
    out << "state " << sim::HostPathOnDisk(sim::StateFolder()).string() << std::endl;
    if (options.asCleo) {
        sim::StartStockCleoPlugin(options.resources);
    } else {
        sim::StartStockPlugin(options.resources);
    }

    ScenarioResult result = RunScenario(lines, [&out](const std::string& line) { out << line << "\n"; });
    PrintSummary(out);
    if (result.exitCode != 0) err << "mirevale-sim: " << result.message << "\n";
    // The World a scenario ends with must be one the archive writer accepts:
    // a rule a feature breaks shows here, not as a failed save in a game.
    if (const std::string refusal = sim::WorldWriterRefusal(); !refusal.empty()) {
        err << "mirevale-sim: the archive writer refuses the World: " << refusal << "\n";
        if (result.exitCode == 0) result.exitCode = 1;
    }
    int pictureStatus = WritePictures(options, out, err);
    // A failed expectation says more than a picture it kept from being taken.
    return result.exitCode != 0 ? result.exitCode : pictureStatus;
}
}  // namespace

int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "play") {
        return RunPlay(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (!args.empty() && args[0] == "archive") {
        return RunArchiveCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    Options options;
    if (std::string why; !ParseOptions(args, options, why)) {
        err << "mirevale-sim: " << why << "\n" << Usage();
        return 2;
    }
    if (options.help) {
        out << Usage();
        return 0;
    }

    std::vector<std::string> lines = kBuiltInSession;
    if (!options.scenario.empty()) {
        std::ifstream in(options.scenario);
        if (!in) {
            err << "mirevale-sim: cannot read " << options.scenario << "\n";
            return 2;
        }
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::error_code error;
    if (!options.resources.empty() && !std::filesystem::is_directory(options.resources, error)) {
        err << "mirevale-sim: " << options.resources.string() << " is not a folder\n";
        return 2;
    }
    if (!options.resources.empty()) options.resources = std::filesystem::absolute(options.resources);

    const bool temporary = options.root.empty();
    if (temporary) options.root = NewTemporaryRoot();
    if (options.root.empty()) {
        err << "mirevale-sim: cannot make a temporary folder\n";
        return 2;
    }
    options.root = std::filesystem::absolute(options.root);
    int status = 2;
    try {
        status = RunScenarioFile(options, lines, out, err);
    } catch (const std::exception& e) {
        err << "mirevale-sim: " << e.what() << "\n";
    }
    if (temporary) std::filesystem::remove_all(options.root, error);
    return status;
}
