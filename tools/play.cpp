/*
 * Plays the simulated game at random and checks it, keeping each step as plain scenario lines so
 * that a failure can be replayed and cut down. A Player writes the next Step from its seed and the
 * live game state, so Next may be called only after the step before it has run. CheckedRun runs
 * the lines one by one with PlayChecks around them, and the first failure that is not ignored ends
 * the run. RunPlay and ReplaySteps give each run a Process of its own, as the simulator's state is
 * global, while PlayHere uses the one already running.
 */
#include "tools/play.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "runtime/ped_refs.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "street/battery_event.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_session.h"
#include "tools/play_checks.h"
#include "tools/play_worlds.h"
#include "tools/scenario.h"

namespace {
// Turns --minutes into ticks of the simulated clock: 1.5 minutes end the run 90000 ticks after its
// start.
constexpr uint64_t kMinuteMs = 60000;
// Peds the player keeps around him at most; more crowd the small pool.
constexpr size_t kMostPeds = 14;
// Once this many cars were made, Car only changes the speed of those; no step takes a car away.
constexpr size_t kMostCars = 4;

// CheckedRun keeps a reference to `ignored` and Player one to the whole struct, so the options
// must outlive both.
struct PlayOptions {
    uint32_t seed = 1;
    double minutes = 1.0;
    double seconds = 0.0;  // of wall time; 0 no bound
    std::string world = "empty";
    std::string shrinkFile;
    double shrinkSeconds = 300.0;
    std::string replayFile;
    bool verbose = false;
    PlayCheckLimits limits;
    // Failures that contain one of these texts are counted and play goes on
    // (faults known and not mended yet).
    std::vector<std::string> ignored;
};

// Takes the text only when from_chars uses all of it: "5x" fails on the end pointer and "-1" on
// the sign test. NaN fails too, since it compares false with 0. `out` may have been written even
// when the answer is false.
bool ParseNumber(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool ParseOptions(const std::vector<std::string>& args, PlayOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Each option but --verbose takes a value, so refusing a last word here lets the branches
        // below read args[i + 1] without a check of their own.
        if (i + 1 >= args.size() && arg != "--verbose") return false;
        double value = 0;
        if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--seed" && ParseNumber(args[i + 1], value) && value <= UINT32_MAX) {
            // A double holds each 32-bit seed exactly, and the range test comes first because
            // converting a larger value would be undefined. A fraction is cut off: 7.9 plays seed
            // 7.
            o.seed = static_cast<uint32_t>(value);
            ++i;
        } else if (arg == "--minutes" && ParseNumber(args[i + 1], value)) {
            o.minutes = value;
            ++i;
        } else if (arg == "--seconds" && ParseNumber(args[i + 1], value)) {
            o.seconds = value;
            ++i;
        } else if (arg == "--world" && IsPlayWorldKind(args[i + 1])) {
            o.world = args[++i];
        } else if (arg == "--shrink") {
            o.shrinkFile = args[++i];
        } else if (arg == "--shrink-seconds" && ParseNumber(args[i + 1], value)) {
            o.shrinkSeconds = value;
            ++i;
        } else if (arg == "--ignore") {
            o.ignored.push_back(args[++i]);
        } else if (arg == "--replay") {
            o.replayFile = args[++i];
        } else if (arg == "--round-trip-every" && ParseNumber(args[i + 1], value) && value >= 1) {
            // The test for at least 1 is made before the cut to an integer, so 1.9 gives 1 and 0.5
            // is refused instead of becoming 0.
            o.limits.roundTripEvery = static_cast<uint32_t>(value);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// One step of play: the scenario lines it is made of.
using Step = std::vector<std::string>;

struct RunOutcome {
    bool failed = false;
    std::string message;    // the rule that broke, at which line and frame
    size_t failedStep = 0;  // index of the step that broke it
};

// The rule a failure broke without its numbers: shrinking keeps a failure
// only while this stays the same.
std::string Signature(const std::string& message) {
    size_t at = message.find(": frame ");
    std::string rule = at == std::string::npos ? message : message.substr(message.find(": ", at + 8) + 2);
    std::string out;
    for (char c : rule) {
        if (c < '0' || c > '9') out += c;
    }
    return out;
}

// A fresh simulated process with the plug-in started, under a temporary root.
struct Process {
    // Stays empty when mkdtemp fails, and the destructor then has no folder to remove.
    std::filesystem::path root;
    Process() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirevale-play-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a
        // null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) root = buffer.data();
        sim::StartProcess(root);
        sim::StartStockPlugin();
    }
    ~Process() {
        // The simulated process ends before the folder under it is deleted.
        sim::EndProcess();
        std::error_code error;
        if (!root.empty()) std::filesystem::remove_all(root, error);
    }
};

// Runs one line with the rules of its step around it: a select on the
// compose page, a rob, a close of the phone, the release of focus.
class CheckedRun {
public:
    // The callback given to run_ calls Kept, which uses checks_, ignored_ and ignoredCounts_, so
    // run_ is declared after them. It also holds `this`: a copy of a CheckedRun would still call
    // back into the first object.
    CheckedRun(PlayChecks& checks, std::function<void(const std::string&)> echo,
               const std::vector<std::string>& ignored)
        : checks_(checks), ignored_(ignored), run_(std::move(echo), [this] { return Kept(checks_.AfterFrame()); }) {}

    // "" when the line ran (or was skipped as impossible now), else the failure.
    std::string Line(const std::string& line, size_t number) {
        // These three are settled before the line runs, since the line itself may change the phone
        // state. A close counts only with the phone open and no key being captured. The rob test
        // accepts "press Greet Rob" as well as "press Rob".
        const bool select = line == "press PhoneSelect";
        const bool rob = line.rfind("press", 0) == 0 && line.find(" Rob") != std::string::npos;
        const bool close = line == "press PhoneClose" && phoneOpen != 0 && !phoneState.keyCapture;
        if (select) checks_.BeforeComposeSelect();
        if (rob) checks_.BeforeRob();
        if (line.rfind("money ", 0) == 0) checks_.AllowMoney(0);
        ScenarioResult result = run_.Line(line, number);
        // A failure of the run itself goes out as it came, past the checks below. It needs no Kept
        // here: what the callback reported has been through it already.
        if (result.checkFailed) return result.message;
        std::string broken;
        if (select) broken = checks_.AfterComposeSelect();
        // Each later check is made only while nothing has broken, so the message names the
        // earliest rule.
        if (rob && broken.empty()) broken = checks_.AfterRob();
        if (close && broken.empty()) broken = PlayChecks::AfterPhoneClose();
        // Focus ends within two frames of its key going up: checked after the
        // first line that has played those frames (an expectation plays none).
        const uint32_t frame = sim::GameState().renders;
        // With focus held again, a check still waiting for an earlier release has lost its subject
        // and is dropped.
        if (line.rfind("hold Focus", 0) == 0) focusReleasedAt_ = 0;
        // A release noted at frame 100 is checked after the first line that ends at frame 102 or
        // later. The check is used up then, even when another rule had already broken.
        if (focusReleasedAt_ != 0 && frame >= focusReleasedAt_ + 2) {
            if (broken.empty()) broken = PlayChecks::AfterFocusRelease();
            focusReleasedAt_ = 0;
        }
        // Noted last, with the frame reached once the line has run, so the two frames count from
        // there.
        if (line == "release Focus") focusReleasedAt_ = frame;
        broken = Kept(broken);
        if (broken.empty()) return {};
        // Signature searches this text for ": frame " and LineIndexOf reads the leading "line N",
        // so a change of its form must be made in all three places.
        return "line " + std::to_string(number) + ": " + line + ": frame " + std::to_string(sim::GameState().renders) +
               ": " + broken;
    }
    // How often each ignored text came.
    const std::map<std::string, uint64_t>& IgnoredCounts() const { return ignoredCounts_; }

private:
    // The failure, or "" when it is one of the ignored ones.
    std::string Kept(const std::string& broken) {
        // A failure adds to the count of the first listed text it contains, even when it contains
        // several. The match is a plain substring, so a short text can cover more than one rule.
        for (const std::string& text : ignored_) {
            if (!broken.empty() && broken.find(text) != std::string::npos) {
                ++ignoredCounts_[text];
                return {};
            }
        }
        return broken;
    }

    PlayChecks& checks_;
    const std::vector<std::string>& ignored_;
    std::map<std::string, uint64_t> ignoredCounts_;
    ScenarioRun run_;
    uint32_t focusReleasedAt_ = 0;  // the frame of the last release of focus, 0 after its check
};

// Replays steps in a fresh process; the first failure.
RunOutcome ReplaySteps(const std::vector<Step>& steps, const PlayOptions& options, std::ostream* log) {
    // Declared first so that it is destroyed last, after the run and the checks that look at its
    // state.
    Process process;
    PlayChecks checks(options.limits);
    CheckedRun run(
        checks,
        [log](const std::string& text) {
            if (log != nullptr) *log << text << "\n";
        },
        options.ignored);
    // Runs on across the steps, so a message gives the line's place in the whole list, counted
    // from 1, while failedStep counts steps from 0.
    size_t number = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        for (const std::string& line : steps[s]) {
            std::string broken = run.Line(line, ++number);
            if (!broken.empty()) return RunOutcome{true, broken, s};
        }
    }
    return {};
}

// --- the generator ------------------------------------------------------------

struct Place {
    float x, y, z;
};

// Reads where peds are and who they are live from the game; its own members hold just the names,
// counts and slots it has handed out. A seed gives the same steps again only while the game
// answers alike and the standard library is the same, as random distributions differ between
// libraries. Replaying the written lines has no such need.
class Player {
public:
    // "caps" has a fixed place and draws nothing. Other worlds spend one draw on a choice of two
    // places, and base_ keeps its default for half of the seeds or so.
    Player(const PlayOptions& options) : options_(options), rng_(options.seed) {
        if (options.world == "caps") {
            // Play near the map's corner, where the capped World keeps persons.
            base_ = Place{kMapEdge - 40.0f, -kMapEdge + 40.0f, 10.0f};
        } else if (Roll(2) == 0) {
            base_ = Place{2490.0f, -1670.0f, 13.5f};
        }
    }

