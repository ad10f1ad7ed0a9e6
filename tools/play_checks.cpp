#include "tools/play_checks.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <utility>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/paths.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/autosave_writer.h"
#include "world/ped_holds.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/phone_display.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "society/routines.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/running_requests.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_requests.h"
#include "plugin/hooks.h"
#include "sim/sim_session.h"

namespace {
constexpr int64_t kMoneyCap = 999999999;
constexpr int32_t kHonorCap = 100;
constexpr uint64_t kSecondMs = 1000;
constexpr uint64_t kMinuteMs = 60000;
// The robbery's notice for a person who is busy (the game's text).
constexpr const char* kBusyNotice = "Bu kisi su an mesgul.";
// Compose rows whose label is not the text they send: the label's key and
// the sent text's key. Every other row sends the text it shows.
constexpr std::array<std::pair<const char*, const char*>, 8> kComposeLabels = {{
    {"TXT_MENU_THANKS", "TXT_THANKS_ACK"},
    {"TXT_MENU_OUTING", "TXT_OUTING_ACK"},
    {"TXT_MENU_FAMILY", "TXT_FAMILY_ACK"},
    {"TXT_MENU_AVAILABLE", "TXT_AVAILABLE"},
    {"TXT_MENU_VISIT", "TXT_VISIT_AGAIN"},
    {"TXT_MENU_SUPPORT", "TXT_SUPPORT"},
    {"ST_MENU_HEALTH", "ST_TXT_HEALTH"},
    {"ST_MENU_WORK", "ST_TXT_WORK"},
}};
// The compose page's highlighted row is drawn in the display's LCD colour
// over its bar, between the header (y 197) and the hint (y 331).
constexpr float kComposeRowsTop = 215.0f;
constexpr float kComposeRowsBottom = 330.0f;

uint64_t Now() { return sim::OsState().tick; }

// Something the plug-in runs that may own a blip, a pad lock, a fade or a
// ped's task.
bool AnyFeatureRunning() {
    if (phoneOpen != 0 || focusActive != 0 || ActivityPartnerIdentity() != 0 || CeremonyStage() != 0) return true;
    if (SideRequestActive() || BatteryEventActive() || AnySceneEventActive() || AmbushActive() || RescueRunning() ||
        GangStandoffActive() || ServiceVisitRunning() || lifeOffer.identity != 0 || helpEventMarker.blip >= 0) {
        return true;
    }
    if (!dropOffList.empty()) return true;
    if (world.activeRequest.state == REQUEST_ACCEPTED) return true;
    for (const Appointment& a : world.appointments) {
        if (IsMeetingActive(a)) return true;
    }
    return false;
}

// Tasks that hold a ped for a feature (a walk, an attendance, boarding, a
// meal), as opposed to the short reactions the game ends by itself.
bool IsFeatureTask(sim::TaskKind kind) {
    return kind == sim::TaskKind::GoToPoint || kind == sim::TaskKind::Attend || kind == sim::TaskKind::EnterAsDriver ||
           kind == sim::TaskKind::EnterPassenger || kind == sim::TaskKind::EatAnimation;
}

bool IsValidIdentity(uint32_t id) { return id >= 1 && id <= world.persons.size(); }

// A known person walking to the spot of his day: the routines own the walk
// (they run all the time, and end it when the day part changes or CJ goes).
bool IsRoutineWalk(size_t slot, const sim::Ped& ped, const sim::Task& task) {
    if (task.kind != sim::TaskKind::GoToPoint) return false;
    const uint32_t id = PersonIdForPed(PedRef{static_cast<int32_t>(slot), ped.generation, ped.model});
    return id != 0 && IsRoutineWalker(id);
}
}  // namespace

PlayChecks::PlayChecks(PlayCheckLimits limits) : limits_(limits) { SetAutosaveCopyCheck(true); }

PlayChecks::~PlayChecks() { SetAutosaveCopyCheck(false); }

std::string PlayChecks::AfterFrame() {
    ++counts_.frames;
    if (hookGuardCatches != 0) {
        return "an exception reached a hook's guard (" + std::to_string(hookGuardCatches) + " so far)";
    }
    // The autosave copies only the records marked changed since its last
    // copy: a write that left its record unmarked shows here.
    if (std::string fault = TakeAutosaveCopyFault(); !fault.empty()) return fault;
    if (std::string broken = Values(); !broken.empty()) return broken;
    if (std::string broken = LogRules(); !broken.empty()) return broken;
    if (std::string broken = Lingering(); !broken.empty()) return broken;
    if (Now() >= nextDearTick_) {
        nextDearTick_ = Now() + limits_.dearEveryMs;
        return Archive();
    }
    return {};
}

