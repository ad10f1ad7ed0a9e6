#include "tools/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

#include "runtime/controls.h"
#include "runtime/language_catalog.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "runtime/voice_clips.h"
#include "world/archive.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "street/services.h"
#include "plugin/runtime_reset.h"
#include "sim/sim_draw.h"
#include "sim/sim_input.h"
#include "sim/sim_picture.h"
#include "sim/sim_saves.h"
#include "sim/sim_session.h"
#include "tools/play_worlds.h"
#include "tools/scenario_game.h"

namespace {
constexpr uint32_t kFrameMs = 16;
// A failed expectation shows at most this many of the lines it searched.
constexpr size_t kLinesShownOnFailure = 8;
constexpr int32_t kPedTypeRows = 32;
constexpr int64_t kLargestScreen = 4096;  // pixels, as pictures take them

struct SpokenLine {
    std::string text;  // a text key or a line, as put on the subtitle
    uint32_t frame = 0;
};

struct Runner {
    std::function<void(const std::string&)> echo;
    FrameCheck check;        // run after every frame and game call; "" while all holds
    std::string failure;     // the first thing the check found
    uint64_t logBytes = 0;   // bytes of the log file already echoed
    std::string logPartial;  // a line the plug-in has not ended yet
    // Where the next expectation of each stream starts searching: just after
    // the line the previous one matched.
    size_t logMark = 0;
    size_t saidMark = 0;
    std::map<std::string, int32_t> peds;  // the scenario's names of the peds it placed
    std::map<std::string, int32_t> cars;  // and of the cars
    std::vector<SpokenLine> said;         // every spoken line
    Subtitle lastSubtitle;

