/*
 * Runs one robbery of the focused person and its aftermath. TryRobFocusedPerson turns away targets
 * that cannot be robbed, clears the person's own requests and tasks, then feeds the threat from
 * RobberyThreat into RollRobberyOutcome and has ActOnOutcome carry out the result in speech, money
 * and ped tasks. Honor, witnesses and community memory follow whatever the outcome was. People who
 * gave in wait in deferredReactions, so RunDeferredReactions has to be called regularly to make
 * them run. interactionCooldownTick spaces the attempts, and person.robbed allows just one roll
 * per person.
 */
#include "street/robbery.h"

#include <algorithm>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "society/community_memory.h"
#include "street/battery_event.h"
#include "street/cj_voice.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/street_actions.h"
#include "street/street_encounters.h"
#include "street/street_requests.h"

std::unordered_set<uint32_t> paidOffenders;
std::vector<DeferredReaction> deferredReactions;

namespace {
constexpr int32_t kMaxThreat = 95;
constexpr int32_t kAimingThreat = 8;
constexpr int32_t kVirtualKeyRightButton = 0x02;
constexpr int32_t kCautiousVariant = 3;
constexpr int32_t kCautiousPenalty = 24;
constexpr int32_t kArmedVictimPenalty = 30;
constexpr int32_t kGiveInBase = 25;
constexpr int32_t kMinGiveIn = 8;
constexpr int32_t kMaxGiveIn = 92;
constexpr uint32_t kFightRollAbove = 88;
constexpr int32_t kRobberyHonorStep = -2;
constexpr int32_t kRobbedAffinityLoss = 45;
constexpr uint32_t kRobbedGrievance = 60;
constexpr uint32_t kRobbedAnger = 45;
constexpr uint32_t kRobbedInteraction = 7;
constexpr uint32_t kWitnessRobbery = 1;
constexpr uint32_t kWeekRobberies = 2;
constexpr int32_t kRefusalGesture = 144;
constexpr uint32_t kTooFarCooldownMs = 1500;
constexpr uint32_t kRobbedBeforeCooldownMs = 2800;
constexpr uint32_t kRobBusyCooldownMs = 1800;
constexpr uint32_t kRobberyCooldownMs = 3000;

constexpr const char* kTooFarNotice = "Soymak icin kisiye biraz daha yaklas (4 metreden az).";
constexpr const char* kBusyNotice = "Bu kisi su an mesgul.";
constexpr const char* kRobbedBeforeLine = "Sana verecek baska bir seyim yok. Uzak dur benden!";
constexpr const char* kNothingMovedLine = "Ustume gelme! Benden bir sey alamazsin.";
constexpr const char* kNoMoneyLine = "Bak, ceplerim bos! Param yok, ne olur birak beni.";
constexpr const char* kFightLine = "Yanlis kisiye bulastin! Simdi goreceksin!";
constexpr const char* kFightRefusedLine = "Beni rahat birak! Burada durmayacagim!";
constexpr const char* kFleeLine = "Imdat! Uzak dur benden!";
constexpr const char* kRefuseLine = "Sana tek kurus yok! Git isine!";

// Slot-3 tasks of these host types leave a ped free to be robbed (walking,
// wandering, standing about).
bool IsRobberyFreeTaskType(int32_t type) {
    return type == 412 || type == 413 || type == 601 || (type >= 908 && type <= 911);
}

// The street hold the identity's own talk put into the ped's slot 3, which the
// robbery takes back before it begins.
host::HostAddress StreetHoldTaskOf(uint32_t identity) {
    for (const StreetHoldEntry& entry : streetHoldList) {
        if (entry.identity == identity) return entry.task;
    }
    return 0;
}

// No task manager, a task of the game's in slot 0, or one of slots 1..3
// holding a task other than walking about (the person's own street hold
// excepted).
bool IsBusyForRobbery(host::HostAddress ped, uint32_t identity) {
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, 0) != 0) return true;
    const host::HostAddress ownHold = StreetHoldTaskOf(identity);
    for (int32_t slot = 1; slot <= kPlugInPrimarySlot; ++slot) {
        const host::HostAddress task = host::HostPrimaryTask(manager, slot);
        // The person's own street hold is excused only in this one slot and by comparing the task
        // itself, so a different task there is still judged by its type.
        if (task == 0 || (slot == kPlugInPrimarySlot && ownHold != 0 && task == ownHold)) continue;
        if (!IsRobberyFreeTaskType(host::HostTaskType(task))) return true;
    }
    return false;
}