    // Must run before the first Next, as it sets up the street, the player and his money. The "#"
    // line records seed and world, so a saved log tells how it was made.
    Step Opening() const {
        Step s{"# mirevale-sim play --seed " + std::to_string(options_.seed) + " --world " + options_.world};
        if (options_.world != "empty") s.push_back("world " + options_.world + " " + std::to_string(options_.seed));
        s.push_back("street " + At(base_, 0, 0) + " 80");
        s.push_back("player " + At(base_, 0, 1));
        s.push_back("money 5000");
        s.push_back("frames 20");
        return s;
    }

    Step Next() {
        // A load takes the street's peds away (the game rebuilds its pool);
        // their names name nothing any more.
        peds_.erase(std::remove_if(peds_.begin(), peds_.end(),
                                   [](const std::string& name) {
                                       int32_t slot = -1;
                                       return PlacedPed(name, slot) == nullptr;
                                   }),
                    peds_.end());
        struct Choice {
            double weight;
            Step (Player::*make)();
        };
        // Several makers turn to another when the game lacks what they need: Meet to Invite,
        // Invite to SpawnPed, SpawnPed to Wait. A new one must keep these chains free of circles.
        static const Choice kChoices[] = {
            {8, &Player::SpawnPed},  {2, &Player::RemovePed}, {6, &Player::Walk},      {10, &Player::Wait},
            {9, &Player::Focus},     {8, &Player::Phone},     {4, &Player::Contact},   {4, &Player::Invite},
            {2, &Player::Favor},     {2, &Player::Meet},      {2, &Player::Romance},   {3, &Player::Car},
            {2, &Player::Hurt},      {2, &Player::Gang},      {2, &Player::Weather},   {1, &Player::Story},
            {2, &Player::Save},      {1.5, &Player::Load},    {0.4, &Player::NewGame}, {1, &Player::Language},
            {1, &Player::PauseMenu}, {1, &Player::Money},     {0.5, &Player::Day},     {1, &Player::Outfit},
        };
        double total = 0;
        for (const Choice& c : kChoices) total += c.weight;
        // The weights add up to 75.4. A pick of 9.0 is not under SpawnPed's 8, so 8 is taken off,
        // and the 1.0 left is under RemovePed's 2.
        double pick = std::uniform_real_distribution<double>(0, total)(rng_);
        for (const Choice& c : kChoices) {
            if (pick < c.weight) return (this->*c.make)();
            pick -= c.weight;
        }
        // Reached only through rounding, when the subtractions leave the pick at or above the last
        // weight.
        return Wait();
    }

private:
    // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap to the largest value; callers that
    // index a list test it for empty first.
    uint32_t Roll(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    float Near(float spread) { return std::uniform_real_distribution<float>(-spread, spread)(rng_); }
    // Fixed notation with one decimal: 2487.26 becomes "2487.3". The first run already plays with
    // the rounded text, so a replay gets the very same place.
    static std::string Num(float v) {
        std::ostringstream out;
        out.precision(1);
        out << std::fixed << v;
        return out.str();
    }
    static std::string At(Place p, float dx, float dy) { return Num(p.x + dx) + " " + Num(p.y + dy) + " " + Num(p.z); }
    // A placed ped, "" when none.
    std::string SomePed() { return peds_.empty() ? std::string() : peds_[Roll(static_cast<uint32_t>(peds_.size()))]; }
    // A placed ped with an identity now (the player walks to it), "".
    std::string SomePerson() {
        // Drawing from the filtered list gives each known person the same chance and spends no
        // draw when there is none.
        std::vector<std::string> known;
        for (const std::string& name : peds_) {
            if (IdentityOfPlaced(name) != 0) known.push_back(name);
        }
        return known.empty() ? std::string() : known[Roll(static_cast<uint32_t>(known.size()))];
    }
    // Resolved through the scenario's label of the ped (tools/scenario.cpp
    // labels every placed ped with its name).
    static const sim::Ped* PlacedPed(const std::string& name, int32_t& slot) {
        // The labels are keyed by slot, so a name is found by going through them. A slot out of
        // range is passed over; the first other match decides, and gives null when its ped is not
        // in use. `slot` is set even then, so callers must test the pointer.
        for (const auto& [labelled, label] : sim::ScreenState().pedLabels) {
            if (label != name || labelled < 0 || static_cast<size_t>(labelled) >= sim::GameState().peds.size())
                continue;
            const sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(labelled)];
            slot = labelled;
            return ped.used ? &ped : nullptr;
        }
        return nullptr;
    }
    static uint32_t IdentityOfPlaced(const std::string& name) {
        int32_t slot = -1;
        const sim::Ped* ped = PlacedPed(name, slot);
        if (ped == nullptr) return 0;
        uint32_t id = PersonIdForPed(PedRef{slot, ped->generation, ped->model});
        // Identities count from 1 and live at persons[id - 1]. Turning one beyond the list into 0
        // lets Romance index with the result after a test for 0 alone.
        return id <= world.persons.size() ? id : 0;
    }
    static Place PedPlace(const std::string& name) {
        int32_t slot = -1;
        const sim::Ped* ped = PlacedPed(name, slot);
        // A name that no longer resolves gives the player's own place, so BesidePed moves him 2 m
        // and not across the map.
        if (ped == nullptr) return PlayerPlace();
        return Place{ped->position.x, ped->position.y, ped->position.z};
    }
    void Forget(const std::string& name) { peds_.erase(std::remove(peds_.begin(), peds_.end(), name), peds_.end()); }
    // The player walks up to a ped: 2 m south of it, facing north.
    Step BesidePed(const std::string& name) {
        // The place is read now and goes into the line as numbers. A ped that walks off later does
        // not change the line, in this run or in a replay.
        Place p = PedPlace(name);
        return Step{"player " + Num(p.x) + " " + Num(p.y - 2.0f) + " " + Num(p.z) + " 0", "frames 3"};
    }

