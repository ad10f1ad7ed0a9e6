#include "society/street_life.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/world_queries.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/record_sweep.h"
#include "world/registry.h"
#include "world/sightings.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/phone_state.h"
#include "society/consequences.h"
#include "society/life_periods.h"
#include "society/routines.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/side_events.h"
#include "street/street_actions.h"

namespace {

constexpr uint32_t kPassIntervalMs = 1000;
constexpr uint32_t kStreetReactionIntervalMs = 90000;
constexpr uint32_t kContactRefreshMs = 15000;
constexpr uint32_t kContactRefreshSlice = 256;  // contacts the refresh reads a pass
constexpr uint32_t kStreetLineCooldownMs = 5000;
constexpr uint32_t kStreetTalkHoldMs = 5000;
constexpr uint32_t kStreetFleeMs = 7000;
constexpr float kStreetFleeDistance = 20.0f;
constexpr size_t kLifeStatesPerPass = 64;
constexpr size_t kConnectionsPerPass = 64;
constexpr uint32_t kCloseDirectionsPerPass = 8;
// A pass's life states and connections are looked at over its first frames,
// this many a frame (64 in four frames), so that no frame pays for a whole
// pass.
constexpr size_t kPassStepsPerFrame = 16;
constexpr float kSightingReachSq = 25.0f * 25.0f;
constexpr float kSightingHeight = 3.0f;
constexpr float kReactionReachSq = 8.0f * 8.0f;
constexpr float kReactionHeight = 2.5f;
constexpr uint32_t kReactionMinGrudge = 30;
constexpr uint32_t kReactionMaxDemands = 3;
constexpr uint32_t kConnectionRival = 2;

struct SocialStreetLifeState {
    uint32_t nextPassTick = 0;
    uint32_t nextStreetReactionTick = 0;
    uint32_t nextContactRefreshTick = 0;
    uint32_t lifePassStart = 0;
    uint32_t sightingPassStart = 0;
    std::vector<uint32_t> contactIds;  // journal persons at the last refresh
    // The refresh reads the World's contacts a slice per pass, so that no
    // pass pays for all of them, and keeps the journal persons it met. The
    // finished list replaces contactIds.
    RecordSweep refresh;
    std::vector<uint32_t> nextContactIds;
    // The running pass's share still to do: the next of its life states and
    // of its connections, and the close directions it met.
    bool lifeRunning = false;
    size_t lifeNext = 0;
    bool sightingsRunning = false;
    size_t sightingNext = 0;
    uint32_t close = 0;
    uint32_t refreshLeft = 0;  // contacts the refresh still reads in this pass
};
SocialStreetLifeState streetLife;

float DistanceSq(const host::HostVec3& a, const host::HostVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Held by a running feature, an appointment, a drop-off, its own busy time or
// an accepted request: its life does not move on while it is.
bool IsLifeBusy(const World& w, const PersonRecord& p) {
    return HasActiveAppointment(w, p.id) || IsBusyInRunningFeature(p.id) || IsQueuedForDropOff(p.id) ||
           w.clock < p.busyUntil || (w.activeRequest.state == REQUEST_ACCEPTED && w.activeRequest.requester == p.id);
}

// The journal persons, in id order, as the contact list names them: they
// are among the contacts set, whose members alone are read, a slice a pass
// spread over its first frames.
void ContinueContactRefresh() {
    const auto keepJournal = [](const PersonRecord& p) {
        if (p.journal) streetLife.nextContactIds.push_back(p.id);
        return true;
    };
    const uint32_t slice = std::min<uint32_t>(streetLife.refreshLeft, 2 * kPassStepsPerFrame);
    streetLife.refreshLeft -= slice;
    if (!ContinueRecordSweep(streetLife.refresh, world, PERSONS_CONTACTS, keepJournal, slice)) return;
    streetLife.contactIds.swap(streetLife.nextContactIds);
}

// The pass's share of the journal persons (from where the last pass
// stopped) whose life may move on, a few a frame.
void ContinueLifeStates() {
    if (!streetLife.lifeRunning) return;
    const size_t n = streetLife.contactIds.size();
    const size_t share = std::min(n, kLifeStatesPerPass);
    const size_t end = std::min(share, streetLife.lifeNext + kPassStepsPerFrame);
    for (size_t k = streetLife.lifeNext; k < end; ++k) {
        const uint32_t id = streetLife.contactIds[(k + streetLife.lifePassStart) % n];
        if (id == 0 || id > world.persons.size()) continue;
        const PersonRecord& person = std::as_const(world.persons)[id - 1];
        const uint32_t before = person.lifeState;
        const bool busy = IsLifeBusy(world, person);
        if (!UpdatePersonLifeState(world, id, busy)) continue;
        phoneRedraw = 1;
        worldDirty = 1;
        if (person.lifeState != before) ReleaseRoutineWalker(id);
    }
    streetLife.lifeNext = end;
    if (end < share) return;
    if (n != 0) streetLife.lifePassStart = static_cast<uint32_t>((streetLife.lifePassStart + kLifeStatesPerPass) % n);
    streetLife.lifeRunning = false;
}

// The live, outdoor, living ped of a named journal person; 0 none.
host::HostAddress SightingPed(const host::HostPool& pool, uint32_t id) {
    // Most connected persons are not in the street: the binding first.
    PedRef ref;
    if (id == 0 || id > world.persons.size() || !FindPedForIdentity(id, ref)) return 0;
    if (!IsNamedContact(std::as_const(world.persons)[id - 1])) return 0;
    const host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || host::HostPedArea(ped) != 0 || !(host::HostPedHealth(ped) > 0.0f)) return 0;
    return ped;
}

// One direction of a connection: seer sees seen when both stand close; true
// when they did (the pair counts as close whether or not it saw).
bool TrySighting(const host::HostPool& pool, uint32_t seer, uint32_t seen) {
    const host::HostAddress seerPed = SightingPed(pool, seer);
    const host::HostAddress seenPed = seerPed != 0 ? SightingPed(pool, seen) : 0;
    if (seenPed == 0) return false;
    const host::HostVec3 a = GetEntityPosition(seerPed);
    const host::HostVec3 b = GetEntityPosition(seenPed);
    if (DistanceSq(a, b) > kSightingReachSq || std::fabs(a.z - b.z) > kSightingHeight) return false;
    if (HasLineOfSightToPoint(seerPed, b) && RecordSighting(world, seer, seen, b.x, b.y, b.z)) worldDirty = 1;
    return true;
}

// The pass's share of the connections (from where the last pass stopped),
// a few a frame, until it met enough pairs standing close.
void ContinueSightings(const host::HostPool& pool) {
    if (!streetLife.sightingsRunning) return;
    const size_t m = world.connections.size();
    const size_t share = std::min(m, kConnectionsPerPass);
    const size_t end = std::min(share, streetLife.sightingNext + kPassStepsPerFrame);
    size_t k = streetLife.sightingNext;
    for (; k < end && streetLife.close < kCloseDirectionsPerPass; ++k) {
        const Connection c = world.connections[(streetLife.sightingPassStart + k) % m];
        if (c.kind == kConnectionRival) continue;
        if (TrySighting(pool, c.a, c.b)) ++streetLife.close;
        if (streetLife.close < kCloseDirectionsPerPass && TrySighting(pool, c.b, c.a)) ++streetLife.close;
    }
    streetLife.sightingNext = k;
    if (k < share && streetLife.close < kCloseDirectionsPerPass) return;
    if (m != 0)
        streetLife.sightingPassStart = static_cast<uint32_t>((streetLife.sightingPassStart + kConnectionsPerPass) % m);
    streetLife.sightingsRunning = false;
}

// What a pass left for the frames after it.
bool PassContinues() {
    return (streetLife.refresh.running && streetLife.refreshLeft != 0) || streetLife.lifeRunning ||
           streetLife.sightingsRunning;
}

void ContinuePass(const host::HostPool& pool) {
    if (streetLife.refresh.running && streetLife.refreshLeft != 0) ContinueContactRefresh();
    ContinueLifeStates();
    ContinueSightings(pool);
}

bool StreetReactionAllowed(host::HostAddress player, uint32_t now) {
    return !host::HostPedInVehicle(player) && host::HostPedArea(player) == 0 && !phoneOpen && !focusActive &&
           !AnyHelpInteractionActive() && ActivityPartnerIdentity() == 0 && !AnySceneEventActive() &&
           !GangStandoffActive() && !host::HostNativeConversationActive() &&
           IsTickReached(now, interactionCooldownTick) && IsTickReached(now, subtitle.endTick) &&
           IsTickReached(now, streetLife.nextStreetReactionTick);
}

// The person of the ped holds a grudge ripe for showing, and the ped stands
// free, idle, close and in view.
bool ReactsInStreet(host::HostAddress ped, host::HostAddress player, uint32_t id) {
    const PersonRecord& p = std::as_const(world.persons)[id - 1];
    if (!p.alive || p.stance == STANCE_NONE || p.grudge < kReactionMinGrudge || p.demands >= kReactionMaxDemands ||
        world.clock < p.nextReaction) {
        return false;
    }
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedCreator(ped) != host::kPedCreatorAmbient ||
        host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 || !IsPedIdle(ped) ||
        host::HostNativeConversationActive()) {
        return false;
    }
    if (HasActiveAppointment(world, id) || IsInSceneEvent(id) || recognitionApproach.identity == id ||
        IsQueuedForDropOff(id) || IsHeldPed(ped)) {
        return false;
    }
    const host::HostVec3 at = GetEntityPosition(ped);
    const host::HostVec3 cj = GetEntityPosition(player);
    return DistanceSq(at, cj) <= kReactionReachSq && std::fabs(at.z - cj.z) <= kReactionHeight &&
           IsPedVisibleOnScreen(ped) && IsCivilianPedType(host::HostPedType(ped));
}