    void Print(const std::string& text) {
        std::string frame = std::to_string(sim::GameState().renders);
        echo(std::string(frame.size() < 6 ? 6 - frame.size() : 0, ' ') + frame + " " + text);
    }
    // Reads only what the log file gained since the last call, so that a long
    // run does not read its whole log every frame.
    void Echo() {
        const std::filesystem::path file = sim::HostPathOnDisk(PathJoin(sim::StateFolder(), u"Mirevale.log"));
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(file, error);
        if (error) return;
        if (size < logBytes) {  // the log was started again
            logBytes = 0;
            logPartial.clear();
        }
        if (size == logBytes) return;
        std::ifstream in(file, std::ios::binary);
        if (!in) return;
        in.seekg(static_cast<std::streamoff>(logBytes));
        std::string added(static_cast<size_t>(size - logBytes), '\0');
        in.read(added.data(), static_cast<std::streamsize>(added.size()));
        logBytes = size;
        logPartial += added;
        size_t start = 0;
        for (size_t end = logPartial.find("\r\n"); end != std::string::npos; end = logPartial.find("\r\n", start)) {
            Print("  " + logPartial.substr(start, end - start));
            start = end + 2;
        }
        logPartial.erase(0, start);
    }
    // A new line on the subtitle is a spoken line.
    void NoteSaid() {
        if (subtitle.endTick != 0 && (subtitle.endTick != lastSubtitle.endTick || subtitle.text != lastSubtitle.text)) {
            said.push_back(SpokenLine{subtitle.text, sim::GameState().renders});
            Print("  said: " + (subtitle.speaker.empty() ? "" : TextForKey(subtitle.speaker) + ": ") +
                  Shown(subtitle.text));
        }
        lastSubtitle = subtitle;
    }
    // What the player reads, with the key it came from.
    static std::string Shown(const std::string& text) {
        std::string shown = TextForKey(text);
        return shown == text ? shown : shown + " [" + text + "]";
    }
    void AfterGameCall() {
        NoteSaid();
        Echo();
        if (check && failure.empty()) failure = check();
    }
    // Stops early once the check found something.
    void Frames(int64_t count) {
        for (int64_t i = 0; i < count && failure.empty(); ++i) {
            sim::RunFrames(1);
            AfterGameCall();
        }
    }
};

// One command of a line: its name, its words and the text after the name.
struct Call {
    std::string name;
    std::vector<std::string> words;
    std::string rest;
};

// 0: go on; 1: an expectation failed; 2: the scenario is wrong.
struct Outcome {
    int code = 0;
    std::string why;
};
Outcome Error(const std::string& why) { return Outcome{2, why}; }

bool ParseInt(const std::string& text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(const std::string& text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Words from `first` on as numbers; false when one is not.
bool ParseFloats(const Call& call, size_t first, size_t count, float* out) {
    if (call.words.size() < first + count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!ParseFloat(call.words[first + i], out[i])) return false;
    }
    return true;
}

// Headings are given in degrees as the game shows them: 0 faces +y (north),
// 90 faces -x (west).
float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// An optional heading at word `at`: true when absent or a number.
bool OptionalHeading(const Call& call, size_t at, float& radians) {
    if (call.words.size() <= at) return true;
    float degrees = 0.0f;
    if (call.words.size() > at + 1 || !ParseFloat(call.words[at], degrees)) return false;
    radians = Radians(degrees);
    return true;
}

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

// The [Controls] keys, as a scenario names them: "Focus, Greet, ..., Save".
std::string ControlNames() {
    std::string names;
    for (int control = 0; control < CTRL_COUNT; ++control) {
        // CTRL_PHONE_UP is PhoneUp.
        std::string key = ControlTextKey(control).substr(5);
        std::string name;
        bool wordStart = true;
        for (char c : key) {
            if (c == '_') {
                wordStart = true;
                continue;
            }
            name += wordStart ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            wordStart = false;
        }
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

sim::Ped* PlayerPed() {
    sim::Game& game = sim::GameState();
    if (game.playerIndex < 0 || static_cast<size_t>(game.playerIndex) >= game.peds.size()) return nullptr;
    return &game.peds[static_cast<size_t>(game.playerIndex)];
}

// --- the commands ---------------------------------------------------------------

Outcome RunFramesCommand(Runner& runner, const Call& call) {
    int64_t value = 0;
    if (call.words.size() != 1 || !ParseInt(call.words[0], value) || value < 0) return Error("expects a count");
    runner.Frames(call.name == "frames" ? value : (value + kFrameMs - 1) / kFrameMs);
    return {};
}

Outcome PlayerCommand(Runner&, const Call& call) {
    float at[3];
    float heading = 0.0f;
    if (!ParseFloats(call, 0, 3, at) || !OptionalHeading(call, 3, heading)) return Error("expects X Y Z [HEADING]");
    sim::Game& game = sim::GameState();
    if (game.playerIndex < 0) game.playerIndex = 0;
    sim::Ped& player = *PlayerPed();
    player.used = true;
    player.health = player.health > 0 ? player.health : 100.0f;
    player.area = 0;
    player.vehicle = -1;
    player.position = host::HostVec3{at[0], at[1], at[2]};
    player.heading = heading;
    sim::FollowPlayerWithCamera();
    return {};
}

Outcome CameraCommand(Runner&, const Call& call) {
    sim::Game& game = sim::GameState();
    if (call.words.size() == 1 && call.words[0] == "follow") {
        game.cameraFollowsPlayer = true;
        sim::FollowPlayerWithCamera();
        return {};
    }
    float at[4];
    if (call.words.size() != 4 || !ParseFloats(call, 0, 4, at)) return Error("expects X Y Z HEADING or follow");
    game.cameraFollowsPlayer = false;
    game.cameraPosition = host::HostVec3{at[0], at[1], at[2]};
    game.cameraHeading = Radians(at[3]);
    return {};
}

Outcome ScreenCommand(Runner&, const Call& call) {
    int64_t width = 0;
    int64_t height = 0;
    if (call.words.size() != 2 || !ParseInt(call.words[0], width) || !ParseInt(call.words[1], height) || width < 1 ||
        width > kLargestScreen || height < 1 || height > kLargestScreen) {
        return Error("expects WIDTH HEIGHT, each 1..4096");
    }
    sim::GameState().screenWidth = static_cast<int32_t>(width);
    sim::GameState().screenHeight = static_cast<int32_t>(height);
    return {};
}

Outcome PedCommand(Runner& runner, const Call& call) {
    int64_t model = 0;
    int64_t type = 0;
    float at[3];
    float heading = 0.0f;
    if (call.words.size() < 6 || !ParseInt(call.words[1], model) || !ParseInt(call.words[2], type) ||
        !ParseFloats(call, 3, 3, at) || !OptionalHeading(call, 6, heading)) {
        return Error("expects NAME MODEL TYPE X Y Z [HEADING]");
    }
    const std::string& name = call.words[0];
    if (model < 0 || model > INT16_MAX) return Error("the model is a number 0..32767");
    if (type < 0 || type >= kPedTypeRows) return Error("the ped type is a number 0..31");
    if (runner.peds.count(name) != 0) return Error("the name " + name + " is taken");
    int32_t index = sim::SpawnAmbientPed(static_cast<int16_t>(model), static_cast<int32_t>(type), at[0], at[1], at[2]);
    if (index < 0) return Error("the ped pool is full");
    sim::GameState().peds[static_cast<size_t>(index)].heading = heading;
    runner.peds[name] = index;
    sim::LabelPed(index, name);
    return {};
}

Outcome RemoveCommand(Runner& runner, const Call& call) {
    if (call.words.size() != 1 || runner.peds.count(call.words[0]) == 0) {
        return Error("expects the name of a placed ped");
    }
    int32_t index = runner.peds[call.words[0]];
    sim::RemovePed(index);
    sim::LabelPed(index, "");
    runner.peds.erase(call.words[0]);
    return {};
}

Outcome SwitchCommand(Runner&, const Call& call) {
    if (call.words.size() != 1 || (call.words[0] != "on" && call.words[0] != "off")) return Error("expects on or off");
    const bool on = call.words[0] == "on";
    sim::Game& game = sim::GameState();
    if (call.name == "story") game.missionFlag = on;
    if (call.name == "pause") game.paused = on;
    if (call.name == "menu") game.menu = on;
    if (call.name == "front") sim::OsState().foregroundProcessId = on ? sim::OsState().processId : 1;
    if (call.name == "dead" && PlayerPed() != nullptr) PlayerPed()->health = on ? 0.0f : 100.0f;
    return {};
}

Outcome NewGameCommand(Runner& runner, const Call& call) {
    if (!call.words.empty()) return Error("takes no arguments");
    sim::CallRestartSite();
    runner.AfterGameCall();
    return {};
}

Outcome SaveLoadCommand(Runner& runner, const Call& call) {
    int64_t slot = 0;
    if (call.words.size() != 1 || !ParseInt(call.words[0], slot) || slot < 1 || slot > sim::kSaveSlotCount) {
        return Error("expects a slot 1..8");
    }
    if (call.name == "save") {
        sim::SaveToSlot(static_cast<int>(slot));
    } else {
        sim::LoadFromSlot(static_cast<int>(slot));
        // A load rebuilds the game's ped pool: the names of the peds it took
        // away name nothing any more (a scenario places the street's new peds).
        for (auto named = runner.peds.begin(); named != runner.peds.end();) {
            if (sim::GameState().peds[static_cast<size_t>(named->second)].used) {
                ++named;
                continue;
            }
            sim::LabelPed(named->second, "");
            named = runner.peds.erase(named);
        }
    }
    runner.AfterGameCall();
    return {};
}

// press CONTROL...: the controls go down together for one frame, then up.
Outcome ControlCommand(Runner& runner, const Call& call) {
    if (call.words.empty() || (call.name != "press" && call.words.size() != 1)) {
        return Error("expects a control of [Controls]: " + ControlNames());
    }
    std::vector<int> keys;
    for (const std::string& word : call.words) {
        const int control = ControlNamed(word);
        if (control < 0) return Error("expects a control of [Controls], not " + word + ": " + ControlNames());
        const int key = controllerSettings.bindings[static_cast<size_t>(control)].primaryKey;
        if (key == 0) return Error("the control " + word + " has no key");
        keys.push_back(key);
    }
    for (int key : keys) sim::SetKeyDown(key, call.name != "release");
    if (call.name == "press") {
        runner.Frames(1);
        for (int key : keys) sim::SetKeyDown(key, false);
        runner.Frames(1);
    }
    return {};
}

Outcome LanguageCommand(Runner&, const Call& call) {
    constexpr int32_t kLanguages = 6;
    for (int32_t index = 0; call.words.size() == 1 && index < kLanguages; ++index) {
        if (Utf8ToWide(call.words[0]) == LanguageCode(index)) {
            SetLanguage(index);
            return {};
        }
    }
    return Error("expects a language code: tr, ru, es, en, zh or ja");
}

Outcome CarCommand(Runner& runner, const Call& call) {
    int64_t model = 0;
    float at[3];
    float heading = 0.0f;
    if (call.words.size() < 5 || !ParseInt(call.words[1], model) || !ParseFloats(call, 2, 3, at) ||
        !OptionalHeading(call, 5, heading)) {
        return Error("expects NAME MODEL X Y Z [HEADING]");
    }
    const std::string& name = call.words[0];
    if (model < 0 || model > INT16_MAX) return Error("the model is a number 0..32767");
    if (runner.cars.count(name) != 0) return Error("the name " + name + " is taken");
    int32_t index = sim::SpawnVehicle(static_cast<int16_t>(model), at[0], at[1], at[2], 3);
    if (index < 0) return Error("the vehicle pool is full");
    sim::GameState().vehicles[static_cast<size_t>(index)].heading = heading;
    runner.cars[name] = index;
    return {};
}

Outcome DriveCommand(Runner& runner, const Call& call) {
    if (call.words.size() != 1 || runner.cars.count(call.words[0]) == 0 || PlayerPed() == nullptr) {
        return Error("expects the name of a placed car");
    }
    sim::PutPedInVehicle(sim::GameState().playerIndex, runner.cars[call.words[0]], -1);
    return {};
}

Outcome HitCommand(Runner& runner, const Call& call) {
    float health = 0.0f;
    if (call.words.size() != 3 || runner.peds.count(call.words[0]) == 0 || runner.cars.count(call.words[1]) == 0 ||
        !ParseFloats(call, 2, 1, &health) || health < 0.0f) {
        return Error("expects the name of a placed ped, of a placed car and the health left");
    }
    sim::HitPedWithVehicle(runner.peds[call.words[0]], runner.cars[call.words[1]], health);
    return {};
}

// The car stands at the point, at rest, with whoever sits in it.
Outcome ParkCommand(Runner& runner, const Call& call) {
    float at[3];
    if (call.words.size() != 4 || runner.cars.count(call.words[0]) == 0 || !ParseFloats(call, 1, 3, at)) {
        return Error("expects the name of a placed car and X Y Z");
    }
    const int32_t index = runner.cars[call.words[0]];
    sim::Vehicle& car = sim::GameState().vehicles[static_cast<size_t>(index)];
    car.position = host::HostVec3{at[0], at[1], at[2]};
    car.moveSpeed = host::HostVec3{};
    for (sim::Ped& ped : sim::GameState().peds) {
        if (ped.used && ped.vehicle == index) ped.position = car.position;
    }
    return {};
}

Outcome StreetCommand(Runner&, const Call& call) {
    float at[4];
    if (call.words.size() != 4 || !ParseFloats(call, 0, 4, at) || at[3] <= 0.0f) {
        return Error("expects X Y Z HALF-SIDE");
    }
    sim::AddStreet(at[0], at[1], at[2], at[3]);
    return {};
}

// The identity of a placed ped's person, 0 when it has none yet.
uint32_t IdentityOf(Runner& runner, const std::string& name) {
    if (runner.peds.count(name) == 0) return 0;
    const int32_t slot = runner.peds[name];
    const sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(slot)];
    uint32_t id = PersonIdForPed(PedRef{slot, ped.generation, ped.model});
    return id <= world.persons.size() ? id : 0;
}

Outcome ContactCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 1 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0) return Error("expects the name of a placed ped with an identity");
    PersonRecord& person = world.persons[id - 1];
    person.journal = 1;
    person.knowledge |= 1;
    person.affinity = std::max(person.affinity, 40);
    return {};
}

// bride NAME: a placed woman becomes CJ's fiancee in a close bond, partners
// for a day and six dates.
Outcome BrideCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 1 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0 || !world.persons[id - 1].female) return Error("expects the name of a placed woman with an identity");
    PersonRecord& her = world.persons[id - 1];
    her.journal = 1;
    her.knowledge |= 1;
    her.affinity = 80;
    her.romanceLevel = 3;
    her.dates = 6;
    her.commitment = COMMIT_ENGAGED;
    her.partnerSince = world.clock + 1 - std::min<uint64_t>(world.clock, kMinutesPerDay);
    her.engagedAt = world.clock + 1;
    worldDirty = 1;
    return {};
}

