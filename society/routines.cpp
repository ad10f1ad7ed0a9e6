#include "society/routines.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/placement.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/households.h"
#include "world/person_voice.h"
#include "world/presence_sync.h"
#include "world/profiles.h"
#include "world/record_sweep.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/messages.h"
#include "phone/phone_state.h"
#include "society/consequences.h"
#include "society/spawning.h"
#include "street/ambient_lines.h"
#include "street/battery_event.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/side_events.h"
#include "street/street_requests.h"

namespace {

struct RoutineWalker {
    PedRef ped;
    host::HostAddress task = 0;  // the walk task given, 0 none
    uint32_t dayPart = 0;
};
std::unordered_map<uint32_t, RoutineWalker> routineWalkers;
std::unordered_map<uint32_t, uint32_t> avoidCooldowns;

// The routine pass visits every contact once per 1500 ms. Its work is
// spread over frames: a sweep starts at the pass tick and visits the
// contacts in id order, a bounded number per frame, so no frame pays for all
// of them. A sweep longer than the cadence starts the next one at once.
struct RoutineSweep {
    uint32_t nextPassTick = 0;  // when the next sweep may start
    RecordSweep contacts;
    std::vector<uint32_t> contactIds;  // journal persons the sweep met, in id order
    uint32_t nextPlanMailTick = 0;
    uint32_t planMailStart = 0;  // rotating start into the contacts
    // After a sweep the contacts are asked for a plan a share per frame:
    // the next one to ask (counted from planMailStart), while asking.
    bool planMailAsking = false;
    size_t planMailNext = 0;
};
RoutineSweep sweep;

constexpr uint32_t kPassIntervalMs = 1500;
constexpr uint32_t kPlanMailIntervalMs = 90000;
constexpr uint32_t kAvoidCooldownMs = 300000;
constexpr uint32_t kStreetLineCooldownMs = 5000;
constexpr int32_t kWalkSlot = 3;
constexpr float kAvoidReachSq = 8.0f * 8.0f;
constexpr float kRoutineReachSq = 120.0f * 120.0f;
constexpr float kSidewalkRadius = 65.0f;
constexpr float kMoveDistanceSq = 80.0f * 80.0f;
constexpr float kArrivedSq = 4.0f * 4.0f;
constexpr float kWalkHeight = 2.0f;

float DistanceSq(const host::HostVec3& a, const host::HostVec3& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool HoldsSomethingAgainstCJ(const PersonRecord& p) {
    return p.robbed || p.communityOpinion <= -15 || (p.affinity <= -11 && p.grievance >= 25);
}

bool FitsRoutine(const PersonRecord& p) {
    return p.alive && p.present && !p.blocked && !p.robbed && p.anger < 30 && p.grievance < 40 && p.routineAssigned;
}

void StartStoryOfHelped(const PersonRecord& p) {
    if (p.helped && p.alive && p.present && !p.blocked && !p.robbed && p.anger < 30 && p.grievance < 40 &&
        (p.flags & kFlagStoryScheduled) == 0 && ScheduleConsequence(world, p.id, LATER_STORY_STEP)) {
        world.persons[p.id - 1].flags |= kFlagStoryScheduled;
        worldDirty = 1;
    }
}

// The bound, valid ped of the identity, 0 none.
host::HostAddress LivePed(const host::HostPool& pool, uint32_t id, PedRef& ref) {
    return FindPedForIdentity(id, ref) ? PedRefAddress(pool, ref) : 0;
}

void WalkAway(const host::HostPool& pool, host::HostAddress player, const PersonRecord& p, uint32_t now) {
    if (!HoldsSomethingAgainstCJ(p) || p.feud || ActivityPartnerIdentity() == p.id ||
        HasActiveAppointment(world, p.id)) {
        return;
    }
    auto cooldown = avoidCooldowns.find(p.id);
    if (cooldown != avoidCooldowns.end() && !IsTickReached(now, cooldown->second)) return;
    PedRef ref;
    host::HostAddress ped = LivePed(pool, p.id, ref);
    if (ped == 0 || !IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || IsPedUnavailable(ped)) return;
    host::HostAddress tasks = host::HostPedTaskManager(ped);
    if (tasks == 0 || host::HostPrimaryTask(tasks, kWalkSlot) != 0) return;
    if (DistanceSq(GetEntityPosition(ped), GetEntityPosition(player)) > kAvoidReachSq) return;
    if (!MakePedFleeFrom(ped, player)) return;
    avoidCooldowns[p.id] = now + kAvoidCooldownMs;
    if (IsTickReached(now, interactionCooldownTick) && IsTickReached(now, subtitle.endTick)) {
        SpeakLine(p, "RECOG_AVOID", 0);
        interactionCooldownTick = now + kStreetLineCooldownMs;
    }
}

bool IsBusyElsewhere(const PersonRecord& p) {
    return HasActiveAppointment(world, p.id) || IsBusyInRunningFeature(p.id);
}

// Where the person's routine has it now, when that is within reach of CJ.
std::optional<host::HostVec3> RoutineTargetInReach(const PersonRecord& p, uint32_t minute,
                                                   const host::HostVec3& playerAt) {
    const Vec3f t = PersonRoutinePosition(p, minute, world.clock);
    const host::HostVec3 target{t[0], t[1], t[2]};
    if (DistanceSq(playerAt, target) > kRoutineReachSq) return std::nullopt;
    return target;
}

void KeepToRoutine(const host::HostPool& pool, host::HostAddress player, const PersonRecord& p, uint32_t minute,
                   const host::HostVec3& target) {
    host::HostVec3 spot;
    if (!FindSidewalkPoint(target.x, target.y, target.z, player, spot, kSidewalkRadius)) return;
    PedRef ref;
    host::HostAddress ped = LivePed(pool, p.id, ref);
    if (ped == 0) {
        host::HostVec3 arrival;
        if (startupSettings.autoRestore && !SpawnRequestPending() && HasSpawnRoom(pool, false) &&
            FindSafeArrivalPoint(spot.x, spot.y, spot.z, player, arrival, false)) {
            RequestPersonSpawn(p.id, arrival, false, SPAWN_NATURAL);
        }
        return;
    }
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || IsPedUnavailable(ped) ||
        host::HostPedArea(ped) != 0) {
        ReleaseRoutineWalker(p.id);
        return;
    }
    uint32_t dayPart = DayPartOfMinute(minute);
    auto existing = routineWalkers.find(p.id);
    if (existing != routineWalkers.end() && existing->second.dayPart != dayPart) ReleaseRoutineWalker(p.id);
    RoutineWalker& walker = routineWalkers[p.id];
    walker.ped = ref;
    walker.dayPart = dayPart;
    host::HostAddress tasks = host::HostPedTaskManager(ped);
    host::HostAddress slotTask = tasks != 0 ? host::HostPrimaryTask(tasks, kWalkSlot) : 0;
    if (walker.task != 0 && walker.task != slotTask) walker.task = 0;
    host::HostVec3 at = GetEntityPosition(ped);
    if (DistanceSq(at, spot) > kMoveDistanceSq && !IsPedVisibleOnScreen(ped) && slotTask == 0) {
        host::HostVec3 arrival;
        if (FindSafeArrivalPoint(spot.x, spot.y, spot.z, player, arrival, false)) {
            host::HostPlaceEntity(ped, arrival);
            SyncRecordFromPed(world.persons[p.id - 1], ped);
            at = arrival;
        }
    }
    if (tasks != 0 && slotTask == 0 && walker.task == 0 && DistanceSq(at, spot) > kArrivedSq &&
        std::fabs(at.z - spot.z) < kWalkHeight) {
        walker.task = GivePedGoToPointTask(ped, spot);
    }
}

// Reads the record through the const table; the few steps that write take
// it writable then. `playerAt`: CJ's position this frame.
void VisitRecord(const host::HostPool& pool, host::HostAddress player, const PersonRecord& p, uint32_t minute,
                 uint32_t now, const host::HostVec3& playerAt) {
    if (!p.journal && !p.routineAssigned) return;
    if (p.journal) {
        sweep.contactIds.push_back(p.id);
        StartStoryOfHelped(p);
        if (NeedsRoutinePlaces(p)) AssignRoutinePlaces(world.persons[p.id - 1], player);
    }
    WalkAway(pool, player, p, now);
    // A person out of its routine, or whose routine is out of CJ's reach, or
    // held elsewhere, walks no routine: the reach first, as most are far.
    std::optional<host::HostVec3> target;
    if (FitsRoutine(p)) target = RoutineTargetInReach(p, minute, playerAt);
    if (target && !IsBusyElsewhere(p)) {
        KeepToRoutine(pool, player, p, minute, *target);
    } else if (!routineWalkers.empty()) {
        ReleaseRoutineWalker(p.id);
    }
}

// One frame's share of the sweep over the contacts; true when the sweep
// passed the last one.
bool ContinueSweep(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const uint32_t minute = ClockMinuteOfDay();
    const host::HostVec3 playerAt = GetEntityPosition(player);
    return ContinueRecordSweep(sweep.contacts, world, PERSONS_CONTACTS, [&](const PersonRecord& p) {
        VisitRecord(pool, player, p, minute, now, playerAt);
        return true;
    });
}

// Contacts asked for a plan in one frame.
constexpr size_t kPlanAsksPerFrame = 32;

// The plan mail of a finished sweep: the first contact, from the rotating
// start, who has a plan for CJ sends it. The contacts are asked a share per
// frame; the next sweep waits until all were asked or one sent.
void StartPlanMail(uint32_t now) {
    if (!IsTickReached(now, sweep.nextPlanMailTick) || sweep.contactIds.empty()) return;
    sweep.planMailAsking = true;
    sweep.planMailNext = 0;
}

void ContinuePlanMail(uint32_t now) {
    if (!sweep.planMailAsking) return;
    const uint32_t minute = ClockMinuteOfDay();
    const size_t n = sweep.contactIds.size();
    if (n == 0) {
        sweep.planMailAsking = false;
        return;
    }
    const uint32_t partner = ActivityPartnerIdentity();
    const size_t end = std::min(n, sweep.planMailNext + kPlanAsksPerFrame);
    for (size_t k = sweep.planMailNext; k < end; ++k) {
        const uint32_t id = sweep.contactIds[(sweep.planMailStart + k) % n];
        if (id == 0 || id > world.persons.size() || id == partner || HasActiveAppointment(world, id)) continue;
        if (!PlanMailDue(world, std::as_const(world.persons)[id - 1], minute) ||
            !MaybeSendPlanMail(world, world.persons[id - 1], minute)) {
            continue;
        }
        sweep.nextPlanMailTick = now + kPlanMailIntervalMs;
        sweep.planMailStart += static_cast<uint32_t>(k + 1);
        sweep.planMailAsking = false;
        ShowStatusMessage("MAIL_NEW_MESSAGE");
        worldDirty = 1;
        phoneRedraw = 1;
        return;
    }
    sweep.planMailNext = end;
    if (end >= n) sweep.planMailAsking = false;
}

void RoutinePass(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (host::HostPedArea(player) != 0 || host::HostNativeConversationActive()) {
        sweep.contacts.running = false;
        sweep.planMailAsking = false;
        ReleaseRoutineWalkers();
        return;
    }
    if (sweep.planMailAsking) {
        ContinuePlanMail(now);
        return;
    }
    if (!sweep.contacts.running) {
        StartRecordSweep(sweep.contacts);
        sweep.contactIds.clear();
        // Room for every record at the start, not grown (and copied) a
        // step at a time in the frames of the sweep.
        if (sweep.contactIds.capacity() < world.persons.size()) sweep.contactIds.reserve(world.persons.size());
        sweep.nextPassTick = now + kPassIntervalMs;
    }
    if (!ContinueSweep(pool, player, now)) return;
    StartPlanMail(now);
    ContinuePlanMail(now);
}
}  // namespace

