#include "world/presence_sync.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_types.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/households.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/profiles.h"
#include "world/registry.h"

namespace {

bool IsLiveVehicle(host::HostAddress entity) {
    host::HostPool pool = host::HostVehiclePool();
    if (!IsHostPoolUsable(pool) || entity < pool.objects) return false;
    uint32_t offset = entity - pool.objects;
    if (offset % host::kVehicleObjectSize != 0) return false;
    uint32_t index = offset / host::kVehicleObjectSize;
    return index < static_cast<uint32_t>(pool.size) &&
           (host::HostPoolFlag(pool, static_cast<int32_t>(index)) & kPoolSlotFree) == 0;
}

// The damage a presence sync found: a vehicle's hit is kept on the record,
// and the features are told who did it.
void AccountForDamage(PersonRecord& record, host::HostAddress ped, bool damaged, bool diedNow, float health) {
    const host::HostAddress damager = host::HostPedLastDamager(ped);
    if (damaged && !IsStoryActive() && damager != 0 && IsLiveVehicle(damager)) {
        record.lastVehicleHit = static_cast<uint32_t>(world.clock) + 1;
        NotePersonChanged(world, record.id);
    }
    const PersonHurt hurt{record, damager, damaged, diedNow, health};
    for (PersonHurtObserver observer : personHurtObservers) observer(hurt);
}
}  // namespace

void SyncRecordFromPed(PersonRecord& record, host::HostAddress ped) {
    host::HostVec3 position = GetEntityPosition(ped);
    float heading = host::HostPedHeading(ped);
    int32_t pedType = host::HostPedType(ped);
    int32_t model = host::HostPedModel(ped);
    uint8_t area = host::HostPedArea(ped);
    float rawHealth = host::HostPedHealth(ped);

    if (!IsValidWorldPosition(position.x, position.y, position.z) || !std::isfinite(heading) ||
        !std::isfinite(rawHealth) || model < 0 || model > kMaxPedModel || pedType < kFirstPersonPedType ||
        pedType > kLastPersonPedType) {
        return;  // a glitching ped never reaches stored data
    }
    float health = std::clamp(rawHealth, 0.0f, kMaxRecordHealth);
    // A ped standing still changes nothing, and leaves the World clean.
    const auto presence = [](const PersonRecord& r) {
        return std::make_tuple(r.female, r.alive, r.pedType, r.area, r.model, r.present, r.position, r.heading,
                               r.health, r.lastVehicleHit);
    };
    const auto before = presence(record);

    record.female = FemaleForModel(model);
    bool wasAlive = record.alive != 0;
    bool aliveNow = wasAlive && health > 0.0f;
    bool diedNow = wasAlive && !aliveNow;
    record.alive = aliveNow ? 1 : 0;
    bool damaged = record.health > health + kDamageHealthDrop;

    record.pedType = pedType;
    record.area = area;
    record.model = model;
    record.present = 1;
    record.position = {position.x, position.y, position.z};
    record.heading = heading;
    record.health = health;

    // Who hurt the ped matters only when it was hurt.
    if (damaged || diedNow) AccountForDamage(record, ped, damaged, diedNow, health);

    UpdatePersonCell(record);
    NotePersonMoved(world, record.id);
    if (presence(record) != before) worldDirty = 1;
}