Outcome FavorCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 1 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0) return Error("expects the name of a placed ped with an identity");
    phoneState.selectedId = id;
    AskFavor(host::HostGetPlayerPed(), id);
    runner.AfterGameCall();
    return {};
}

// The person's active meeting is moved to a point, as if agreed there.
Outcome MeetCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 4 ? IdentityOf(runner, call.words[0]) : 0;
    float at[3];
    if (id == 0 || !ParseFloats(call, 1, 3, at))
        return Error("expects the name of a placed ped with an identity and X Y Z");
    for (Appointment& a : world.appointments) {
        if (a.personId != id || !IsMeetingActive(a)) continue;
        // A meeting point is kept on the map, as the game's own moves of it are.
        const Vec3f point = ClampToWorldLimits(Vec3f{at[0], at[1], at[2]});
        a.x = point[0];
        a.y = point[1];
        a.z = point[2];
        return {};
    }
    return Error("the person has no active meeting");
}

// day N: the World's game day (the time of day kept); a person's birthday is
// a day of the 60-day year.
Outcome DayCommand(Runner&, const Call& call) {
    int64_t day = 0;
    if (call.words.size() != 1 || !ParseInt(call.words[0], day) || day < 0 || day > 600000) {
        return Error("expects a day 0..600000");
    }
    world.clock = static_cast<uint64_t>(day) * kMinutesPerDay + world.clock % kMinutesPerDay;
    worldDirty = 1;
    return {};
}

