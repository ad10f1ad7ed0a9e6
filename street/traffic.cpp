/*
 * Makes a known pedestrian jump aside when the player's car is about to pass close by, and
 * sometimes speak a line about it. UpdateTrafficReactions makes a throttled pass over the ped
 * pool, predicts from the car's velocity how close it will come to each person, and hands the
 * first one that clears the filters to React. React gives the dodge task and records the time
 * through NoteReaction; later passes read it back as cooldowns. The timers and cooldowns live in
 * trafficReactions until ResetTrafficReactions clears them.
 */
#include "street/traffic.h"

#include <cmath>
#include <string>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/person_voice.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/phone_state.h"
#include "society/routines.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/side_events.h"

TrafficReactionState trafficReactions;

namespace {

// Has to stay one less than a power of two, because it is ANDed with a hash: 3 gives 0 to 3, while
// 4 would give only 0 and 4.
constexpr uint32_t kTrafficLineVariants = 3;  // mask: four lines

bool IsTrafficPedType(int32_t type) {
    return type == 4 || type == 5 || type == kHomelessType || type == kStreetWorkerType;
}

// Another feature has the person: an appointment, a scene event, the
// activity, the recognition approach, the drop-off walk or a ped hold.
bool IsClaimed(uint32_t id, host::HostAddress ped) {
    if (HasActiveAppointment(world, id) || IsInSceneEvent(id) || id == ActivityPartnerIdentity() ||
        id == recognitionApproach.identity || IsHeldPed(ped)) {
        return true;
    }
    for (const DropOffEntry& entry : dropOffList) {
        if (entry.identity == id) return true;
    }
    return false;
}

bool IsFreeStreetPed(host::HostAddress ped) {
    return IsTrafficPedType(host::HostPedType(ped)) && host::HostPedCreator(ped) == host::kPedCreatorAmbient &&
           host::HostPedArea(ped) == 0 && host::HostPedHealth(ped) > 0.0f && !host::HostPedInVehicle(ped) &&
           !IsHostReservedPed(ped) && IsPedIdle(ped) && !InHostConversation(ped);
}

bool SomethingElseRuns(host::HostAddress player) {
    return IsStoryActive() || host::HostPedArea(player) != 0 || phoneOpen || focusActive ||
           AnyHelpInteractionActive() || GangStandoffActive() || ActivityPartnerIdentity() != 0 ||
           AnySceneEventActive() || host::HostNativeConversationActive();
}

// Expired entries go first, so the size check counts only running cooldowns and the map never
// grows past kMaxTrafficCooldowns.
void NoteReaction(uint32_t id, uint32_t now) {
    auto& cooldowns = trafficReactions.cooldowns;
    for (auto it = cooldowns.begin(); it != cooldowns.end();) {
        // Unsigned subtraction keeps ages right when the tick count wraps: now 0x10 minus
        // 0xFFFFFFF0 is 32 ms.
        it = now - it->second >= kTrafficPersonCooldownMs ? cooldowns.erase(it) : std::next(it);
    }
    if (cooldowns.size() >= kMaxTrafficCooldowns) {
        // The oldest reaction makes room, whoever it was.
        auto oldest = cooldowns.begin();
        for (auto it = cooldowns.begin(); it != cooldowns.end(); ++it) {
            // Compares ages, not raw ticks, since after a wrap the oldest entry can hold the
            // larger tick.
            if (now - it->second > now - oldest->second) oldest = it;
        }
        cooldowns.erase(oldest);
    }
    cooldowns[id] = now;
    trafficReactions.lastReactionTick = now;
    // Tick 0 is a valid time, so this flag tells "never reacted" apart from a reaction at tick 0.
    trafficReactions.hasReacted = 1;
}

// The person jumps out of the way, and may say something about it; false
// when the game had no task for it.
bool React(host::HostAddress ped, host::HostAddress player, uint32_t id, uint32_t now) {
    const host::HostAddress task = host::HostNewDodgeTask(player);
    // Leaves before anything has changed: the routine keeps its walker and no cooldown starts, so
    // the person can be tried again.
    if (task == 0) return false;
    ReleaseRoutineWalker(id);
    GivePedTrackedTask(ped, task, kTrafficDodgeMs, false);
    NoteReaction(id, now);
    // The jump happens either way; only the line waits for its own gap, the interaction cooldown
    // and the end of the current subtitle. Ids count from 1, hence the bound here and the id - 1
    // below.
    if (IsTickReached(now, trafficReactions.nextLineTick) && IsTickReached(now, interactionCooldownTick) &&
        IsTickReached(now, subtitle.endTick) && id <= world.persons.size()) {
        // The seconds are mixed in so that a person's line can change between reactions; within
        // one second it stays the same.
        const uint32_t variant = HashMix32(id + now / 1000u) & kTrafficLineVariants;
        SpeakLine(world.persons[id - 1], "WORLD_TRAFFIC_" + std::to_string(variant), 0);
        // With now at 100000, interactions wait until 104500 and the next traffic line until
        // 120000.
        interactionCooldownTick = now + kTrafficLineCooldownMs;
        trafficReactions.nextLineTick = now + kTrafficLineGapMs;
    }
    return true;
}

}  // namespace