    Step SpawnPed() {
        if (peds_.size() >= kMostPeds) return Wait();
        static const int kModels[] = {7, 12, 20, 21, 41, 280};
        const int model = kModels[Roll(6)];
        // Must keep in step with the list above: a model added there without a case here gets type
        // 5.
        const int type = model == 280 ? 6 : model == 7 || model == 20 ? 4 : 5;
        // The count only goes up and Gang shares it, so no name is given twice, even after its ped
        // is gone.
        const std::string name = "p" + std::to_string(++pedCount_);
        // Noted before the line has run. Should it place no ped, no label leads to the name, and
        // the following Next drops it.
        peds_.push_back(name);
        Place player = PlayerPlace();
        Step s{"ped " + name + " " + std::to_string(model) + " " + std::to_string(type) + " " +
               At(player, Near(12), Near(12)) + " " + std::to_string(Roll(360))};
        if (Roll(3) == 0) s.push_back("cash " + name + " " + std::to_string(Roll(400)));
        return s;
    }
    Step RemovePed() {
        std::string name = SomePed();
        if (name.empty()) return SpawnPed();
        Forget(name);
        return Step{"remove " + name};
    }
    Step Walk() {
        std::string name = SomePed();
        if (!name.empty() && Roll(3) != 0) return BesidePed(name);
        // Each walk starts where the player stands and can move him up to 15 m on each axis. The
        // occasional return to base_ keeps him from drifting away from the street laid there.
        Place p = Roll(8) == 0 ? base_ : PlayerPlace();
        return Step{"player " + At(p, Near(15), Near(15)) + " " + std::to_string(Roll(360))};
    }
    // Also the way out for makers that find nothing to do, so it asks nothing of the game.
    Step Wait() {
        if (Roll(4) == 0) return Step{"wait " + std::to_string(2000 + Roll(20000))};
        return Step{"frames " + std::to_string(1 + Roll(120))};
    }
    // The person a running side request or battery event is about, "" none.
    std::string EventPerson() {
        for (const std::string& name : peds_) {
            const uint32_t id = IdentityOfPlaced(name);
            if (id != 0 && (IsSideRequestAsker(id) || IsBatteryEventPerson(id))) return name;
        }
        return {};
    }
    Step Focus() {
        // A player goes to whoever asks him for help, most of the time.
        std::string name = EventPerson();
        if (name.empty() || Roll(4) == 0) name = SomePed();
        // With no ped to walk to, the keys are still pressed, which tries focus with nobody set up
        // beside the player.
        Step s = name.empty() ? Step{} : BesidePed(name);
        static const char* kActions[] = {"Greet", "Provoke", "Defuse", "Rob", "Greet Rob", "Repair"};
        const std::string action = kActions[Roll(6)];
        // Half of the robs get a weapon first, so both armed and unarmed ones occur.
        if (action.find("Rob") != std::string::npos && Roll(2) == 0) s.push_back("weapon 22 17");
        s.push_back("hold Focus");
        s.push_back("frames " + std::to_string(1 + Roll(3)));
        s.push_back("press " + action);
        if (Roll(2) == 0) s.push_back("press Greet");
        s.push_back("frames " + std::to_string(Roll(60)));
        s.push_back("release Focus");
        // CheckedRun tests a release only once two more frames have passed. Without this line the
        // test would fall into a later step, and that step would be named for the failure.
        s.push_back("frames 2");
        return s;
    }
    Step Phone() {
        static const char* kKeys[] = {"PhoneUp",     "PhoneDown", "PhoneLeft",  "PhoneRight",
                                      "PhoneSelect", "PhoneBack", "PhoneRight", "PhoneSelect"};
        // The second Roll is made only when the first misses, so Contacts comes 1 time in 5,
        // Meetings 4 in 25 and Phone 16 in 25.
        Step s{Roll(5) == 0 ? "press Contacts" : Roll(5) == 0 ? "press Meetings" : "press Phone", "frames 2"};
        const uint32_t presses = 2 + Roll(14);
        for (uint32_t i = 0; i < presses; ++i) {
            if (Roll(12) == 0) {
                // Any key: the controls page may be capturing one.
                static const int kRaw[] = {0x41, 0x5A, 0x31, 0x20, 0x09, 0x70, 0x75, 0x1B, 0x0D, 0x26};
                s.push_back("key " + std::to_string(kRaw[Roll(10)]));
            } else {
                // PhoneRight and PhoneSelect stand twice in the list, which gives each of them 2
                // chances in 8.
                s.push_back(std::string("press ") + kKeys[Roll(8)]);
            }
            if (Roll(3) == 0) s.push_back("frames " + std::to_string(1 + Roll(30)));
        }
        // One time in four no close is sent, so later steps can also meet an open phone. The first
        // close may come during a key capture, where CheckedRun does not hold it to the close
        // rule; the second gives it another chance.
        if (Roll(4) != 0) {
            s.push_back("press PhoneClose");
            s.push_back("press PhoneClose");
        }
        return s;
    }
    Step Contact() {
        std::string name = SomePerson();
        if (name.empty()) return SpawnPed();
        return Step{"contact " + name};
    }
    Step Invite() {
        std::string name = SomePerson();
        if (name.empty()) return SpawnPed();
        static const char* kKinds[] = {"meal", "pool", "drive", "walk"};
        return Step{"contact " + name, "invite " + name + " " + kKinds[Roll(4)]};
    }
    Step Favor() {
        std::string name = SomePerson();
        if (name.empty()) return Wait();
        return Step{"contact " + name, "favor " + name};
    }
    Step Meet() {
        std::string name = SomePerson();
        // The test for an empty name comes first, as there is no identity to ask about without
        // one. Invite draws afresh and may pick someone else.
        if (name.empty() || !HasActiveAppointment(world, IdentityOfPlaced(name))) return Invite();
        return Step{"meet " + name + " " + At(PlayerPlace(), Near(4), Near(4))};
    }
    // A partner, the proposal, the booking, the couple at the venue (CJ
    // armed or not), and the wait for the ceremony.
    Step Romance() {
        std::string name;
        // There is no break, so of several who qualify the one placed last is taken.
        for (const std::string& candidate : peds_) {
            const uint32_t id = IdentityOfPlaced(candidate);
            if (id != 0 && world.persons[id - 1].female != 0) name = candidate;
        }
        if (name.empty()) return SpawnPed();
        Step s = BesidePed(name);
        // The whole step is built before its lines run, so the clock tested below is the present
        // one. "day 2" is added only while the day is 0 or 1, where it can only go forward.
        s.push_back("money 5000");
        // A proposal waits for a partner of a day: the World's first day has
        // none.
        if (world.clock < 2 * kMinutesPerDay) s.push_back("day 2");
        s.push_back("partner " + name);
        s.push_back("relationship " + name);
        s.push_back("frames 2");
        s.push_back("relationship " + name);
        s.push_back("frames 2");
        Place p = PedPlace(name);
        s.push_back("meet " + name + " " + Num(p.x) + " " + Num(p.y - 1.0f) + " " + Num(p.z));
        if (Roll(2) == 0) s.push_back("weapon 22 17");
        s.push_back("wait " + std::to_string(2000 + Roll(40000)));
        return s;
    }
    Step Car() {
        // cars_ only counts up, so the cars are named c1 to cN, and a number drawn from 1 to N
        // names one that was made.
        if (cars_ >= kMostCars || Roll(3) == 0) {
            if (cars_ == 0) return Wait();
            const std::string car = "c" + std::to_string(1 + Roll(static_cast<uint32_t>(cars_)));
            if (Roll(2) == 0) return Step{"speed " + car + " " + Num(Near(15)) + " " + Num(Near(15)), "frames 60"};
            return Step{"speed " + car + " 0 0", "frames 30"};
        }
        const std::string car = "c" + std::to_string(++cars_);
        Step s{"car " + car + " 400 " + At(PlayerPlace(), Near(5), Near(5))};
        if (Roll(2) == 0) s.push_back("drive " + car);
        return s;
    }
    Step Hurt() {
        std::string name = SomePed();
        // A hit needs both a ped and a car. Car takes over when either is lacking, and may make
        // the one a later hit needs.
        if (name.empty() || cars_ == 0) return Car();
        const bool kill = Roll(2) == 0;
        // The last number is 0 for a kill and 10 to 89 otherwise, so the milder draw cannot turn
        // into a kill by chance.
        Step s{"hit " + name + " c" + std::to_string(1 + Roll(static_cast<uint32_t>(cars_))) + " " +
               (kill ? "0" : std::to_string(10 + Roll(80)))};
        s.push_back("frames 10");
        return s;
    }
    Step Gang() {
        // At the cap one ped goes and makes room for a later call. The list is not empty here, so
        // RemovePed does not turn to SpawnPed.
        if (peds_.size() >= kMostPeds) return RemovePed();
        const std::string name = "p" + std::to_string(++pedCount_);
        peds_.push_back(name);
        Step s{"ped " + name + " 108 9 " + At(PlayerPlace(), Near(8), Near(8)) + " 180", "hostile " + name};
        if (Roll(3) == 0) s.push_back("arm " + name + " 22");
        if (Roll(4) == 0) s.push_back("fight " + name);
        return s;
    }
    Step Weather() {
        static const char* kKinds[] = {"clear", "rain", "fog", "wind", "sun"};
        if (Roll(2) == 0) return Step{std::string("weather ") + kKinds[Roll(5)]};
        const uint32_t hour = Roll(24);
        const uint32_t minute = Roll(60);
        // Both parts are padded to two digits: hour 7 and minute 5 give "clock 07:05".
        return Step{std::string("clock ") + (hour < 10 ? "0" : "") + std::to_string(hour) + ":" +
                    (minute < 10 ? "0" : "") + std::to_string(minute)};
    }
    Step Outfit() { return Step{"outfit"}; }
    // On and off share one step, so shrinking a played run removes both or neither and cannot
    // leave the story running. PauseMenu keeps the same rule. A replayed file is cut line by line
    // and has no such bond.
    Step Story() { return Step{"story on", "frames " + std::to_string(1 + Roll(200)), "story off"}; }
    Step Save() {
        const uint32_t slot = 1 + Roll(3);
        // Marked when the step is made, before the save has run. The bits only steer the draw in
        // Load, so a save that did not work costs no more than a refused load.
        savedSlots_ |= 1u << slot;
        return Step{"save " + std::to_string(slot)};
    }
    // Mostly a slot saved before; now and then one never saved (a refused load).
    Step Load() {
        // With nothing saved, the loop below could end only by its 1 in 8 chance, so most such
        // calls save first.
        if (savedSlots_ == 0 && Roll(8) != 0) return Save();
        // An unsaved slot is drawn again 7 times in 8. With only slot 2 saved, savedSlots_ is 4;
        // slot 1 tests 4 & 2, which is 0, and is mostly redrawn.
        uint32_t slot = 1 + Roll(3);
        while (Roll(8) != 0 && (savedSlots_ & (1u << slot)) == 0) slot = 1 + Roll(3);
        return Step{"load " + std::to_string(slot), "frames 3"};
    }
    Step NewGame() { return Step{"newgame", "frames 3"}; }
    Step Language() {
        static const char* kCodes[] = {"tr", "ru", "es", "en", "zh", "ja"};
        return Step{std::string("language ") + kCodes[Roll(6)]};
    }
    Step PauseMenu() {
        const std::string which = Roll(2) == 0 ? "pause" : "menu";
        return Step{which + " on", "frames " + std::to_string(1 + Roll(60)), which + " off"};
    }
    Step Money() {
        static const char* kAmounts[] = {"0", "250", "5000", "999999000", "999999999"};
        return Step{std::string("money ") + kAmounts[Roll(5)]};
    }
    // Days only go forward, as in a game (a step back would date what the
    // World remembers in its future); at most to the command's last day.
    Step Day() {
        const uint64_t today = world.clock / kMinutesPerDay;
        if (today >= 600000) return Wait();
        // The + 1 makes it tomorrow at the earliest. From day 599990 a roll of 30 gives 600021,
        // which is cut to 600000.
        return Step{"day " + std::to_string(std::min<uint64_t>(600000, today + 1 + Roll(70)))};
    }