std::string PlayChecks::Values() const {
    const int64_t money = sim::GameState().money;
    if (money > kMoneyCap) return "the player's money is " + std::to_string(money) + ", above 999999999";
    if (money < std::min<int64_t>(moneyFloor_, 0)) {
        return "the player's money is " + std::to_string(money) + ", below " + std::to_string(moneyFloor_);
    }
    if (world.honor < -kHonorCap || world.honor > kHonorCap) {
        return "honor is " + std::to_string(world.honor) + ", outside -100..100";
    }
    if (worldActive == 0) return {};
    // Identities the running features name (the archive's own lists are the
    // writer's to check).
    for (const auto& [slot, hold] : pedHolds) {
        if (!IsValidIdentity(hold.owner)) {
            return "a ped hold at slot " + std::to_string(slot) + " names identity " + std::to_string(hold.owner) +
                   ", which does not exist";
        }
    }
    for (const Appointment& a : world.appointments) {
        if (!IsValidIdentity(a.personId)) return "a meeting names identity " + std::to_string(a.personId);
    }
    const uint32_t named[] = {focusTarget.identity, ActivityPartnerIdentity(), lifeOffer.identity,
                              world.activeRequest.requester};
    for (uint32_t id : named) {
        if (id != 0 && !IsValidIdentity(id)) return "a running feature names identity " + std::to_string(id);
    }
    return {};
}

std::string PlayChecks::LogRules() {
    // A look at the file's size first: most frames add nothing to the log.
    const std::filesystem::path file = sim::HostPathOnDisk(PathJoin(sim::StateFolder(), u"Mirevale.log"));
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(file, error);
    if (error) return {};
    if (size < logBytes_) {
        logBytes_ = 0;
        logPartial_.clear();
    }
    const uint64_t now = Now();
    if (now >= minuteStart_ + kMinuteMs) {
        minuteStart_ = now;
        minuteBytes_ = 0;
    }
    if (size == logBytes_) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(logBytes_));
    std::string added(static_cast<size_t>(size - logBytes_), '\0');
    in.read(added.data(), static_cast<std::streamsize>(added.size()));
    minuteBytes_ += size - logBytes_;
    logBytes_ = size;
    logPartial_ += added;
    size_t start = 0;
    std::string broken;
    for (size_t end = logPartial_.find("\r\n"); end != std::string::npos; end = logPartial_.find("\r\n", start)) {
        std::string line = logPartial_.substr(start, end - start);
        start = end + 2;
        ++counts_.logLines;
        const size_t blank = line.find(' ');
        std::string text = blank == std::string::npos ? line : line.substr(blank + 1);
        std::vector<uint64_t>& seen = recentTexts_[text];
        seen.erase(std::remove_if(seen.begin(), seen.end(), [now](uint64_t at) { return at + kSecondMs <= now; }),
                   seen.end());
        seen.push_back(now);
        if (seen.size() > limits_.logRepeats && broken.empty()) {
            broken = "the log line \"" + text + "\" came " + std::to_string(seen.size()) + " times in one second";
        }
    }
    logPartial_.erase(0, start);
    // Forget texts that have not come for a second.
    for (auto it = recentTexts_.begin(); it != recentTexts_.end();) {
        it = it->second.empty() || it->second.back() + kSecondMs <= now ? recentTexts_.erase(it) : std::next(it);
    }
    if (!broken.empty()) return broken;
    if (minuteBytes_ > limits_.logBytesPerMinute) {
        return "the log grew by " + std::to_string(minuteBytes_) + " bytes in less than a minute (at most " +
               std::to_string(limits_.logBytesPerMinute) + ")";
    }
    return {};
}

std::string PlayChecks::Lingering() {
    const uint64_t now = Now();
    std::map<std::string, uint64_t> orphans;
    auto note = [&](const std::string& what) {
        auto it = orphanSince_.find(what);
        orphans[what] = it == orphanSince_.end() ? now : it->second;
    };
    // A ped hold belongs to its identity's feature, or to the feature whose
    // forced spawn brought the ped (a ride or talk request's pickup keeps the
    // person there until the request ends) while it runs for the person.
    for (const auto& [slot, hold] : pedHolds) {
        if (!IsIdentityInUse(hold.owner) && !IsSpawnFeatureRunning(hold.spawnFeature, hold.owner)) {
            note("the hold of slot " + std::to_string(slot) + " for identity " + std::to_string(hold.owner));
        }
    }
    sim::Game& game = sim::GameState();
    // A ped the plug-in made a mission ped without a hold that gives it back.
    for (size_t i = 0; i < game.peds.size(); ++i) {
        const sim::Ped& ped = game.peds[i];
        const int32_t slot = static_cast<int32_t>(i);
        if (!ped.used || slot == game.playerIndex || ped.creator != host::kPedCreatorMission ||
            ped.creatorChanges == 0 || pedHolds.count(slot) != 0 ||
            std::find(game.createdPeds.begin(), game.createdPeds.end(), slot) != game.createdPeds.end()) {
            continue;
        }
        note("slot " + std::to_string(slot) + " left a mission ped");
    }
    if (phoneOpen == 0 && (game.padLockWord & kPhonePadLockBit) != 0) note("the pad lock of the closed phone");
    if (!AnyFeatureRunning()) {
        // The route blip (a contact's route, the hospital of a rescue, a
        // favour's pick-up, a clue) stays its full time after what placed it
        // ended; the known-persons update removes it when that time is up.
        const bool routeBlipDue = IsTickReached(host::OsTickCount(), routeBlip.removeTick);
        for (const auto& [handle, blip] : game.blips) {
            if (handle != routeBlip.handle || routeBlipDue) note("blip " + std::to_string(handle));
        }
        if (!game.fades.empty() && game.fades.back().direction == 0) note("the screen faded to black");
        for (size_t i = 0; i < game.peds.size(); ++i) {
            const sim::Ped& ped = game.peds[i];
            if (!ped.used) continue;
            for (host::HostAddress address : ped.primaryTasks) {
                const sim::Task* task = sim::TaskAt(address);
                if (task != nullptr && !task->disposed && IsFeatureTask(task->kind) && !IsRoutineWalk(i, ped, *task)) {
                    note("a feature's task on slot " + std::to_string(i));
                }
            }
        }
    }
    orphanSince_ = std::move(orphans);
    for (const auto& [what, since] : orphanSince_) {
        if (now >= since + limits_.lingerMs) {
            return what + " outlived what owns it by " + std::to_string((now - since) / kSecondMs) + " s";
        }
    }
    return {};
}

