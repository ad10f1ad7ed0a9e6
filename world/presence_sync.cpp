#include "world/presence_sync.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>

#include "phone/activities.h"
#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_types.h"
#include "runtime/world_queries.h"
#include "street/honor.h"
#include "street/robbery.h"
#include "street/street_actions.h"
#include "world/archive.h"
#include "world/households.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/profiles.h"
#include "world/registry.h"

namespace {

// Witness deeds as the activity partner and the community see them.
constexpr uint32_t kDeedHelp = 0;
constexpr uint32_t kDeedHurt = 2;
constexpr uint32_t kDeedKilled = 3;

bool IsLiveVehicle(host::HostAddress entity) {
    host::HostPool pool = host::HostVehiclePool();
    if (!IsHostPoolUsable(pool) || entity < pool.objects) return false;
    uint32_t offset = entity - pool.objects;
    if (offset % host::kVehicleObjectSize != 0) return false;
    uint32_t index = offset / host::kVehicleObjectSize;
    return index < static_cast<uint32_t>(pool.size) &&
           (host::HostPoolFlag(pool, static_cast<int32_t>(index)) & kPoolSlotFree) == 0;
}

bool IsPlayerOrPlayersVehicle(host::HostAddress entity) {
    if (entity == 0) return false;
    if (entity == host::HostGetPlayerPed()) return true;
    host::HostAddress vehicle = host::HostGetPlayerVehicle();
    return vehicle != 0 && entity == vehicle;
}

// The damage a presence sync found: who did it, what the witnesses and the
// honor code make of it.
void AccountForDamage(PersonRecord& record, host::HostAddress ped, bool damaged, bool diedNow, float health) {
    uint32_t now = host::OsTickCount();
    bool activeOffender = IsActiveOffender(record.id, now);
    host::HostAddress damager = host::HostPedLastDamager(ped);
    if (damaged && !IsStoryActive() && damager != 0) {
        if (IsLiveVehicle(damager)) {
            record.lastVehicleHit = static_cast<uint32_t>(world.clock) + 1;
            NotePersonChanged(world, record.id);
        }
        if (IsPlayerOrPlayersVehicle(damager)) {
            if (!activeOffender) {
                OnActivityWitness(record.id, diedNow ? kDeedKilled : kDeedHurt);
            } else if (health <= kOffenderStoppedHealth && paidOffenders.insert(record.id).second) {
                AdjustHonor(+1);
                OnActivityWitness(record.id, kDeedHelp);
                AppendLogLine("HONOR stopped active offender identity=" + std::to_string(record.id));
            }
        }
    }
    if (diedNow && IsPlayerOrPlayersVehicle(damager) && !activeOffender) AdjustHonor(-4);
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