// Ends the battery event, the side request or the life offer of this person;
// true when one ran.
bool EndHelpAskedOfCj(uint32_t identity) {
    bool ended = false;
    if (IsBatteryEventPerson(identity)) {
        CancelBatteryEvent(false);
        ended = true;
    }
    if (IsSideRequestAsker(identity)) {
        CancelSideRequest();
        ended = true;
    }
    if (IsLifeOfferPerson(identity)) {
        CancelLifeOffer();
        ended = true;
    }
    return ended;
}

bool IsWeaponLoaded(host::HostAddress ped) {
    return host::HostPedWeaponAmmo(ped, host::HostPedCurrentWeaponSlot(ped)) != 0;
}

// Pays: what actually moved from the victim to CJ (0 when nothing could).
int32_t TakeVictimCash(host::HostAddress player, host::HostAddress ped, int32_t amount, int32_t cash) {
    // The money calls below name no ped, so this makes sure that the acting player is the one
    // doing the robbing.
    if (host::HostActingPlayerPed() != player) return 0;
    const int32_t money = host::HostPlayerMoney();
    if (money < 0 || money > kMaxPlayerMoney || cash < 1) return 0;
    // The tightest limit wins, and only that much leaves the victim: for a demand of 50, cash of
    // 80 and room for 20, 20 moves and the victim keeps 60.
    const int32_t got = std::min({amount, cash, kMaxPlayerMoney - money});
    host::HostSetPlayerMoney(money + got);
    host::HostSetPedCash(ped, static_cast<int16_t>(cash - got));
    return got;
}

// Needs focusTarget to still name this ped, because the refusal gesture and the delayed flight
// take their reference from it rather than from the arguments.
void ActOnOutcome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped,
                  const PersonRecord& person, const RobberyRoll& roll, int32_t cash, uint32_t now) {
    uint32_t cjKind = CJ_INSULT;
    switch (roll.outcome) {
        case ROB_PAYS: {
            const int32_t got = TakeVictimCash(player, ped, roll.amount, cash);
            if (got > 0) {
                const std::string dollars = std::to_string(got);
                SpeakLine(person, "Tamam! Al " + dollars + " dolar. Yeter ki zarar verme!", VOICE_ROBPAID);
                ShowStatusMessage(dollars + " dolar aldin.");
            } else {
                SpeakLine(person, kNothingMovedLine, VOICE_ROBREFUSE);
            }
            cjKind = CJ_ROB_DEMAND;
            break;
        }
        case ROB_NO_MONEY:
            SpeakLine(person, kNoMoneyLine, VOICE_ROBFEAR);
            cjKind = CJ_ROB_UNEASY;
            break;
        case ROB_FIGHTS: {
            // The attack is tried before speaking, because both the person's line and CJ's depend
            // on whether it started.
            const bool started = MakePedAttack(ped, player, true);
            SpeakLine(person, started ? kFightLine : kFightRefusedLine, VOICE_FIGHT);
            cjKind = started ? CJ_FIGHT : CJ_ROB_UNEASY;
            break;
        }
        case ROB_FLEES:
            SpeakLine(person, kFleeLine, VOICE_ROBFEAR);
            MakePedFleeFrom(ped, player);
            break;
        // Takes ROB_REFUSES. ROB_ROBBED_BEFORE would land here too, but TryRobFocusedPerson turns
        // away anyone already robbed before rolling.
        default:
            SpeakLine(person, kRefuseLine, VOICE_ROBREFUSE);
            GivePedSecondaryTask(pool, focusTarget.ped.poolIndex, focusTarget.ped.generation, focusTarget.ped.modelId,
                                 kRefusalGesture);
            break;
    }
    // ROB_PAYS counts even if no money moved. These people get a timed task for now and flee after
    // kRobberyFleeDelayMs; the entry holds a reference, not an address, since the ped may be gone
    // by then.
    if (roll.outcome == ROB_PAYS || roll.outcome == ROB_NO_MONEY) {
        GivePedTimedTask(ped);
        deferredReactions.push_back(DeferredReaction{focusTarget.ped, now + kRobberyFleeDelayMs});
    }
    PlayCjVoiceKind(cjKind, now);
}
}  // namespace