Outcome InviteCommand(Runner& runner, const Call& call) {
    static const std::map<std::string, uint32_t> kActivities = {
        {"meal", ACTIVITY_MEAL}, {"pool", ACTIVITY_POOL}, {"drive", ACTIVITY_DRIVE}, {"walk", ACTIVITY_WALK}};
    uint32_t id = call.words.size() == 2 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0 || kActivities.count(call.words[1]) == 0) {
        return Error("expects the name of a placed ped with an identity and meal, pool, drive or walk");
    }
    phoneState.selectedId = id;
    phoneState.activityChoice = kActivities.at(call.words[1]);
    InviteToMeeting(host::HostGetPlayerPed());
    runner.AfterGameCall();
    return {};
}

// world KIND [SEED]: the bound profile's World becomes an empty, a crowded or
// a capped one (tools/play_worlds.h), as if a save holding it had been loaded.
Outcome WorldCommand(Runner& runner, const Call& call) {
    int64_t seed = 0;
    if (call.words.empty() || call.words.size() > 2 || !IsPlayWorldKind(call.words[0]) ||
        (call.words.size() == 2 && (!ParseInt(call.words[1], seed) || seed < 0 || seed > UINT32_MAX))) {
        return Error("expects empty, crowd or caps and a seed");
    }
    if (!worldActive) runner.Frames(1);  // the first frame binds a profile
    if (!worldActive) return Error("no profile is bound");
    World built = BuildPlayWorld(call.words[0], static_cast<uint32_t>(seed));
    DropAutosaveCopy();
    ResetSessionState();
    MoveAssignWorld(world, built);
    ResetRuntimeAfterLoad();
    PrepareAutosaveCopy();
    worldDirty = 1;
    runner.AfterGameCall();
    return {};
}

// partner NAME: the placed ped's person is CJ's partner in a close bond, with
// six dates behind them, since two days ago (or the World's first minute).
// A running commitment keeps its dates: she became his partner before she
// was engaged, and the game never moves that day once it is set.
Outcome PartnerCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 1 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0) return Error("expects the name of a placed ped with an identity");
    PersonRecord& person = world.persons[id - 1];
    person.journal = 1;
    person.knowledge |= 1;
    person.romanceLevel = 3;
    person.affinity = 90;
    person.anger = 0;
    person.grievance = 0;
    person.space = 0;
    if (person.commitment == COMMIT_NONE) {
        person.partnerSince = world.clock > 2 * kMinutesPerDay ? world.clock - 2 * kMinutesPerDay : 1;
    }
    person.dates = std::max<uint32_t>(person.dates, 6);  // enough dates for a proposal
    worldDirty = 1;
    return {};
}

// relationship NAME: the next step the phone's relationship page offers for
// the person, confirmed (propose, book the ceremony, call it off, separate).
Outcome RelationshipCommand(Runner& runner, const Call& call) {
    uint32_t id = call.words.size() == 1 ? IdentityOf(runner, call.words[0]) : 0;
    if (id == 0) return Error("expects the name of a placed ped with an identity");
    phoneState.selectedId = id;
    phoneState.commitmentSnapshot = world.persons[id - 1].commitment;
    HandleRelationshipAction(host::HostGetPlayerPed());
    runner.AfterGameCall();
    return {};
}

