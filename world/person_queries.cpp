#include "world/person_queries.h"

#include "runtime/ped_refs.h"
#include "runtime/world_queries.h"
#include "runtime/ped_types.h"
#include "world/encounters.h"
#include "world/registry.h"
#include "world/world.h"

bool IsIdentityNearPlayer(uint32_t identityId) {
    host::HostPool pool = host::HostPedPool();
    host::HostAddress player = host::HostGetPlayerPed();
    PedRef ref;
    if (player == 0 || !IsHostPoolUsable(pool) || !FindPedForIdentity(identityId, ref)) return false;
    host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || host::HostPedArea(ped) != host::HostPedArea(player) || !(host::HostPedHealth(ped) > 0.0f))
        return false;
    host::HostVec3 a = GetEntityPosition(ped);
    host::HostVec3 b = GetEntityPosition(player);
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= kNearPlayerDistanceSq;
}

bool IsAcquainted(const PersonRecord& person) {
    return (person.knowledge & kKnowsName) || person.journal || person.helped || person.outings ||
           person.pedType == kGroveType;
}