std::string PlayChecks::Archive() {
    if (worldActive == 0) return {};
    ++counts_.archiveChecks;
    const std::string refusal = sim::WorldWriterRefusal();
    if (!refusal.empty()) return "the archive writer refuses the World: " + refusal;
    if (counts_.archiveChecks % std::max<uint32_t>(limits_.roundTripEvery, 1) != 0) return {};
    ++counts_.roundTrips;
    try {
        std::string first;
        WriteArchive(world, first);
        World loaded = reader_ != nullptr ? reader_(first) : ReadArchive(first);
        std::string second;
        WriteArchive(loaded, second);
        if (first != second) {
            size_t at = 0;
            while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
            const size_t lineStart = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
            return "a saved World read back saves other bytes, from byte " + std::to_string(at) + ": \"" +
                   first.substr(lineStart, std::min<size_t>(120, first.size() - lineStart)) + "\"";
        }
    } catch (const std::exception& error) {
        return std::string("a saved World cannot be read back: ") + error.what();
    }
    return {};
}

void PlayChecks::BeforeComposeSelect() {
    composeRowText_.clear();
    composePerson_ = 0;
    if (phoneOpen == 0 || phoneState.page != PAGE_COMPOSE) return;
    DrawList list = BuildPhoneDisplayList(world, phoneState, "00:00");
    for (const DrawText& text : list.texts) {
        const Rgba c = text.colour;
        const Rgba lcd = phone_colours::kLcd;
        if (c.r == lcd.r && c.g == lcd.g && c.b == lcd.b && text.y > kComposeRowsTop && text.y < kComposeRowsBottom) {
            composeRowText_ = text.text;
        }
    }
    composePerson_ = phoneState.selectedId;
    composeNextId_ = world.nextMessageId;
}

std::string PlayChecks::AfterComposeSelect() const {
    if (composePerson_ == 0 || composeRowText_.empty()) return {};
    const Message* sent = nullptr;
    for (const Message& m : world.mailbox) {
        if (m.outgoing && m.personId == composePerson_ && m.id >= composeNextId_) sent = &m;
    }
    if (sent == nullptr) return {};  // refused: nothing was sent
    std::string expected;
    for (const auto& [label, text] : kComposeLabels) {
        if (TextForKey(label) == composeRowText_) expected = text;
    }
    const std::string sentText = TextForKey(sent->text);
    if (expected.empty() ? sentText == composeRowText_ : sentText == TextForKey(expected)) return {};
    return "the compose page showed \"" + composeRowText_ + "\" on the chosen row and sent \"" + sentText + "\" [" +
           sent->text + "]";
}

void PlayChecks::BeforeRob() {
    robIdentity_ = focusActive != 0 ? focusTarget.identity : 0;
    robAtAsker_ = robIdentity_ != 0 && (IsSideRequestAsker(robIdentity_) || IsBatteryEventPerson(robIdentity_));
    robBannerStart_ = statusStart;
}

std::string PlayChecks::AfterRob() const {
    if (!robAtAsker_) return {};
    const bool stillAsking = IsSideRequestAsker(robIdentity_) || IsBatteryEventPerson(robIdentity_);
    if (stillAsking && statusStart != robBannerStart_ && statusMessage == kBusyNotice) {
        return "robbing identity " + std::to_string(robIdentity_) +
               ", who asked CJ for help, said the person is busy and left the request running";
    }
    return {};
}

std::string PlayChecks::AfterPhoneClose() {
    if (phoneOpen != 0) return "the phone stayed open after its close key";
    return {};
}

std::string PlayChecks::AfterFocusRelease() {
    if (focusActive != 0) return "focus stayed on after its key was released";
    return {};
}