// Weapon 4 gives 42, and aiming makes it 50; weapon 25 gives 70 loaded and 38 empty. Numbers
// outside the ranges, such as 0, 1 or 19 to 21, stay at 5 before aiming.
int32_t RobberyThreat(int32_t weapon, bool loaded, bool aiming) {
    int32_t threat = 5;  // fists
    if (weapon >= 2 && weapon <= 15) {
        threat = weapon == 4 || weapon == 8 || weapon == 9 ? 42 : 28;
    } else if (weapon >= 22 && weapon <= 34) {
        threat = loaded ? 70 : 38;
    } else if ((weapon >= 16 && weapon <= 18) || (weapon >= 35 && weapon <= 39)) {
        threat = loaded ? 85 : 30;
    }
    if (aiming) threat += kAimingThreat;
    return std::min(threat, kMaxThreat);
}

RobberyRoll RollRobberyOutcome(PersonRecord& person, int32_t threat, int32_t cash, bool armed, bool fighter) {
    if (person.robbed) return RobberyRoll{ROB_ROBBED_BEFORE, 0};
    // Marked before the roll, so a refusal, fight or flight uses up the person's one robbery just
    // as payment does. The affinity, grievance and anger changes likewise apply to every outcome.
    person.robbed = 1;
    person.lastInteraction = kRobbedInteraction;
    person.affinity = std::max(person.affinity - kRobbedAffinityLoss, -100);
    person.grievance = std::min(person.grievance + kRobbedGrievance, 100u);
    person.anger = std::min(person.anger + kRobbedAnger, 100u);
    const int32_t variant = static_cast<int32_t>(PersonVariant4(person));
    // A hash of the record, not a random draw: the same person with the same streetTalks always
    // rolls the same number from 0 to 99.
    const uint32_t roll = HashMix32(person.streetTalks * 13u + person.id * 719u) % 100u;
    // Chance to give in, in percent. A loaded weapon 25 while aiming is threat 78: 78 * 3 / 4 =
    // 58, plus 25 makes 83, so rolls 0 to 82 give in. Fists alone make 28; against an armed,
    // cautious person they make -26, which is raised to 8.
    int32_t p = std::min(threat, kMaxThreat) * 3 / 4 - (variant == kCautiousVariant ? kCautiousPenalty : 0) -
                (armed ? kArmedVictimPenalty : 0) + kGiveInBase;
    p = std::clamp(p, kMinGiveIn, kMaxGiveIn);
    if (static_cast<int32_t>(roll) < p) {
        if (cash > 0) return RobberyRoll{ROB_PAYS, std::min(cash, kMaxRobberyPayout)};
        return RobberyRoll{ROB_NO_MONEY, 0};
    }
    // An unarmed fighter of another variant needs a roll of 89 or more that also missed p.
    if (fighter && (armed || variant == kCautiousVariant || roll > kFightRollAbove)) return RobberyRoll{ROB_FIGHTS, 0};
    // At p 28, a roll of 31 flees and 30 refuses.
    return RobberyRoll{(roll & 1u) ? ROB_FLEES : ROB_REFUSES, 0};
}

// All limits are tested before either balance is touched, so false leaves both as they were.
// Subtracting amount from kMaxPedCash, instead of adding it to the receiver's cash, keeps the test
// from overflowing.
bool TransferCashToPed(int32_t& from, int32_t& to, int32_t amount) {
    if (from < 0 || to < 0 || amount > kMaxPedCash || from < amount || to > kMaxPedCash - amount) return false;
    from -= amount;
    to += amount;
    return true;
}

void ClearDeferredReactions() { deferredReactions.clear(); }