bool IsQueuedForDropOff(uint32_t identityId) {
    for (const DropOffEntry& entry : dropOffList) {
        if (entry.identity == identityId) return true;
    }
    return false;
}

void UpdateKnownPersons(const host::HostPool& pool, host::HostAddress player) {
    UpdateDropOffList(pool);
    UpdateActivity(pool, player);
    uint32_t now = host::OsTickCount();
    if (routeBlip.handle >= 0 && IsTickReached(now, routeBlip.removeTick)) RemoveRouteBlip();
    if (!sweep.contacts.running && !sweep.planMailAsking && !IsTickReached(now, sweep.nextPassTick)) return;
    if (player == 0 || !IsHostPoolUsable(pool)) return;
    RoutinePass(pool, player, now);
}

bool IsBusyInRunningFeature(uint32_t identityId) {
    return ActivityPartnerIdentity() == identityId || IsLifeOfferPerson(identityId) ||
           batteryEvent.person == identityId || sideRequest.asker == identityId || focusTarget.identity == identityId ||
           recognitionApproach.identity == identityId || IsInSceneEvent(identityId);
}

void ReleaseRoutineWalkers() {
    while (!routineWalkers.empty()) ReleaseRoutineWalker(routineWalkers.begin()->first);
    RemoveRouteBlip();
}

