#include "tools/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "runtime/controls.h"
#include "runtime/status_banner.h"
#include "runtime/language_catalog.h"
#include "runtime/voice_clips.h"
#include "sim/sim_input.h"
#include "sim/sim_saves.h"
#include "sim/sim_session.h"
#include "world/registry.h"
#include "world/world.h"

namespace {
constexpr uint32_t kFrameMs = 16;

struct Runner {
    const std::function<void(const std::string&)>& echo;
    size_t logShown = 0;                  // log lines already echoed
    size_t expectMark = 0;                // log lines before the previous expect log or nolog
    std::map<std::string, int32_t> peds;  // the scenario's names of the peds it placed
    std::vector<std::string> said;        // every spoken line, as given to the subtitle
    size_t saidMark = 0;                  // spoken lines before the previous expect said
    Subtitle lastSubtitle;

    void Echo() {
        std::vector<std::string> lines = sim::MainLogLines();
        for (; logShown < lines.size(); ++logShown) echo(lines[logShown]);
    }
    // A new line on the subtitle is a spoken line.
    void NoteSaid() {
        if (subtitle.endTick != 0 && (subtitle.endTick != lastSubtitle.endTick || subtitle.text != lastSubtitle.text)) {
            said.push_back(subtitle.text);
        }
        lastSubtitle = subtitle;
    }
    void Frames(int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            sim::RunFrames(1);
            NoteSaid();
            Echo();
        }
    }
};

// The control whose [Controls] key is `name` (compared without case), or -1.
int ControlNamed(const std::string& name) {
    auto fold = [](const std::string& text) {
        std::string folded;
        for (char c : text) {
            if (c != '_') folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return folded;
    };
    for (int control = 0; control < CTRL_COUNT; ++control) {
        if ("CTRL" + fold(name) == fold(ControlTextKey(control))) return control;
    }
    return -1;
}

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
// The identity bound to a placed ped, 0 when none.
uint32_t IdentityOfPed(int32_t slot) {
    const sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(slot)];
    return PersonIdForPed(PedRef{slot, ped.generation, ped.model});
}

// Commands of the street's furniture, the meetings and the phone's
// invitation; "" when the command was done, else why it failed. `handled`
// tells whether the command is one of these.
std::string RunMeetingCommand(const std::string& command, std::istringstream& in, std::map<std::string, int32_t>& peds,
                              std::map<std::string, int32_t>& cars, bool& handled) {
    handled = true;
    sim::Game& game = sim::GameState();
    if (command == "car") {
        std::string name;
        int model = 0;
        float x = 0, y = 0, z = 0, heading = 0;
        if (!(in >> name >> model >> x >> y >> z)) return "expects NAME MODEL X Y Z [HEADING]";
        in >> heading;
        if (cars.count(name) != 0) return "the name " + name + " is taken";
        int32_t index = sim::SpawnVehicle(static_cast<int16_t>(model), x, y, z, 3);
        if (index < 0) return "the vehicle pool is full";
        game.vehicles[static_cast<size_t>(index)].heading = heading;
        cars[name] = index;
    } else if (command == "drive") {
        std::string name;
        if (!(in >> name) || cars.count(name) == 0) return "expects the name of a placed car";
        sim::PutPedInVehicle(game.playerIndex < 0 ? 0 : game.playerIndex, cars[name], -1);
    } else if (command == "street") {
        float x = 0, y = 0, z = 0, half = 0;
        if (!(in >> x >> y >> z >> half) || half <= 0) return "expects X Y Z HALF-SIDE";
        sim::AddStreet(x, y, z, half);
    } else if (command == "camera") {
        float x = 0, y = 0, z = 0, heading = 0;
        if (!(in >> x >> y >> z >> heading)) return "expects X Y Z HEADING";
        game.cameraPosition = host::HostVec3{x, y, z};
        game.cameraHeading = heading;
    } else if (command == "contact" || command == "invite") {
        std::string name;
        if (!(in >> name) || peds.count(name) == 0) return "expects the name of a placed ped";
        uint32_t id = IdentityOfPed(peds[name]);
        if (id == 0 || id > world.persons.size()) return name + " has no identity yet";
        if (command == "contact") {
            PersonRecord& person = world.persons[id - 1];
            person.journal = 1;
            person.knowledge |= 1;
            person.affinity = std::max(person.affinity, 40);
            return {};
        }
        static const std::map<std::string, uint32_t> kActivities = {
            {"meal", kActivityMeal}, {"pool", kActivityPool}, {"drive", kActivityDrive}, {"walk", kActivityWalk}};
        std::string activity;
        if (!(in >> activity) || kActivities.count(activity) == 0) return "expects meal, pool, drive or walk";
        phoneState.selectedId = id;
        phoneState.activityChoice = kActivities.at(activity);
        InviteToMeeting(host::HostGetPlayerPed());
    } else {
        handled = false;
    }
    return {};
}

// "expect banner TEXT" and "expect notice TEXT": the status banner or the
// phone's notice shows the text now (also through the catalog).
bool ShownNow(const std::string& kind, const std::string& text) {
    const std::string& shown = kind == "banner" ? statusMessage : phoneState.notice;
    return shown.find(text) != std::string::npos || TextForKey(shown).find(text) != std::string::npos;
}
}  // namespace

ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo) {
    Runner runner{echo, 0, 0, {}, {}, 0, {}};
    std::map<std::string, int32_t> cars;  // the scenario's names of the cars it placed
    sim::GameState().tasksRun = true;     // the simulated game plays the tasks peds are given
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
        bool handled = false;
        if (std::string why = RunMeetingCommand(command, in, runner.peds, cars, handled); !why.empty()) {
            return error(why);
        }
        if (handled) continue;
        if (command == "expect" && (line.find("expect banner ") == line.find_first_not_of(' ') ||
                                    line.find("expect notice ") == line.find_first_not_of(' '))) {
            std::string kind;
            in >> kind;
            std::string text = Rest(in);
            if (text.empty()) return error("expects a text");
            if (!ShownNow(kind, text)) return ScenarioResult{1, where + ": not shown as the " + kind};
            continue;
        }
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
        } else if (command == "press" || command == "hold" || command == "release") {
            std::string name;
            int control = (in >> name) ? ControlNamed(name) : -1;
            if (control < 0) return error("expects a control of [Controls]");
            int key = controllerSettings.bindings[static_cast<size_t>(control)].primaryKey;
            if (key == 0) return error("the control " + name + " has no key");
            sim::SetKeyDown(key, command != "release");
            if (command == "press") {
                runner.Frames(1);
                sim::SetKeyDown(key, false);
                runner.Frames(1);
            }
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
            bool spoken = false;
            for (size_t i = runner.saidMark; i < runner.said.size(); ++i) {
                const std::string& line = runner.said[i];
                if (line.find(text) != std::string::npos || TextForKey(line).find(text) != std::string::npos) {
                    spoken = true;
                }
            }
            // Each stream counts from its own previous expectation.
            if (kind == "said") {
                runner.saidMark = runner.said.size();
            } else {
                runner.expectMark = texts.size();
            }
            if (kind == "log" && !found) return ScenarioResult{1, where + ": no such log line"};
            if (kind == "nolog" && found) return ScenarioResult{1, where + ": the log holds this line"};
            if (kind == "said" && !spoken) return ScenarioResult{1, where + ": no such spoken line"};
            if (kind != "log" && kind != "nolog" && kind != "said") return error("unknown expectation " + kind);
        } else {
            return error("unknown command " + command);
        }
    }
    return ScenarioResult{};
}
