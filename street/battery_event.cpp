/*
 * Stages a breakdown: a registered person near CJ waits by a parked car whose engine is set to
 * broken, and CJ repairs it by holding a control at the car. OfferBatteryEvent finds the pair,
 * remembers the engine flags and fills batteryEvent, whose nonzero person marks a running event.
 * UpdateBatteryRepair then checks on each call that the event still holds and adds up the time the
 * control is held. Success and failure both end in CancelBatteryEvent, which settles the engine
 * flags, takes the task back and clears the state.
 */
#include "street/battery_event.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/controls.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/phone_state.h"
#include "street/cj_voice.h"
#include "street/honor.h"
#include "street/street_actions.h"

BatteryEvent batteryEvent;
// Holds the CarKey of each car already used. Ending an event leaves its key here, so the same car
// is not offered twice before ResetBatteryEventForNewProcess.
std::unordered_set<uint32_t> offeredCarSet;

namespace {
constexpr const char* kAskLine = "Arabanin akusu bitti! Bir el atabilir misin?";
constexpr const char* kOfferBanner = "Yakininda arabasina yardim bekleyen biri var. ALT + G ile konus.";
constexpr const char* kDoneBanner = "Yardimlasman gunlugune eklendi.";
constexpr const char* kAlreadyThanked = "Sag ol CJ, o isi zaten hallettik.";
constexpr const char* kThanksBefore = "Calisti! Cok sag ol CJ. Ben ";
constexpr const char* kThanksAfter = ". Bunu unutmam.";

// The stranger: 4..32 m from CJ, calm, never helped or robbed, free.
constexpr float kMinPersonSq = 16.0f;
constexpr float kMaxPersonSq = 1024.0f;
constexpr uint32_t kMaxOfferAnger = 39;
constexpr uint32_t kMinRomanceExcluded = 3;
// The car: a parked, standing, healthy automobile by the stranger.
constexpr float kMinCarHealth = 800.0f;
// Squared, so a speed of 0.02 in the game's own units; only the horizontal part is compared.
constexpr float kParkedCarSpeedSq = 0.0004f;
// The car may be at most 8 m from the stranger and 40 m from CJ.
constexpr float kCarNearPersonSq = 64.0f;
constexpr float kCarNearPlayerSq = 1600.0f;
// The event ends when the person turns angry, the car is damaged or CJ walks off.
constexpr uint32_t kMaxKeepAnger = 44;
// The limits for going on are looser than those for the offer: health 700 against 800, anger 44
// against 39, and 80 m to the car against 40 m. A small change right after the offer therefore
// does not end the event.
constexpr float kMinKeepCarHealth = 700.0f;
constexpr float kKeepRangeSq = 6400.0f;
constexpr uint32_t kCjSuccessVoice = 17;

// Thanks: the battery's help bit and what the help is worth.
constexpr uint32_t kBatteryHelpBit = 1u << 0;
constexpr int32_t kThanksAffinity = 20;
constexpr uint32_t kThanksGrievance = 8;
constexpr uint32_t kThanksAnger = 20;
constexpr uint32_t kThanksFamiliarity = 3;
constexpr uint32_t kLastInteractionBattery = 4;
constexpr uint32_t kContactMaxMood = 19;

// The slot goes above the low eight bits and the generation into them: slot 3 with generation 5
// gives 0x305. A new car in a reused slot has another generation and so counts as not yet offered.
uint32_t CarKey(int32_t index, uint8_t generation) { return generation | (static_cast<uint32_t>(index) << 8); }

bool IsOfferablePerson(const PersonRecord& p, uint32_t id) {
    // Because helped must be 0, a person who has been thanked once is not picked again.
    return p.busyUntil <= world.clock && !HasActiveAppointment(world, id) && p.romanceLevel < kMinRomanceExcluded &&
           p.commitment == 0 && p.helped == 0 && p.robbed == 0 && p.anger <= kMaxOfferAnger;
}

// The bound, eligible stranger of a live ped slot, 0 when it does not fit.
uint32_t CandidateAt(const host::HostPool& pool, int32_t index, host::HostAddress player, const host::HostVec3& at,
                     PedRef& ref) {
    host::HostAddress ped = PoolObjectAddress(pool, index, host::kPedObjectSize);
    std::optional<PedRef> live = RefOfLivePed(pool, ped);
    if (!live || ped == player) return 0;
    uint32_t id = PersonIdForPed(*live);
    // Unlike the ambushes, this needs a person with a record, because the thanks are written into
    // it.
    if (id == 0 || id > world.persons.size() || !IsEligibleAmbientPed(ped, player)) return 0;
    // The distance first: most of the street is out of reach, and it costs
    // one position where the tests below read tasks and weapon slots.
    const float d = SquaredDistance(GetEntityPosition(ped), at);
    if (d < kMinPersonSq || d > kMaxPersonSq) return 0;
    if (host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 || IsPedUnavailable(ped) || PedHasWeapon(ped) ||
        !IsPedVisibleOnScreen(ped)) {
        return 0;
    }
    if (!IsOfferablePerson(std::as_const(world.persons)[id - 1], id) || !IsUnarmedCivilian(ped)) return 0;
    host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != 0) return 0;
    // The reference is written only on success, so the caller may use it only with a nonzero id.
    ref = *live;
    return id;
}