// The person walks away, or stops CJ; false when the flight could not be set.
bool React(const host::HostPool& pool, const PedRef& ref, host::HostAddress ped, host::HostAddress player, uint32_t id,
           uint32_t now) {
    const PersonRecord& p = std::as_const(world.persons)[id - 1];
    const int32_t weapon = PedCurrentWeaponType(player);
    const bool fled = p.stance == STANCE_AVOID || (weapon >= 2 && weapon <= 39);
    if (fled) {
        ReleaseRoutineWalker(id);
        const host::HostAddress task =
            host::HostNewFleeTask(player, static_cast<int32_t>(kStreetFleeMs), kStreetFleeDistance);
        if (task == 0) return false;
        GivePedTrackedTask(ped, task, kStreetFleeMs, false);
        SpeakLine(p, "ST_STREET_AVOID", 0);
    } else {
        HoldPedForStreetTalk(pool, id, ref, now + kStreetTalkHoldMs);
        SpeakLine(p, p.stance == STANCE_DEMAND ? "ST_STREET_DEMAND" : "ST_STREET_REMEMBER", 0);
    }
    RecordStoryConfrontation(world, id, fled ? 1 : 0);
    phoneRedraw = 1;
    worldDirty = 1;
    interactionCooldownTick = now + kStreetLineCooldownMs;
    streetLife.nextStreetReactionTick = now + kStreetReactionIntervalMs;
    return true;
}