    static Place PlayerPlace() {
        const sim::Game& game = sim::GameState();
        // Without a player there is no valid index into peds, so the origin stands in.
        if (game.playerIndex < 0) return Place{0, 0, 0};
        const host::HostVec3& p = game.peds[static_cast<size_t>(game.playerIndex)].position;
        return Place{p.x, p.y, p.z};
    }

    const PlayOptions& options_;
    std::mt19937 rng_;
    Place base_{0.0f, 0.0f, 1.0f};
    std::vector<std::string> peds_;
    uint32_t pedCount_ = 0;
    size_t cars_ = 0;
    uint32_t savedSlots_ = 0;  // bit n: slot n was saved
};

// Removes steps while the failure stays, larger chunks first; the steps left.
std::vector<Step> Shrink(std::vector<Step> steps, const std::string& signature, const PlayOptions& options,
                         std::ostream& err) {
    // Bounds when a replay may start: one under way still runs to its end, and with 0 none starts
    // and the steps come back as they were. `steps` must not be empty, or size() - 1 below would
    // wrap.
    const double seconds = options.shrinkSeconds;
    const auto start = std::chrono::steady_clock::now();
    auto timeLeft = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;
    };
    // The opening stays: it makes the World the failure needs.
    size_t chunk = std::max<size_t>(1, (steps.size() - 1) / 2);
    uint32_t trials = 0;
    while (timeLeft()) {
        bool removed = false;
        // After a removal `from` stays, since the next chunk has slid into its place; it moves on
        // only past a chunk that proved needed. With 9 steps the chunk is 4: steps 1 to 4 are
        // tried first, then 5 to 8.
        for (size_t from = 1; from < steps.size() && timeLeft();) {
            std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(from));
            const size_t to = std::min(steps.size(), from + chunk);
            candidate.insert(candidate.end(), steps.begin() + static_cast<std::ptrdiff_t>(to), steps.end());
            ++trials;
            RunOutcome outcome = ReplaySteps(candidate, options, nullptr);
            // Failing is not enough: cutting steps can bring out another failure, and following
            // that one would lose the one sought.
            if (outcome.failed && Signature(outcome.message) == signature) {
                // Steps after the failing one were not played, so they go too.
                candidate.resize(std::min(candidate.size(), outcome.failedStep + 1));
                steps = std::move(candidate);
                removed = true;
            } else {
                from = to;
            }
        }
        // A pass over single steps that removes none shows that no step can go alone. After a
        // removal the pass is repeated, as a step needed before may be needless now.
        if (chunk == 1 && !removed) break;
        chunk = std::max<size_t>(1, chunk / 2);
    }
    size_t lines = 0;
    for (const Step& s : steps) lines += s.size();
    err << "mirevale-sim play: shrunk to " << steps.size() << " steps (" << lines << " lines) in " << trials
        << " replays\n";
    return steps;
}