// The first car of the pool that the stranger could be stuck with.
bool FindStrandedCar(const host::HostPool& cars, const host::HostVec3& person, const host::HostVec3& playerAt,
                     VehicleRef& out) {
    // Takes the first fitting car in pool order, which need not be the nearest.
    for (int32_t i = 0; i < cars.size; ++i) {
        const uint8_t flag = host::HostPoolFlag(cars, i);
        if (flag & kPoolSlotFree) continue;
        if (offeredCarSet.count(CarKey(i, flag)) != 0) continue;
        host::HostAddress car = PoolObjectAddress(cars, i, host::kVehicleObjectSize);
        // The engine must be off and unbroken beforehand, so that the breakdown is the event's own
        // doing and can be undone.
        if (host::HostVehicleCreatedBy(car) != host::kVehicleCreatedParked || host::HostVehicleClass(car) != 0 ||
            host::HostVehicleDriver(car) != 0 || host::HostVehiclePassengerCount(car) != 0 ||
            host::HostVehicleOwnedByPlayer(car) || host::HostVehicleEngineBroken(car) ||
            host::HostVehicleEngineOn(car) || !(host::HostVehicleHealth(car) >= kMinCarHealth)) {
            continue;
        }
        host::HostVec3 v = host::HostVehicleMoveSpeed(car);
        host::HostVec3 at = GetEntityPosition(car);
        if (v.x * v.x + v.y * v.y > kParkedCarSpeedSq || SquaredDistance(at, person) > kCarNearPersonSq ||
            SquaredDistance(at, playerAt) > kCarNearPlayerSq) {
            continue;
        }
        out = VehicleRef{i, flag, host::HostVehicleModel(car)};
        return true;
    }
    return false;
}

// Every condition under which the event goes on.
bool EventHolds(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    BatteryEvent& e = batteryEvent;
    host::HostAddress ped = PedRefAddress(pool, e.ped);
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), e.car);
    // A ped or car that has left its slot resolves to 0 and ends the event.
    if (ped == 0 || car == 0 || now - e.startTick > kBatteryEventMs || !IsEligibleAmbientPed(ped, player)) return false;
    if (e.person > world.persons.size()) return false;
    const PersonRecord& person = world.persons[e.person - 1];
    if (!person.alive || !(host::HostPedHealth(ped) > 0.0f)) return false;
    // Not a mere test: it works on the ped with the event's task and timer, so it comes after the
    // checks that the ped is there and alive.
    if (!EnsurePedAttendsPlayer(ped, e.task, e.attendTimer, kBatteryEventMs)) return false;
    return person.anger <= kMaxKeepAnger && host::HostVehicleDriver(car) == 0 &&
           host::HostVehicleHealth(car) >= kMinKeepCarHealth &&
           SquaredDistance(GetEntityPosition(car), GetEntityPosition(player)) <= kKeepRangeSq;
}

