/*
 * Brings a known person back into the street as a ped, in two steps joined by the single
 * spawnRequest. RequestPersonSpawn checks the person, fills the request and asks the streamer for
 * the model; RestorePendingIdentity, called repeatedly, then waits for the model, drops the
 * request or creates and binds the ped. Forced spawns end up as ped holds, natural and manual ones
 * in restoredSet. While a request is pending, new ones are ignored.
 */
#include "society/spawning.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_refs.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "world/presence_sync.h"
#include "world/registry.h"
#include "world/restored_identities.h"
#include "world/world.h"
#include "phone/phone_state.h"

uint32_t reunionIdentity = 0;

namespace {

// The single pending request; identityId 0 = none.
struct SpawnRequest {
    uint32_t identityId = 0;
    host::HostVec3 point;
    uint32_t requestTick = 0;
    int32_t model = -1;  // the model asked of the streamer for it
    uint8_t manual = 0;
    SpawnFeature forcedBy = SPAWN_NATURAL;
};
SpawnRequest spawnRequest;

constexpr uint32_t kSpawnCooldownMs = 360000;
constexpr uint32_t kModelWaitMs = 10000;
constexpr float kRestoreReachSq = 100.0f * 100.0f;
// A person is brought near a point only while the player is this close to it.
constexpr float kNearPointReachSq = 60.0f * 60.0f;
// A spawn needs more than this many free slots: 16 pass, 15 do not.
constexpr int32_t kFreeSlotReserve = 15;
constexpr size_t kMaxNaturalRestores = 8;
// A record with health 0 still gives its new ped 1.
constexpr float kMinSpawnHealth = 1.0f;

const char* const kLoadingStatus = "Mirevale: Kisi yukleniyor...";
const char* const kReunionReadyStatus = "Bulusma hazir.";
const char* const kInvalidSpawnResult = "Spawn returned invalid pool actor";
const char* const kDuplicateIdentity = "Duplicate identity blocked";

// Drops the request and lets the streamer forget the model it asked for.
void DropRequest() {
    // The model must be released before the reset below forgets its number; -1 means none was
    // asked for.
    if (spawnRequest.model >= 0) host::HostReleaseModel(spawnRequest.model);
    spawnRequest = SpawnRequest{};
}

float DistanceSq(const host::HostVec3& a, const host::HostVec3& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int32_t FreeSlotCount(const host::HostPool& pool) {
    int32_t free = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) ++free;
    }
    return free;
}

// Makes the person's ped and binds it; false when the game made none or the
// result cannot be bound (the problem is logged and play goes on).
bool SpawnBoundPed(const host::HostPool& pool, PersonRecord& person, const host::HostVec3& point, PedRef& out) {
    host::HostAddress ped = host::HostCreatePed(person.pedType, person.model, point);
    if (ped == 0) return false;
    std::optional<PedRef> ref = RefOfLivePed(pool, ped);
    if (!ref) {
        AppendLogLine(kInvalidSpawnResult);
        return false;
    }
    if (!BindPedToIdentity(*ref, person.id)) {
        AppendLogLine(kDuplicateIdentity);  // the ped stays an ordinary ambient one
        return false;
    }
    out = *ref;
    return true;
}
}  // namespace

bool SpawnRequestPending() { return spawnRequest.identityId != 0; }

void ClearSpawnRequest() { DropRequest(); }

// Forced spawns skip the limit of eight restored persons but still have to leave the slot reserve.
bool HasSpawnRoom(const host::HostPool& pool, bool forced) {
    if (!IsHostPoolUsable(pool)) return false;
    return FreeSlotCount(pool) > kFreeSlotReserve && (forced || restoredSet.size() < kMaxNaturalRestores);
}

// Refusals are silent; a caller that must know can ask SpawnRequestPending afterwards.
void RequestPersonSpawn(uint32_t id, const host::HostVec3& position, bool manual, SpawnFeature forcedBy) {
    const bool forced = forcedBy != SPAWN_NATURAL;
    if (id == 0 || id > world.persons.size() || SpawnRequestPending() || IsIdentityBound(id)) return;
    uint32_t now = host::OsTickCount();
    // Only natural requests wait for the cooldown, though every accepted request sets it.
    if (!manual && !forced) {
        auto cooldown = spawnCooldowns.find(id);
        if (cooldown != spawnCooldowns.end() && !IsTickReached(now, cooldown->second)) return;
    }
    const PersonRecord& person = std::as_const(world.persons)[id - 1];
    if (!person.present || !person.alive || person.area != 0 || person.model < 0) return;
    // The model number is copied, so DropRequest releases the one requested even if the record
    // changes meanwhile.
    spawnRequest = SpawnRequest{id, position, now, person.model, manual ? uint8_t{1} : uint8_t{0}, forcedBy};
    // Counted from the request, not the landing: a request dropped later still holds off natural
    // ones for six minutes.
    spawnCooldowns[id] = now + kSpawnCooldownMs;
    host::HostRequestModel(person.model);
    if (manual) ShowStatusMessage(kLoadingStatus);
}