// Bare lines without any decoration, so that the output can be given back through --replay.
void PrintStep(const Step& step, std::ostream& out) {
    for (const std::string& line : step) out << line << "\n";
}

// The index (from 0) of the line a failure names ("line N: ..."), or the
// largest index when it names none.
size_t LineIndexOf(const std::string& message) {
    size_t number = 0;
    if (message.rfind("line ", 0) == 0) {
        // Reading stops at the colon. If no digits follow, the number stays 0, which can mean
        // "none" because lines count from 1.
        std::from_chars(message.data() + 5, message.data() + message.size(), number);
    }
    // One below SIZE_MAX because Replay adds 1: from SIZE_MAX that would wrap to 0 and cut away
    // the whole list.
    return number == 0 ? SIZE_MAX - 1 : number - 1;
}

void WriteShortest(const PlayOptions& options, const std::vector<Step>& shortest, const std::string& message,
                   std::ostream& err) {
    std::ofstream file(options.shrinkFile);
    // Both header lines start with "#", so the file can be replayed again. The rule is written
    // without numbers, as Shrink holds on to the signature and not to the exact message.
    file << "# The shortest run found by mirevale-sim play from "
         << (options.replayFile.empty() ? "seed " + std::to_string(options.seed) + ", world " + options.world
                                        : options.replayFile)
         << "\n# that breaks: " << Signature(message) << "\n";
    for (const Step& s : shortest) PrintStep(s, file);
    err << "mirevale-sim play: wrote " << options.shrinkFile << "\n";
}