// confirm NAME: the relationship step as the phone's page confirms it, from
// a page that shows no notice yet.
Outcome ConfirmCommand(Runner& runner, const Call& call) {
    phoneState.notice.clear();
    return RelationshipCommand(runner, call);
}

// key VK: one press of a key by its virtual-key code (1..254), whatever it
// is bound to.
Outcome KeyCommand(Runner& runner, const Call& call) {
    int64_t key = 0;
    if (call.words.size() != 1 || !ParseInt(call.words[0], key) || key < 1 || key > 254) {
        return Error("expects a key code 1..254");
    }
    sim::SetKeyDown(static_cast<int>(key), true);
    runner.Frames(1);
    sim::SetKeyDown(static_cast<int>(key), false);
    runner.Frames(1);
    return {};
}

// The lines from `from` on, the last few of them, for a failure's report.
std::string LastLines(const std::vector<std::string>& lines, size_t from, const char* what) {
    std::ostringstream out;
    size_t count = from < lines.size() ? lines.size() - from : 0;
    if (count == 0) {
        out << "\n  no " << what << " since then";
        return out.str();
    }
    size_t first = lines.size() - std::min(count, kLinesShownOnFailure);
    out << "\n  the last " << what << "s it saw (" << count << " since then):";
    for (size_t i = first; i < lines.size(); ++i) out << "\n    " << lines[i];
    return out.str();
}

// The weather the street sees: clear, rain, fog, wind or sun.
Outcome WeatherCommand(Runner&, const Call& call) {
    if (call.words.size() != 1) return Error("expects clear, rain, fog, wind or sun");
    host::HostWeather weather;
    const std::string& kind = call.words[0];
    if (kind == "rain") {
        weather.rain = 0.8f;
    } else if (kind == "fog") {
        weather.fog = 0.8f;
    } else if (kind == "wind") {
        weather.wind = 0.8f;
    } else if (kind == "sun") {
        weather.sunA = 0.8f;
    } else if (kind != "clear") {
        return Error("expects clear, rain, fog, wind or sun");
    }
    sim::GameState().weather = weather;
    return {};
}

// The player puts on other clothes.
// Where `picture NAME` writes NAME.png: $MIREVALE_PICTURES, else "pictures"
// in the working directory (a test's build folder under ctest).
std::filesystem::path PictureFolder() {
    const char* folder = std::getenv("MIREVALE_PICTURES");
    return folder != nullptr && *folder != '\0' ? std::filesystem::path(folder) : std::filesystem::path("pictures");
}

// A picture's name is a file name of its own: letters, digits, '_' and '-'.
bool IsPictureName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-'; });
}