void Complete(uint32_t now) {
    // Copied because CancelBatteryEvent clears the event while the log line still needs the id.
    const uint32_t id = batteryEvent.person;
    PersonRecord& person = world.persons[id - 1];
    batteryEvent.completed = 1;
    // Has to be read before ApplyBatteryThanks, which sets helped to 1; read afterwards, the deed
    // would never be recorded.
    const bool helpedBefore = person.helped != 0;
    StreetReply reply = ApplyBatteryThanks(person);
    if (!helpedBefore) RecordHelpDeed(world, id);
    RecordGoodDeed(person, PedRef{});
    SpeakLine(person, reply.text, VOICE_THANK);
    worldDirty = 1;
    phoneRedraw = 1;
    PlayCjVoice(NextPlayerVoiceFile(kCjSuccessVoice, now));
    AdjustHonor(+1);
    // Passing true leaves the engine running if nobody sits at the wheel.
    CancelBatteryEvent(true);
    SaveArchiveSoon();
    ShowStatusMessage(kDoneBanner);
    AppendLogLine("BATTERY completed; identity=" + std::to_string(id));
}
}  // namespace

bool OfferBatteryEvent(const host::HostPool& pool, host::HostAddress player) {
    const host::HostPool cars = host::HostVehiclePool();
    if (!freeRoamSettings.batteryEvents || batteryEvent.person != 0 || player == 0 || host::HostPedArea(player) != 0 ||
        host::HostPedInVehicle(player) || !IsHostPoolUsable(cars) || !IsHostPoolUsable(pool)) {
        return false;
    }
    const host::HostVec3 playerAt = GetEntityPosition(player);
    for (int32_t i = 0; i < pool.size; ++i) {
        PedRef ref;
        uint32_t id = CandidateAt(pool, i, player, playerAt, ref);
        if (id == 0) continue;
        host::HostAddress ped = PedRefAddress(pool, ref);
        VehicleRef car;
        if (!FindStrandedCar(cars, GetEntityPosition(ped), playerAt, car)) continue;
        // The wait task is the first change to the game, made only once both person and car are
        // found. If it fails, the call gives up instead of trying the next person.
        host::HostAddress task = GivePedWaitTask(ped, static_cast<int32_t>(kBatteryEventMs));
        if (task == 0) return false;
        const uint32_t now = host::OsTickCount();
        host::HostAddress carAddress = VehicleRefAddress(cars, car);
        // Starts from defaults so that no hold time or attend timer is carried over from an
        // earlier event.
        batteryEvent = BatteryEvent{};
        batteryEvent.person = id;
        batteryEvent.ped = ref;
        batteryEvent.car = car;
        batteryEvent.task = task;
        batteryEvent.startTick = now;
        batteryEvent.lastFrameTick = now;
        // Both flags must be saved before the two calls below overwrite them.
        batteryEvent.savedEngineOn = host::HostVehicleEngineOn(carAddress) ? 1 : 0;
        batteryEvent.savedEngineBroken = host::HostVehicleEngineBroken(carAddress) ? 1 : 0;
        host::HostSetVehicleEngineBroken(carAddress, true);
        host::HostSetVehicleEngineOn(carAddress, false);
        offeredCarSet.insert(CarKey(car.poolIndex, static_cast<uint8_t>(car.generation)));
        SpeakLine(world.persons[id - 1], kAskLine, VOICE_HELP);
        ShowStatusMessage(kOfferBanner);
        AppendLogLine("BATTERY offered; identity=" + std::to_string(id));
        return true;
    }
    return false;
}

void UpdateBatteryRepair(const host::HostPool& pool, host::HostAddress player) {
    if (batteryEvent.person == 0) return;
    const uint32_t now = host::OsTickCount();
    // A broken condition cancels as not completed, which gives the car its earlier engine state
    // back.
    if (player == 0 || !EventHolds(pool, player, now)) {
        CancelBatteryEvent(false);
        return;
    }
    const uint32_t frameMs = now - batteryEvent.lastFrameTick;
    batteryEvent.lastFrameTick = now;
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), batteryEvent.car);
    const bool atEngine = !host::HostPedInVehicle(player) && host::HostPedArea(player) == 0 &&
                          SquaredDistance(GetEntityPosition(player), EntityPointAhead(car)) < kAtEngineSq;
    if (batteryEvent.completed) return;
    if (IsControlHeld(CTRL_REPAIR) && atEngine) {
        // A single frame adds at most kBatteryHoldStepMs, so a long stall cannot finish the repair
        // by itself.
        batteryEvent.holdMs = std::min(batteryEvent.holdMs + std::min(frameMs, kBatteryHoldStepMs), kBatteryHoldMs);
    } else {
        // Letting go or stepping away starts the hold again from zero; it has to be unbroken.
        batteryEvent.holdMs = 0;
    }
    if (batteryEvent.holdMs >= kBatteryHoldMs) Complete(now);
}