int Replay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::ifstream in(options.replayFile);
    if (!in) {
        err << "mirevale-sim play: cannot read " << options.replayFile << "\n";
        return 2;
    }
    // The whole file becomes one step, so failedStep is 0 wherever it breaks and the line comes
    // from LineIndexOf instead. Blank lines are kept, so the number matches the file's own.
    Step lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    RunOutcome outcome = ReplaySteps({lines}, options, options.verbose ? &out : nullptr);
    if (!outcome.failed) {
        out << "# nothing broke\n";
        return 0;
    }
    err << "mirevale-sim play: " << outcome.message << "\n";
    if (!options.shrinkFile.empty()) {
        // Each line is a step of its own; the first stays (it sets the scene).
        std::vector<Step> steps;
        for (const std::string& line : lines) steps.push_back(Step{line});
        steps.resize(std::min(steps.size(), LineIndexOf(outcome.message) + 1));
        WriteShortest(options, Shrink(steps, Signature(outcome.message), options, err), outcome.message, err);
    }
    return 1;
}
}  // namespace

const char* const kPlayUsage =
    "mirevale-sim play [--seed N] [--minutes M] [--seconds S] [--world empty|crowd|caps] [--shrink FILE]\n"
    "                         [--shrink-seconds S] [--round-trip-every N] [--ignore TEXT]... [--verbose]\n"
    "       mirevale-sim play --replay FILE [--verbose]\n";