// picture NAME: plays one frame and writes what the game showed in it.
Outcome PictureCommand(Runner& runner, const Call& call) {
    if (call.words.size() != 1 || !IsPictureName(call.words[0])) {
        return Error("expects a name of letters, digits, '_' or '-'");
    }
    const uint32_t frame = sim::GameState().renders + 1;
    sim::KeepFrame(frame);
    runner.Frames(1);
    if (!runner.failure.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(PictureFolder(), error);
    const std::filesystem::path file = PictureFolder() / (call.words[0] + ".png");
    if (sim::GameState().renders != frame || !sim::WriteKeptFramePicture(frame, file)) {
        return Outcome{1, "cannot write the picture of frame " + std::to_string(frame) + " to " + file.string()};
    }
    runner.Print("  picture: " + file.string());
    return {};
}

Outcome OutfitCommand(Runner&, const Call& call) {
    if (!call.words.empty() || PlayerPed() == nullptr) return Error("expects no argument and a player");
    sim::Ped& player = *PlayerPed();
    player.hasClothes = true;
    player.clothes[0] += 1;
    return {};
}

// cash NAME N: a placed ped's own money; money N: the player's.
Outcome MoneyCommand(Runner& runner, const Call& call) {
    int64_t amount = 0;
    if (call.name == "money") {
        if (call.words.size() != 1 || !ParseInt(call.words[0], amount)) return Error("expects N");
        sim::GameState().money = static_cast<int32_t>(amount);
        return {};
    }
    if (call.words.size() != 2 || runner.peds.count(call.words[0]) == 0 || !ParseInt(call.words[1], amount) ||
        amount < -32768 || amount > 32767) {
        return Error("expects the name of a placed ped and -32768..32767");
    }
    sim::GameState().peds[static_cast<size_t>(runner.peds[call.words[0]])].cash = static_cast<int16_t>(amount);
    return {};
}

// weapon TYPE AMMO: the weapon the player holds (in slot 0) and its ammunition.
Outcome WeaponCommand(Runner&, const Call& call) {
    int64_t type = 0;
    int64_t ammo = 0;
    if (call.words.size() != 2 || !ParseInt(call.words[0], type) || !ParseInt(call.words[1], ammo) ||
        PlayerPed() == nullptr || type < 0 || type > 46 || ammo < 0) {
        return Error("expects TYPE AMMO and a player");
    }
    sim::Ped& player = *PlayerPed();
    player.weapons[0] = static_cast<int32_t>(type);
    player.ammo[0] = static_cast<uint32_t>(ammo);
    player.currentWeaponSlot = 0;
    return {};
}

Outcome ClockCommand(Runner&, const Call& call) {
    if (call.words.size() != 1 || !SetGameClock(call.words[0])) return Error("expects a time HH:MM");
    return {};
}

// minutes N: the game's clock runs on N game minutes, one a frame, as it
// does while the player plays on (the game passes midnight into the next day).
Outcome MinutesCommand(Runner& runner, const Call& call) {
    int64_t count = 0;
    constexpr int64_t kLongestRun = 100000;  // game minutes, about ten weeks
    if (call.words.size() != 1 || !ParseInt(call.words[0], count) || count < 1 || count > kLongestRun) {
        return Error("expects a count of game minutes 1..100000");
    }
    for (int64_t i = 0; i < count && runner.failure.empty(); ++i) {
        uint8_t hour = sim::ScreenState().hour;
        uint8_t minute = sim::ScreenState().minute;
        if (++minute == 60) {
            minute = 0;
            if (++hour == 24) {
                hour = 0;
                host::HostAdvanceGameDay();
            }
        }
        host::HostSetGameClock(hour, minute);
        runner.Frames(1);
    }
    return {};
}

// The player's money, and the interior area the player stands in (0 outdoors).
Outcome MoneyOrAreaCommand(Runner&, const Call& call) {
    sim::Game& game = sim::GameState();
    int64_t value = 0;
    bool money = call.name == "money";
    int64_t low = money ? -999999999 : 0;
    int64_t high = money ? 999999999 : 255;
    if (call.words.size() != 1 || !ParseInt(call.words[0], value) || value < low || value > high) {
        return Error(money ? "expects an amount" : "expects an area 0..255");
    }
    if (money) {
        game.money = static_cast<int32_t>(value);
    } else if (game.playerIndex >= 0) {
        game.peds[static_cast<size_t>(game.playerIndex)].area = static_cast<uint8_t>(value);
    }
    return {};
}

// honor N: CJ's honor in the World (-100..100); stat N VALUE: one of the
// game's player statistics (the vitals panel reads 21, 22, 23, 25 and 225).
Outcome HonorOrStatCommand(Runner&, const Call& call) {
    int64_t value = 0;
    if (call.name == "honor") {
        if (call.words.size() != 1 || !ParseInt(call.words[0], value) || value < -100 || value > 100) {
            return Error("expects an honor -100..100");
        }
        world.honor = static_cast<int32_t>(value);
        return {};
    }
    float stat = 0.0f;
    if (call.words.size() != 2 || !ParseInt(call.words[0], value) || value < 0 || value > 65535 ||
        !ParseFloat(call.words[1], stat)) {
        return Error("expects a statistic 0..65535 and its value");
    }
    sim::ScreenState().stats[static_cast<uint16_t>(value)] = stat;
    return {};
}

// What the overlay shows now, and what settings.ini holds.
Outcome ExpectShownOrSetting(const std::string& kind, const std::string& text) {
    if (kind == "shown") {
        if (FrameShowsText(text)) return {};
        std::string drawn;
        for (const std::string& shown : FrameTexts()) drawn += "\n    " + shown;
        return Outcome{1, "the overlay does not show this text\n  searched for: \"" + text + "\"\n  " +
                              (drawn.empty() ? std::string("the latest frame drew no text")
                                             : "the texts the latest frame drew:" + drawn)};
    }
    std::istringstream words(text);
    std::string section, key, value;
    if (!(words >> section >> key >> value)) return Error("expects SECTION KEY VALUE");
    std::string found = ActiveSettingValue(section, key);
    if (found == value) return {};
    return Outcome{1, "[" + section + "] " + key + " is \"" + found + "\", not \"" + value + "\""};
}

// The slot of a placed ped, -1 when the scenario placed none of that name.
int32_t PlacedPed(Runner& runner, const std::string& name) {
    return runner.peds.count(name) != 0 ? runner.peds[name] : -1;
}

// hostile NAME: the ped's gang hates CJ: its type's relation row names the
// player, and its own two hostility masks hold bits 0x101 (the player and
// his gang).
Outcome HostileCommand(Runner& runner, const Call& call) {
    const int32_t slot = call.words.size() == 1 ? PlacedPed(runner, call.words[0]) : -1;
    if (slot < 0) return Error("expects the name of a placed ped");
    sim::Game& game = sim::GameState();
    sim::Ped& ped = game.peds[static_cast<size_t>(slot)];
    if (ped.type < 0 || ped.type >= static_cast<int32_t>(game.pedTypeRelations.size())) {
        return Error("the ped's type has no relation row");
    }
    game.pedTypeRelations[static_cast<size_t>(ped.type)].atPlus12 |= 0x1;
    ped.fightDwords[host::kPedHostilityMaskA] |= 0x101;
    ped.fightDwords[host::kPedHostilityMaskB] |= 0x101;
    return {};
}

// arm NAME WEAPON: the ped holds a weapon type in its current slot.
Outcome ArmCommand(Runner& runner, const Call& call) {
    int64_t weapon = 0;
    const int32_t slot = call.words.size() == 2 ? PlacedPed(runner, call.words[0]) : -1;
    if (slot < 0 || !ParseInt(call.words[1], weapon) || weapon < 0 || weapon > 46) {
        return Error("expects NAME WEAPON");
    }
    sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(slot)];
    ped.weapons[2] = static_cast<int32_t>(weapon);
    ped.currentWeaponSlot = 2;
    return {};
}