void UpdateTrafficReactions(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    if (!freeRoamSettings.streetAwareness) return;
    // A nextPassTick of 0 means no pass has run yet, so the first call goes straight through.
    if (trafficReactions.nextPassTick != 0 && !IsTickReached(now, trafficReactions.nextPassTick)) return;
    // Set before the early returns below, so a pass that finds nothing to do also waits its 250
    // ms.
    trafficReactions.nextPassTick = now + kTrafficPassMs;
    if (SomethingElseRuns(player)) return;
    const host::HostAddress car = PlayerVehicleIfDriver(player);
    if (car == 0) return;
    const host::HostVec3 carPos = GetEntityPosition(car);
    const host::HostVec3 speed = host::HostVehicleMoveSpeed(car);
    const float vx = speed.x * kVehicleSpeedPerSecond;
    const float vy = speed.y * kVehicleSpeedPerSecond;
    const float speedSq = vx * vx + vy * vy;
    // Negated so that a NaN speed ends the pass too. It also keeps speedSq well above zero for the
    // division below.
    if (!(speedSq >= kTrafficMinSpeedSq)) return;
    size_t candidates = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        const std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        const uint32_t id = ref ? PersonIdForPed(*ref) : 0;
        if (id == 0) continue;
        if (trafficReactions.hasReacted && now - trafficReactions.lastReactionTick < kTrafficAnyReactionGapMs) continue;
        auto cooldown = trafficReactions.cooldowns.find(id);
        if (cooldown != trafficReactions.cooldowns.end() && now - cooldown->second < kTrafficPersonCooldownMs) continue;
        const host::HostVec3 p = GetEntityPosition(ped);
        const float rx = p.x - carPos.x;
        const float ry = p.y - carPos.y;
        const float rz = p.z - carPos.z;
        // Comparisons with NaN are false, so the distance test below would let a broken position
        // through. An infinite speed gets past the minimum-speed test above and is stopped here.
        if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rz) || !std::isfinite(vx) ||
            !std::isfinite(vy)) {
            continue;
        }
        if (std::fabs(rz) > kTrafficHeightReach || rx * rx + ry * ry > kTrafficReachSq ||
            speedSq < kTrafficMinSpeedSq) {
            continue;
        }
        // Time until the car is closest to the person, by projecting the offset onto the velocity.
        // At 10 m/s along x with the person 8 m ahead and 1 m aside, t is 80 / 100 = 0.8 s. A
        // negative t means the person is already behind the car.
        const float t = (rx * vx + ry * vy) / speedSq;
        if (!(t > 0.0f && t <= kTrafficMaxPassSeconds)) continue;
        // What remains of the offset at that moment is the sideways miss: in the same example (0,
        // 1), whose square 1 is below 5.29, so the person is in the path.
        const float lx = rx - t * vx;
        const float ly = ry - t * vy;
        if (!(lx * lx + ly * ly < kTrafficLateralSq)) continue;
        if (IsClaimed(id, ped) || !IsFreeStreetPed(ped)) continue;
        // Blocked views count as well, so after four failed sight tests a fifth candidate ends the
        // pass.
        if (candidates == kMaxTrafficSightTests) return;
        ++candidates;
        if (!HasLineOfSightToPoint(ped, carPos)) continue;
        React(ped, player, id, now);
        // One person per pass, even if React found no task; in that case no gap starts and the
        // next pass may try again.
        return;
    }
}

// Also puts nextPassTick back to 0, so the next update need not wait for a pass.
void ResetTrafficReactions() { trafficReactions = TrafficReactionState{}; }