void EnsurePersonNearPoint(const host::HostPool& pool, host::HostAddress player, uint32_t id,
                           const host::HostVec3& point, SpawnFeature forcedBy) {
    PedRef ref;
    if (player == 0 || SpawnRequestPending()) return;
    if (FindPedForIdentity(id, ref) && IsPedRefValid(pool, ref)) return;
    // The reach here is 60 units, against 100 in RestorePendingIdentity, which leaves the player
    // some room to move while the model loads.
    if (DistanceSq(GetEntityPosition(player), point) > kNearPointReachSq) return;
    host::HostVec3 arrival;
    if (FindSafeArrivalPoint(point.x, point.y, point.z, player, arrival, true)) {
        RequestPersonSpawn(id, arrival, false, forcedBy);
    }
}

void RestorePendingIdentity(const host::HostPool& pool, host::HostAddress player, bool) {
    if (!SpawnRequestPending()) return;
    uint32_t now = host::OsTickCount();
    uint32_t id = spawnRequest.identityId;
    // The table may have changed since the request, so the id is checked again before it is used
    // as an index.
    PersonRecord* person = id <= world.persons.size() ? &world.persons[id - 1] : nullptr;
    const SpawnFeature forcedBy = spawnRequest.forcedBy;
    // A forced request ends with the meeting, activity, service or scene
    // that asked for it: a person landed after it would be held for nothing.
    const bool unwanted = forcedBy != SPAWN_NATURAL && !IsSpawnFeatureRunning(forcedBy, id);
    // Everything that could change while the model loads is tested again on each call. The
    // unsigned tick difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (player == 0 || host::HostPedArea(player) != 0 || person == nullptr || !person->alive || IsIdentityBound(id) ||
        unwanted || now - spawnRequest.requestTick > kModelWaitMs ||
        DistanceSq(GetEntityPosition(player), spawnRequest.point) > kRestoreReachSq) {
        DropRequest();
        return;
    }
    // The request stays pending here and the next call tries again, until kModelWaitMs has passed.
    if (!host::HostModelLoaded(spawnRequest.model)) return;
    const bool forced = forcedBy != SPAWN_NATURAL;
    host::HostVec3 point = spawnRequest.point;
    // Unlike a missing model, a lack of room or ground is not waited for: the request is dropped
    // at once.
    if (!HasSpawnRoom(pool, forced) || !FindGroundedSpawnPoint(point, 0, forced || person->routineAssigned != 0)) {
        DropRequest();
        return;
    }
    PedRef ref;
    if (!SpawnBoundPed(pool, *person, point, ref)) {
        DropRequest();
        return;
    }
    // A forced person is held for its feature and does not use up one of the eight places in
    // restoredSet.
    if (forced) {
        AddPedHold(ref, id, forcedBy);
    } else {
        restoredSet.insert(id);
    }
    host::HostAddress ped = PedRefAddress(pool, ref);
    // The record's health and heading go onto the ped before SyncRecordFromPed, so the sync meets
    // the stored values and not those of a fresh ped.
    host::HostSetPedHealth(ped, std::clamp(person->health, kMinSpawnHealth, kMaxRecordHealth));
    host::HostSetPedHeadingNow(ped, person->heading);
    SyncRecordFromPed(*person, ped);
    AppendLogLine("RESTORED identity=" + std::to_string(id) + " model=" + std::to_string(person->model) +
                  (spawnRequest.manual ? " manual" : " natural"));
    if (spawnRequest.manual) {
        reunionIdentity = id;
        // TogglePhone would close a phone that is already open, hence the test.
        if (!phoneOpen) TogglePhone(now);  // opens it with the game's controls held
        phoneRedraw = 1;
        lastPhoneInputTick = now;
        ShowStatusMessage(kReunionReadyStatus);
    }
    // Success ends here too: the model is released and the next request can be taken.
    DropRequest();
}

// Empties the request directly, without the HostReleaseModel call that ClearSpawnRequest makes
// through DropRequest.
void ResetSpawningForNewProcess() {
    restoredSet.clear();
    spawnCooldowns.clear();
    spawnRequest = SpawnRequest{};
}