// fight NAME: the game sends the ped at CJ with its own combat task.
Outcome FightCommand(Runner& runner, const Call& call) {
    const int32_t slot = call.words.size() == 1 ? PlacedPed(runner, call.words[0]) : -1;
    if (slot < 0 || sim::GameState().playerIndex < 0) return Error("expects the name of a placed ped and a player");
    constexpr int32_t kGameCombatTask = 1000;
    sim::GiveGameAttack(slot, 1, kGameCombatTask, sim::PedAddress(sim::GameState().playerIndex));
    return {};
}

// speed CAR VX VY: the car's speed vector in metres per second (the game
// keeps it per frame step, a fiftieth of a second).
Outcome SpeedCommand(Runner& runner, const Call& call) {
    float v[2];
    if (call.words.size() != 3 || runner.cars.count(call.words[0]) == 0 || !ParseFloats(call, 1, 2, v)) {
        return Error("expects CAR VX VY");
    }
    sim::GameState().vehicles[static_cast<size_t>(runner.cars[call.words[0]])].moveSpeed =
        host::HostVec3{v[0] / 50.0f, v[1] / 50.0f, 0.0f};
    return {};
}

// Every kind of expectation: `expect KIND TEXT`, and `expect restored` alone.
constexpr const char* kExpectKinds[] = {
    "log", "nolog", "said", "shown", "setting", "banner", "notice", "money", "honor", "restored",
};

Outcome ExpectCommand(Runner& runner, const Call& call) {
    std::string kind = call.words.empty() ? std::string() : call.words[0];
    std::string text = call.rest.size() > kind.size() ? call.rest.substr(kind.size()) : std::string();
    text.erase(0, text.find_first_not_of(" \t"));
    if (kind == "restored") {
        // No ped keeps a behaviour value the plug-in changed.
        std::string left;
        for (const std::string& field : sim::PedFieldsLeftChanged()) left += "\n  " + field;
        return left.empty() ? Outcome{} : Outcome{1, "fields the plug-in changed and did not give back:" + left};
    }
    if (std::find(std::begin(kExpectKinds), std::end(kExpectKinds), kind) == std::end(kExpectKinds)) {
        return Error("unknown expectation " + kind);
    }
    if (text.empty()) return Error("expects a text");
    if (kind == "shown" || kind == "setting") return ExpectShownOrSetting(kind, text);
    if (kind == "honor") {
        const std::string held = std::to_string(world.honor);
        return held == text ? Outcome{} : Outcome{1, "CJ's honor is " + held + ", not " + text};
    }
    if (kind == "money") {
        const std::string held = std::to_string(sim::GameState().money);
        return held == text ? Outcome{} : Outcome{1, "the player holds $" + held + ", not $" + text};
    }
    const std::string searched = "\n  searched for: \"" + text + "\"";

    if (kind == "banner" || kind == "notice") {
        const std::string& shown = kind == "banner" ? statusMessage : phoneState.notice;
        if (shown.find(text) != std::string::npos || TextForKey(shown).find(text) != std::string::npos) return {};
        return Outcome{1, "not shown as the " + kind + searched + "\n  it shows: " + Runner::Shown(shown)};
    }

    if (kind == "said") {
        std::vector<std::string> shown;
        for (size_t i = 0; i < runner.said.size(); ++i) {
            const std::string& line = runner.said[i].text;
            if (i >= runner.saidMark &&
                (line.find(text) != std::string::npos || TextForKey(line).find(text) != std::string::npos)) {
                runner.saidMark = i + 1;
                return {};
            }
            shown.push_back("frame " + std::to_string(runner.said[i].frame) + ": " + Runner::Shown(line));
        }
        return Outcome{1, "no such spoken line" + searched + LastLines(shown, runner.saidMark, "spoken line")};
    }

    std::vector<std::string> texts = sim::MainLogTexts();
    std::vector<std::string> lines = sim::MainLogLines();
    for (size_t i = runner.logMark; i < texts.size(); ++i) {
        if (texts[i].find(text) == std::string::npos) continue;
        if (kind == "nolog") {
            return Outcome{
                1, "the log holds this line" + searched + "\n  log line " + std::to_string(i + 1) + ": " + lines[i]};
        }
        runner.logMark = i + 1;
        return {};
    }
    if (kind == "nolog") return {};
    return Outcome{1, "no such log line" + searched + LastLines(lines, runner.logMark, "log line")};
}

