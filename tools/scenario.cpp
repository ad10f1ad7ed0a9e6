#include "tools/scenario.h"

#include <charconv>
#include <map>
#include <sstream>

#include "sim/sim_saves.h"
#include "sim/sim_session.h"

namespace {
constexpr uint32_t kFrameMs = 16;

struct Runner {
    const std::function<void(const std::string&)>& echo;
    size_t logShown = 0;       // log lines already echoed
    size_t expectMark = 0;     // log lines before the previous expect
    std::map<std::string, int32_t> peds;  // the scenario's names of the peds it placed

    void Echo() {
        std::vector<std::string> lines = sim::MainLogLines();
        for (; logShown < lines.size(); ++logShown) echo(lines[logShown]);
    }
    void Frames(int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            sim::RunFrames(1);
            Echo();
        }
    }
};

bool ParseInt(const std::string& text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseOnOff(const std::string& text, bool& out) {
    if (text == "on") return out = true, true;
    if (text == "off") return out = false, true;
    return false;
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}
}  // namespace

ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo) {
    Runner runner{echo, 0, 0, {}};
    runner.Echo();
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string command;
        if (!(in >> command)) continue;
        std::string where = "line " + std::to_string(n + 1) + ": " + lines[n];
        auto error = [&](const std::string& why) { return ScenarioResult{2, where + ": " + why}; };

        sim::Game& game = sim::GameState();
        if (command == "frames" || command == "wait") {
            std::string arg;
            int64_t value = 0;
            if (!(in >> arg) || !ParseInt(arg, value) || value < 0) return error("expects a count");
            runner.Frames(command == "frames" ? value : (value + kFrameMs - 1) / kFrameMs);
        } else if (command == "player") {
            float x = 0, y = 0, z = 0;
            if (!(in >> x >> y >> z)) return error("expects X Y Z");
            sim::Ped& player = game.peds[static_cast<size_t>(game.playerIndex < 0 ? 0 : game.playerIndex)];
            game.playerIndex = game.playerIndex < 0 ? 0 : game.playerIndex;
            player.used = true;
            player.health = player.health > 0 ? player.health : 100.0f;
            player.area = 0;
            player.vehicle = -1;
            player.position = host::HostVec3{x, y, z};
        } else if (command == "ped") {
            std::string name;
            int model = 0;
            int type = 0;
            float x = 0, y = 0, z = 0;
            if (!(in >> name >> model >> type >> x >> y >> z)) return error("expects NAME MODEL TYPE X Y Z");
            if (runner.peds.count(name) != 0) return error("the name " + name + " is taken");
            int32_t index = sim::SpawnAmbientPed(static_cast<int16_t>(model), type, x, y, z);
            if (index < 0) return error("the ped pool is full");
            runner.peds[name] = index;
        } else if (command == "remove") {
            std::string name;
            if (!(in >> name) || runner.peds.count(name) == 0) return error("expects the name of a placed ped");
            sim::RemovePed(runner.peds[name]);
            runner.peds.erase(name);
        } else if (command == "story" || command == "pause" || command == "menu" || command == "front" ||
                   command == "dead") {
            std::string arg;
            bool on = false;
            if (!(in >> arg) || !ParseOnOff(arg, on)) return error("expects on or off");
            if (command == "story") game.missionFlag = on;
            if (command == "pause") game.paused = on;
            if (command == "menu") game.menu = on;
            if (command == "front") sim::OsState().foregroundProcessId = on ? sim::OsState().processId : 1;
            if (command == "dead" && game.playerIndex >= 0) {
                game.peds[static_cast<size_t>(game.playerIndex)].health = on ? 0.0f : 100.0f;
            }
        } else if (command == "newgame") {
            sim::CallRestartSite();
            runner.Echo();
        } else if (command == "save" || command == "load") {
            std::string arg;
            int64_t slot = 0;
            if (!(in >> arg) || !ParseInt(arg, slot) || slot < 1 || slot > sim::kSaveSlotCount) {
                return error("expects a slot 1..8");
            }
            if (command == "save") {
                sim::SaveToSlot(static_cast<int>(slot));
            } else {
                sim::LoadFromSlot(static_cast<int>(slot));
            }
            runner.Echo();
        } else if (command == "expect") {
            std::string kind;
            in >> kind;
            std::string text = Rest(in);
            if (text.empty()) return error("expects a text");
            std::vector<std::string> texts = sim::MainLogTexts();
            bool found = false;
            for (size_t i = runner.expectMark; i < texts.size(); ++i) {
                if (texts[i].find(text) != std::string::npos) found = true;
            }
            runner.expectMark = texts.size();
            if (kind == "log" && !found) return ScenarioResult{1, where + ": no such log line"};
            if (kind == "nolog" && found) return ScenarioResult{1, where + ": the log holds this line"};
            if (kind != "log" && kind != "nolog") return error("unknown expectation " + kind);
        } else {
            return error("unknown command " + command);
        }
    }
    return ScenarioResult{};
}