void TryRobFocusedPerson(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    const uint32_t identity = focusTarget.identity;
    if (identity == 0 || identity > world.persons.size() || !IsPedRefValid(pool, focusTarget.ped) ||
        PersonIdForPed(focusTarget.ped) != identity || !IsTickReached(now, interactionCooldownTick)) {
        return;
    }
    const host::HostAddress ped = PedRefAddress(pool, focusTarget.ped);
    PersonRecord& person = world.persons[identity - 1];

    // A refusal up to here changes nothing.
    if (!IsEligibleAmbientPed(ped, player) || !IsStreetEligiblePed(ped) || host::HostPedInVehicle(ped) ||
        !(host::HostPedHealth(ped) > 0.0f)) {
        return;
    }
    if (EntityDistanceSq(ped, player) > kRobberyRangeSq || !IsPedVisibleOnScreen(ped)) {
        ShowStatusMessage(kTooFarNotice);
        interactionCooldownTick = now + kTooFarCooldownMs;
        return;
    }
    if (person.robbed) {
        SpeakLine(person, kRobbedBeforeLine, VOICE_DERIVE);
        interactionCooldownTick = now + kRobbedBeforeCooldownMs;
        return;
    }

    // Whatever the person was asking CJ for ends here, before the busy test:
    // its wait task would otherwise make every asker look busy.
    const bool endedHelp = EndHelpAskedOfCj(identity);
    if (IsBusyForRobbery(ped, identity)) {
        // The attempt stops here although the request is already cancelled, so the person has to
        // be let go on this path itself.
        if (endedHelp) ReleaseIdentityIfIdle(identity);
        ShowStatusMessage(kBusyNotice);
        interactionCooldownTick = now + kRobBusyCooldownMs;
        return;
    }

    // Placed after the busy test, so a refused attempt does not reach it, and before ActOnOutcome,
    // whose new flee, attack or wait tasks it might otherwise drop.
    DropIdentityPedTasks(identity);

    const int32_t cash = std::max<int32_t>(host::HostPedCash(ped), 0);
    const int32_t threat =
        RobberyThreat(PedCurrentWeaponType(player), IsWeaponLoaded(player), KeyDownNow(kVirtualKeyRightButton));
    const RobberyRoll roll = RollRobberyOutcome(person, threat, cash, PedHasWeapon(ped), IsStreetEligiblePed(ped));
    ActOnOutcome(pool, player, ped, person, roll, cash, now);

    // From here on the consequences are the same for each outcome; even a refusal closes the talk
    // and is reported as a robbery.
    StreetEncounter& encounter = StreetEncounterFor(identity);
    encounter.talkClosed = 1;
    encounter.ped = focusTarget.ped;
    encounter.lastTick = now;
    // Two bad steps of 2 points each: honor 10 becomes 6, and -99 stops at -100.
    AdjustHonor(kRobberyHonorStep);
    OnActivityWitness(identity, kWitnessRobbery);
    EnsureHousehold(identity);
    ObserveCommunityIncident(identity, INCIDENT_ROBBERY);
    CountWeeklyLifeEvent(world, kWeekRobberies);
    worldDirty = 1;
    phoneRedraw = 1;
    interactionCooldownTick = now + kRobberyCooldownMs;
    SaveArchiveSoon();
    AppendLogLine("ROBBERY identity=" + std::to_string(identity) + " outcome=" + std::to_string(roll.outcome));
}

void RunDeferredReactions(const host::HostPool& pool, host::HostAddress player) {
    if (deferredReactions.empty()) return;
    const uint32_t now = host::OsTickCount();
    const uint8_t playerArea = player != 0 ? host::HostPedArea(player) : 0;
    size_t kept = 0;
    for (size_t i = 0; i < deferredReactions.size(); ++i) {
        const DeferredReaction entry = deferredReactions[i];
        const host::HostAddress ped = PedRefAddress(pool, entry.ped);
        // A dueTick of 0 means at once, which also covers now + kRobberyFleeDelayMs wrapping round
        // to exactly 0.
        if (ped != 0 && entry.dueTick != 0 && !IsTickReached(now, entry.dueTick)) {
            // Compacts in place: kept never passes i, so no unread entry is overwritten.
            deferredReactions[kept++] = entry;
            continue;
        }
        // The ped is judged afresh, as it may have got into a vehicle, died or moved to another
        // area during the delay. A due entry that fails is dropped, not tried again.
        if (ped != 0 && player != 0 && ped != player && !IsHostReservedPed(ped) &&
            (host::HostPedCreator(ped) == host::kPedCreatorAmbient || IsHeldPed(ped)) &&
            host::HostPedType(ped) >= kFirstPersonPedType && host::HostPedType(ped) <= kLastPersonPedType &&
            entry.ped.modelId < 312 && host::HostPedArea(ped) == playerArea && host::HostPedHealth(ped) > 0.0f &&
            !host::HostPedInVehicle(ped)) {
            MakePedFleeFrom(ped, player);
        }
    }
    deferredReactions.resize(kept);
}