// The caller must have started the simulated process and the plug-in, and the World is left as the
// play made it. Returns the first failure, or "" when the time is up. The end is tested after a
// step, so the opening runs even for 0 minutes.
std::string PlayHere(uint32_t seed, const std::string& worldKind, double minutes) {
    PlayOptions options;
    options.seed = seed;
    options.world = worldKind;
    options.minutes = minutes;
    if (worldKind != "empty") options.limits.roundTripEvery = 10;
    PlayChecks checks(options.limits);
    CheckedRun run(
        checks, [](const std::string&) {}, options.ignored);
    Player player(options);
    const uint64_t end = sim::OsState().tick + static_cast<uint64_t>(minutes * static_cast<double>(kMinuteMs));
    size_t number = 0;
    for (Step step = player.Opening();; step = player.Next()) {
        for (const std::string& line : step) {
            if (std::string broken = run.Line(line, ++number); !broken.empty()) return broken;
        }
        if (sim::OsState().tick >= end) return {};
    }
}

// Exit status 2 for options that do not parse or a replay file that cannot be read, 1 when a rule
// broke, and 0 otherwise, ignored failures included.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    if (!ParseOptions(args, options)) {
        err << "usage: " << kPlayUsage;
        return 2;
    }
    // A capped World's archive is large: its round trip comes less often.
    if (options.world != "empty" && options.limits.roundTripEvery == 1) options.limits.roundTripEvery = 10;
    if (!options.replayFile.empty()) return Replay(options, out, err);

    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<Step> steps;
    RunOutcome outcome;
    PlayChecks::Counts counts;
    std::map<std::string, uint64_t> ignoredCounts;
    uint64_t frames = 0;
    {
        // The block ends this process before Shrink starts others over the same global state. What
        // the summary needs is copied out before it closes.
        Process process;
        PlayChecks checks(options.limits);
        CheckedRun run(
            checks,
            [&](const std::string& text) {
                if (options.verbose) out << text << "\n";
            },
            options.ignored);
        Player player(options);
        const uint64_t start = sim::OsState().tick;
        const uint64_t end = start + static_cast<uint64_t>(options.minutes * static_cast<double>(kMinuteMs));
        size_t number = 0;
        steps.push_back(player.Opening());
        while (true) {
            // The reference holds until the push_back at the end of the loop, which may move the
            // steps; it is not used after that.
            const Step& step = steps.back();
            if (!options.verbose) PrintStep(step, out);
            for (const std::string& line : step) {
                std::string broken = run.Line(line, ++number);
                if (!broken.empty()) {
                    outcome = RunOutcome{true, broken, steps.size() - 1};
                    break;
                }
            }
            // Tested after a whole step, so the last one may run past the end.
            if (outcome.failed || sim::OsState().tick >= end) break;
            if (options.seconds > 0 &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() >=
                    options.seconds) {
                break;
            }
            steps.push_back(player.Next());
        }
        counts = checks.counts();
        ignoredCounts = run.IgnoredCounts();
        frames = sim::GameState().renders;
    }
    // Taken before any shrinking, so it tells the time of the play alone.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    size_t lines = 0;
    for (const Step& s : steps) lines += s.size();
    out << "# play: seed=" << options.seed << " world=" << options.world << " steps=" << steps.size()
        << " lines=" << lines << " frames=" << frames << " archive-checks=" << counts.archiveChecks
        << " round-trips=" << counts.roundTrips << " log-lines=" << counts.logLines << " wall=" << wall << "s"
        << (outcome.failed ? " FAILED" : " ok") << "\n";
    for (const auto& [text, count] : ignoredCounts) out << "# ignored " << count << " times: " << text << "\n";
    if (!outcome.failed) return 0;
    // No step is made after a failure, so steps.size() is the number of the failing one, counted
    // from 1.
    err << "mirevale-sim play: seed " << options.seed << " world " << options.world << ": step " << steps.size() << ", "
        << outcome.message << "\n";
    if (!options.shrinkFile.empty()) {
        WriteShortest(options, Shrink(steps, Signature(outcome.message), options, err), outcome.message, err);
    }
    return 1;
}