StreetReply ApplyBatteryThanks(PersonRecord& p) {
    StreetReply reply;
    reply.reaction = REACTION_FRIENDLY;
    // A second thanks changes nothing in the record and returns only the short reply.
    if (p.helped != 0) {
        reply.text = kAlreadyThanked;
        return reply;
    }
    // This and the friend test are taken before the changes, so that the reply can report what has
    // newly come about.
    const bool wasContact = p.journal != 0;
    const bool wasFriend = IsCloseFriend(p);
    p.helpBits |= kBatteryHelpBit;
    p.knowledge |= kKnowsName;
    p.helped = 1;
    p.affinity = std::min(p.affinity + kThanksAffinity, 100);
    // Guarded so that it stops at 0: a grievance of 5 becomes 0 and one of 30 becomes 22.
    p.grievance = p.grievance > kThanksGrievance ? p.grievance - kThanksGrievance : 0;
    p.anger = p.anger > kThanksAnger ? p.anger - kThanksAnger : 0;
    // Anger cannot drop below three fifths of the grievance that is left. With grievance 48 and
    // anger 30, the grievance falls to 40 and the anger to 10, and this line lifts it to 24.
    p.anger = std::max(p.anger, p.grievance * 3 / 5);
    p.encounters = SaturatingAdd(p.encounters, 1);
    p.familiarity = SaturatingAdd(p.familiarity, kThanksFamiliarity);
    p.lastInteraction = kLastInteractionBattery;
    // Judged on the lowered values. In the example above, 24 and 40 are both over 19, so the
    // person is thankful but does not become a contact.
    if (!p.blocked && !p.robbed && !p.feud && p.anger <= kContactMaxMood && p.grievance <= kContactMaxMood) {
        p.journal = 1;
        NotePersonChanged(world, p.id);
    }
    // The first entry of the family view supplies the name with which the speaker introduces
    // himself.
    reply.text = kThanksBefore + BuildFamilyView(p)[0].name + kThanksAfter;
    reply.becameContact = !wasContact && p.journal != 0 ? 1 : 0;
    reply.becameFriend = !wasFriend && IsCloseFriend(p) ? 1 : 0;
    return reply;
}

void CancelBatteryEvent(bool completed) {
    if (batteryEvent.person == 0) return;
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), batteryEvent.car);
    if (car != 0) {
        host::HostSetVehicleEngineBroken(car, batteryEvent.savedEngineBroken != 0);
        // With a driver at the wheel the engine switch is left alone, so a car in use is not
        // turned off.
        if (host::HostVehicleDriver(car) == 0) {
            host::HostSetVehicleEngineOn(car, completed || batteryEvent.savedEngineOn != 0);
        }
    }
    const host::HostPool pool = host::HostPedPool();
    if (batteryEvent.task != 0) {
        StopPedTaskIfCurrent(pool, batteryEvent.ped.poolIndex, batteryEvent.ped.generation, batteryEvent.ped.modelId,
                             batteryEvent.task);
    }
    batteryEvent = BatteryEvent{};
}

void ShiftBatteryEventTimers(uint32_t pausedMs, uint32_t) {
    if (batteryEvent.person == 0) return;
    // Moving both ticks keeps a pause out of the event's time limit and out of the next frame's
    // length: a start at 10000 with a 5000 ms pause becomes 15000. The hold time is a duration and
    // needs no shift.
    batteryEvent.startTick += pausedMs;
    batteryEvent.lastFrameTick += pausedMs;
}

bool BatteryEventActive() { return batteryEvent.person != 0; }

// The test for 0 matters because an idle event also has person 0 and would otherwise match.
bool IsBatteryEventPerson(uint32_t identityId) { return identityId != 0 && batteryEvent.person == identityId; }

bool BatteryEventPed(PedRef& out) {
    // Leaves the caller's reference untouched when no event runs.
    if (batteryEvent.person == 0) return false;
    out = batteryEvent.ped;
    return true;
}

// Only forgets the event and the used cars. Unlike CancelBatteryEvent, it does not touch the car
// or the ped.
void ResetBatteryEventForNewProcess() {
    batteryEvent = BatteryEvent{};
    offeredCarSet.clear();
}