void ReactInStreet(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (!StreetReactionAllowed(player, now)) return;
    for (int32_t i = 0; i < pool.size; ++i) {
        // Only slots bound to persons with a grudge stance can react.
        BoundPed bound;
        if (!BoundPedInSetAt(pool, i, PERSONS_GRUDGES, bound) || !ReactsInStreet(bound.ped, player, bound.identity)) {
            continue;
        }
        if (React(pool, bound.ref, bound.ped, player, bound.identity, now)) return;
    }
}

}  // namespace

void UpdateSocialStreetLife(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    const bool due = IsTickReached(now, streetLife.nextPassTick);
    if (!freeRoamSettings.personalStories || (!due && !PassContinues()) || IsStoryActive() || !IsHostPoolUsable(pool) ||
        player == 0) {
        return;
    }
    if (!due) {
        ContinuePass(pool);  // this second's pass, the next share
        return;
    }
    streetLife.nextPassTick = now + kPassIntervalMs;
    // What the last pass left (a frame rate of a few frames a second) is
    // done first.
    while (PassContinues()) ContinuePass(pool);
    // A refresh still reading (a World of very many contacts) finishes first.
    if (!streetLife.refresh.running && IsTickReached(now, streetLife.nextContactRefreshTick)) {
        StartRecordSweep(streetLife.refresh);
        streetLife.nextContactIds.clear();
        // Room for every record at the start, not grown (and copied) a step
        // at a time in the frames of the refresh.
        if (streetLife.nextContactIds.capacity() < world.persons.size()) {
            streetLife.nextContactIds.reserve(world.persons.size());
        }
        streetLife.nextContactRefreshTick = now + kContactRefreshMs;
    }
    streetLife.refreshLeft = kContactRefreshSlice;
    streetLife.lifeRunning = true;
    streetLife.lifeNext = 0;
    streetLife.sightingsRunning = true;
    streetLife.sightingNext = 0;
    streetLife.close = 0;
    ContinuePass(pool);
    ReactInStreet(pool, player, now);
}

void ResetSocialStreetLife() {
    streetLife.nextPassTick = 0;
    streetLife.nextStreetReactionTick = 0;
    streetLife.nextContactRefreshTick = 0;
    streetLife.lifePassStart = 0;
    streetLife.sightingPassStart = 0;
    streetLife.contactIds.clear();
    streetLife.refresh = RecordSweep{};
    streetLife.nextContactIds.clear();
    streetLife.lifeRunning = false;
    streetLife.lifeNext = 0;
    streetLife.sightingsRunning = false;
    streetLife.sightingNext = 0;
    streetLife.close = 0;
    streetLife.refreshLeft = 0;
}