// Every command a scenario knows, by name. A feature that needs one more adds
// its row here.
using CommandFunction = Outcome (*)(Runner&, const Call&);
struct CommandRow {
    const char* name;
    CommandFunction run;
};
constexpr CommandRow kCommands[] = {
    {"frames", RunFramesCommand},           // frames N
    {"wait", RunFramesCommand},             // wait MS
    {"player", PlayerCommand},              // player X Y Z [HEADING]
    {"camera", CameraCommand},              // camera X Y Z HEADING | follow
    {"screen", ScreenCommand},              // screen WIDTH HEIGHT
    {"ped", PedCommand},                    // ped NAME MODEL TYPE X Y Z [HEADING]
    {"remove", RemoveCommand},              // remove NAME
    {"story", SwitchCommand},               // story on | off
    {"pause", SwitchCommand},               // pause on | off
    {"menu", SwitchCommand},                // menu on | off
    {"front", SwitchCommand},               // front on | off
    {"dead", SwitchCommand},                // dead on | off
    {"newgame", NewGameCommand},            // newgame
    {"save", SaveLoadCommand},              // save SLOT
    {"load", SaveLoadCommand},              // load SLOT
    {"press", ControlCommand},              // press CONTROL... (together in one frame)
    {"hold", ControlCommand},               // hold CONTROL
    {"release", ControlCommand},            // release CONTROL
    {"language", LanguageCommand},          // language CODE
    {"clock", ClockCommand},                // clock HH:MM
    {"minutes", MinutesCommand},            // minutes N
    {"weather", WeatherCommand},            // weather clear | rain | fog | wind | sun
    {"outfit", OutfitCommand},              // outfit
    {"cash", MoneyCommand},                 // cash NAME N
    {"weapon", WeaponCommand},              // weapon TYPE AMMO
    {"money", MoneyOrAreaCommand},          // money N
    {"area", MoneyOrAreaCommand},           // area N
    {"honor", HonorOrStatCommand},          // honor N
    {"stat", HonorOrStatCommand},           // stat N VALUE
    {"car", CarCommand},                    // car NAME MODEL X Y Z [HEADING]
    {"drive", DriveCommand},                // drive NAME
    {"hit", HitCommand},                    // hit NAME CAR HEALTH
    {"favor", FavorCommand},                // favor NAME
    {"park", ParkCommand},                  // park NAME X Y Z
    {"street", StreetCommand},              // street X Y Z HALF-SIDE
    {"contact", ContactCommand},            // contact NAME
    {"bride", BrideCommand},                // bride NAME
    {"confirm", ConfirmCommand},            // confirm NAME
    {"invite", InviteCommand},              // invite NAME meal | pool | drive | walk
    {"hostile", HostileCommand},            // hostile NAME
    {"arm", ArmCommand},                    // arm NAME WEAPON
    {"fight", FightCommand},                // fight NAME
    {"speed", SpeedCommand},                // speed CAR VX VY
    {"meet", MeetCommand},                  // meet NAME X Y Z
    {"day", DayCommand},                    // day N
    {"world", WorldCommand},                // world empty | crowd | caps [SEED]
    {"partner", PartnerCommand},            // partner NAME
    {"relationship", RelationshipCommand},  // relationship NAME
    {"key", KeyCommand},                    // key VK
    {"picture", PictureCommand},            // picture NAME
    // expect log | nolog | said | shown | banner | notice TEXT; expect setting SECTION KEY VALUE;
    // expect restored; expect money N; expect honor N
    {"expect", ExpectCommand},
};

// Edits (a letter added, dropped or changed) that turn one word into another.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "unknown command X", with the nearest command as a suggestion.
std::string UnknownCommand(const std::string& name) {
    const char* nearest = nullptr;
    size_t best = 0;
    for (const CommandRow& row : kCommands) {
        size_t distance = EditDistance(name, row.name);
        if (nearest == nullptr || distance < best) {
            nearest = row.name;
            best = distance;
        }
    }
    return "unknown command " + name + " (did you mean " + nearest + "?)";
}

Call ParseCall(const std::string& line) {
    Call call;
    std::istringstream in(line);
    in >> call.name;
    for (std::string word; in >> word;) call.words.push_back(word);
    size_t start = line.find(call.name) + call.name.size();
    start = line.find_first_not_of(" \t", start);
    call.rest = start == std::string::npos ? std::string() : line.substr(start);
    return call;
}
}  // namespace

std::string StripScenarioComment(const std::string& line) {
    std::string text = line;
    for (size_t hash = text.find('#'); hash != std::string::npos; hash = text.find('#', hash + 1)) {
        if (hash == 0 || text[hash - 1] == ' ' || text[hash - 1] == '\t') {
            text.erase(hash);
            break;
        }
    }
    size_t end = text.find_last_not_of(" \t\r");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

struct ScenarioRun::State {
    Runner runner;
};

ScenarioRun::ScenarioRun(std::function<void(const std::string&)> echo, FrameCheck check)
    : state_(std::make_unique<State>()) {
    state_->runner.echo = std::move(echo);
    state_->runner.check = std::move(check);
    sim::GameState().tasksRun = true;  // the simulated game plays the tasks peds are given
    state_->runner.Echo();
}

ScenarioRun::~ScenarioRun() = default;

ScenarioResult ScenarioRun::Line(const std::string& line, size_t number) {
    Runner& runner = state_->runner;
    Call call = ParseCall(StripScenarioComment(line));
    if (call.name.empty()) return {};
    runner.Print("> " + StripScenarioComment(line));
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : kCommands) {
        if (call.name == candidate.name) row = &candidate;
    }
    Outcome outcome = row != nullptr ? row->run(runner, call) : Error(UnknownCommand(call.name));
    std::string where = "line " + std::to_string(number) + ": " + StripScenarioComment(line);
    if (!runner.failure.empty()) {
        ScenarioResult result{1, where + ": frame " + std::to_string(sim::GameState().renders) + ": " + runner.failure};
        result.checkFailed = true;
        return result;
    }
    if (outcome.code == 0) return {};
    return ScenarioResult{outcome.code, where + ": " + outcome.why};
}

ScenarioResult RunScenario(const std::vector<std::string>& lines, const std::function<void(const std::string&)>& echo) {
    ScenarioRun run(echo);
    for (size_t n = 0; n < lines.size(); ++n) {
        ScenarioResult result = run.Line(lines[n], n + 1);
        if (result.exitCode != 0) return result;
    }
    return ScenarioResult{};
}
