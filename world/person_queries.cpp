/*
 * Answers yes-or-no questions about one person, from the record alone or from the ped bound to its
 * identity, and keeps no state between calls. The ped tests go from identity id to ped ref to
 * address and give false at the first step that fails.
 */
#include "world/person_queries.h"

#include <cmath>

#include "runtime/game_state.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_types.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/registry.h"
#include "world/world.h"

namespace {
// A person near the player, for a line it speaks.
constexpr float kNearPlayerDistanceSq = 30.0f * 30.0f;
}  // namespace

bool IsIdentityNearPlayer(uint32_t identityId, const host::HostPool& pool, host::HostAddress player) {
    PedRef ref;
    if (player == 0 || !IsHostPoolUsable(pool) || !FindPedForIdentity(identityId, ref)) return false;
    host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || host::HostPedArea(ped) != host::HostPedArea(player) || !(host::HostPedHealth(ped) > 0.0f))
        return false;
    const host::HostVec3 a = GetEntityPosition(ped);
    const host::HostVec3 b = GetEntityPosition(player);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Squares are compared, so no root is needed, and the limit itself counts: an offset of (20,
    // 20, 10) gives 400 + 400 + 100 = 900 and passes.
    return dx * dx + dy * dy + dz * dz <= kNearPlayerDistanceSq;
}

bool IsIdentityNearPlayer(uint32_t identityId) {
    return IsIdentityNearPlayer(identityId, host::HostPedPool(), host::HostGetPlayerPed());
}

bool IsIdentityBesidePlayer(host::HostAddress player, uint32_t identityId, PedRef& out) {
    constexpr float kBesideDistanceSq = 25.0f;  // 5 units
    constexpr float kBesideHeight = 2.5f;
    constexpr int32_t kMostWeaponType = 1;  // fists or brass knuckles
    if (IsStoryActive()) return false;
    host::HostPool pool = host::HostPedPool();
    if (player == 0 || !IsHostPoolUsable(pool)) return false;
    if (host::HostPedInVehicle(player) || IsPedUnavailable(player) || PedCurrentWeaponType(player) > kMostWeaponType) {
        return false;
    }
    // `out` is handed over before the remaining tests, so it means something to the caller only
    // when the result is true.
    if (!FindPedForIdentity(identityId, out) || !IsPedRefValid(pool, out)) return false;
    host::HostAddress ped = PedRefAddress(pool, out);
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || IsPedUnavailable(ped) ||
        IsHostReservedPed(ped) || host::HostPedArea(ped) != host::HostPedArea(player)) {
        return false;
    }
    host::HostVec3 a = GetEntityPosition(ped);
    host::HostVec3 b = GetEntityPosition(player);
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Height has its own, strict limit: a ped 2.5 units straight above gives 6.25, well under 25,
    // yet fails. The screen test runs only once both limits hold.
    return dx * dx + dy * dy + dz * dz <= kBesideDistanceSq && std::fabs(dz) < kBesideHeight &&
           IsPedVisibleOnScreen(ped);
}

bool IsAcquainted(const PersonRecord& person) {
    // One mark is enough: a person of kGroveType counts with every other field zero.
    return (person.knowledge & kKnowsName) || person.journal || person.helped || person.outings ||
           person.pedType == kGroveType;
}
