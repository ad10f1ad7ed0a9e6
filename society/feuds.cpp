#include "society/feuds.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/world_queries.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/registry.h"
#include "world/world.h"
#include "street/cj_voice.h"

namespace {

constexpr uint32_t kFeudRetryMs = 12000;
constexpr uint32_t kFeudAttackMs = 15000;
constexpr float kFeudReachSq = 50.0f * 50.0f;

// identity -> tick before which a feuding person is not tried again; never
// cleared while the process lives.
std::unordered_map<uint32_t, uint32_t> feudAttackCooldowns;

// The pool slots bound to a person at feud, in slot order: a frame reads
// these, not every slot of the pool. Listed again when a binding is made or
// dropped, at every registration pass (so a record that came to be at feud
// without joining the set is listed within 250 ms) and when a person joins
// the feud set; every test of an attack still runs on each listed slot in
// every frame.
struct FeudSlots {
    std::vector<int32_t> slots;
    uint64_t registration = 0;
    uint64_t joins = 0;
    int32_t poolSize = -1;  // -1: never listed
};
FeudSlots feudSlots;

const std::vector<int32_t>& ListFeudSlots(const host::HostPool& pool) {
    FeudSlots& f = feudSlots;
    const uint64_t registration = RegistrationRevision();
    const uint64_t joins = PersonSetJoins(PERSONS_FEUDS);
    if (f.poolSize == pool.size && f.registration == registration && f.joins == joins) return f.slots;
    f.slots.clear();
    for (int32_t i = 0; i < pool.size; ++i) {
        if (IsPersonInSet(world, PERSONS_FEUDS, BoundIdentityAt(i))) f.slots.push_back(i);
    }
    f.registration = registration;
    f.joins = joins;
    f.poolSize = pool.size;
    return f.slots;
}

float DistanceSq(const host::HostVec3& a, const host::HostVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Available, a task manager with an empty slot 3, and a street type: a ped
// that takes the attack task. Asked before the task is built, so a ped the
// hand-over would refuse never gets a task that nobody frees.
bool TakesFeudAttack(host::HostAddress ped) {
    return !IsPedUnavailable(ped) && !PedHasPrimaryTask(ped) && IsStreetEligiblePed(ped) &&
           RefOfLivePed(host::HostPedPool(), ped).has_value();
}

void TryFeudAttack(host::HostAddress ped, host::HostAddress player, const PersonRecord& person, uint32_t now) {
    if (!TakesFeudAttack(ped)) return;
    const host::HostAddress task = host::HostNewAttackTask(player, static_cast<int32_t>(kFeudAttackMs));
    if (task == 0 || !GivePedTrackedTask(ped, task, kFeudAttackMs, true)) return;
    AppendLogLine("SOCIAL feud attack identity=" + std::to_string(person.id));
    SpeakLine(person, "FEUD_LINE", 0);
    PlayCjVoiceKind(CJ_FIGHT, person.id + now);
}

}  // namespace

void UpdateFeudAttacks(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    if (!IsHostPoolUsable(pool) || player == 0) return;
    const host::HostVec3 cj = GetEntityPosition(player);
    const uint8_t area = host::HostPedArea(player);
    for (const int32_t i : ListFeudSlots(pool)) {
        // A listed slot whose ped or person has changed since is passed by.
        BoundPed bound;
        if (!BoundPedInSetAt(pool, i, PERSONS_FEUDS, bound)) continue;
        const host::HostAddress ped = bound.ped;
        const uint32_t id = bound.identity;
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != area ||
            !(host::HostPedHealth(ped) > 0.0f) || DistanceSq(GetEntityPosition(ped), cj) > kFeudReachSq) {
            continue;
        }
        auto cooldown = feudAttackCooldowns.find(id);
        if (cooldown != feudAttackCooldowns.end() && !IsTickReached(now, cooldown->second)) continue;
        feudAttackCooldowns[id] = now + kFeudRetryMs;
        TryFeudAttack(ped, player, std::as_const(world.persons)[id - 1], now);
    }
}

void ResetFeudsForNewProcess() {
    feudAttackCooldowns.clear();
    feudSlots = FeudSlots{};
}