void ReleaseRoutineWalker(uint32_t identityId) {
    auto it = routineWalkers.find(identityId);
    if (it == routineWalkers.end()) return;
    host::HostPool pool = host::HostPedPool();
    host::HostAddress ped = PedRefAddress(pool, it->second.ped);
    host::HostAddress tasks = ped != 0 ? host::HostPedTaskManager(ped) : 0;
    if (tasks != 0 && it->second.task != 0 && host::HostPrimaryTask(tasks, kWalkSlot) == it->second.task) {
        host::HostSetPedTask(tasks, 0, kWalkSlot);
    }
    routineWalkers.erase(it);
}

bool IsRoutineWalker(uint32_t identityId) { return routineWalkers.count(identityId) != 0; }

void ResetRoutinesAfterLoad() {
    avoidCooldowns.clear();
    // A sweep half-way through the old World starts again on the new one.
    sweep.contacts = RecordSweep{};
    sweep.contactIds.clear();
    sweep.planMailAsking = false;
    sweep.nextPassTick = 0;
    sweep.nextPlanMailTick = 0;
    sweep.planMailStart = 0;
    sweep.planMailAsking = false;
}

void ResetRoutinesForNewProcess() {
    routineWalkers.clear();
    ResetRoutinesAfterLoad();
}
