#include "world/presence_sync.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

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

namespace {

// A ped's state as a record keeps it.
struct PedPresence {
    Vec3f position{};
    float heading = 0.0f;
    int32_t pedType = 0;
    int32_t model = 0;
    uint8_t area = 0;
    float health = 0.0f;  // clamped to the record's range
};

// False for a glitching ped, which never reaches stored data.
bool ReadPedPresence(host::HostAddress ped, PedPresence& out) {
    const host::HostVec3 position = GetEntityPosition(ped);
    const float heading = host::HostPedHeading(ped);
    const int32_t pedType = host::HostPedType(ped);
    const int32_t model = host::HostPedModel(ped);
    const uint8_t area = host::HostPedArea(ped);
    const float rawHealth = host::HostPedHealth(ped);
    if (!IsValidWorldPosition(position.x, position.y, position.z) || !std::isfinite(heading) ||
        !std::isfinite(rawHealth) || model < 0 || model > kMaxPedModel || pedType < kFirstPersonPedType ||
        pedType > kLastPersonPedType) {
        return false;
    }
    out = PedPresence{{position.x, position.y, position.z},         heading, pedType, model, area,
                      std::clamp(rawHealth, 0.0f, kMaxRecordHealth)};
    return true;
}

// Whether taking the ped's state would change the record: a ped standing
// still changes nothing (so it is not hurt, nor died).
bool PresenceDiffers(const PersonRecord& r, const PedPresence& s) {
    const bool aliveNow = r.alive != 0 && s.health > 0.0f;
    return r.female != FemaleForModel(s.model) || r.alive != (aliveNow ? 1 : 0) || r.pedType != s.pedType ||
           r.area != s.area || r.model != s.model || r.present != 1 || r.position != s.position ||
           r.heading != s.heading || r.health != s.health;
}

void TakePresence(PersonRecord& record, host::HostAddress ped, const PedPresence& s) {
    // A ped standing still changes nothing, and leaves the World clean.
    const auto presence = [](const PersonRecord& r) {
        return std::make_tuple(r.female, r.alive, r.pedType, r.area, r.model, r.present, r.position, r.heading,
                               r.health, r.lastVehicleHit);
    };
    const auto before = presence(record);

    record.female = FemaleForModel(s.model);
    bool wasAlive = record.alive != 0;
    bool aliveNow = wasAlive && s.health > 0.0f;
    bool diedNow = wasAlive && !aliveNow;
    record.alive = aliveNow ? 1 : 0;
    bool damaged = record.health > s.health + kDamageHealthDrop;

    record.pedType = s.pedType;
    record.area = s.area;
    record.model = s.model;
    record.present = 1;
    record.position = s.position;
    record.heading = s.heading;
    record.health = s.health;

    // Who hurt the ped matters only when it was hurt.
    if (damaged || diedNow) AccountForDamage(record, ped, damaged, diedNow, s.health);

    UpdatePersonCell(record);
    NotePersonMoved(world, record.id);
    if (presence(record) != before) worldDirty = 1;
}

}  // namespace

void SyncRecordFromPed(PersonRecord& record, host::HostAddress ped) {
    PedPresence s;
    if (ReadPedPresence(ped, s)) TakePresence(record, ped, s);
}

void SyncLivePersonFromPed(uint32_t id, host::HostAddress ped) {
    if (id == 0 || id > world.persons.size()) return;
    PedPresence s;
    if (!ReadPedPresence(ped, s)) return;
    const PersonRecord& seen = std::as_const(world.persons)[id - 1];
    if (PresenceDiffers(seen, s)) {
        TakePresence(world.persons[id - 1], ped, s);
        return;
    }
    // Unchanged: the indexes still learn of a record they have not filed.
    UpdatePersonCell(seen);
    NotePersonMoved(world, id);
}
