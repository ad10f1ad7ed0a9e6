/*
 * Keeps peds in the world by turning ambient peds into mission peds, and undoes that when their
 * owner is no longer used. AddPedHold records a hold in pedHolds under the ped's pool index, and
 * the release functions find holds by owner and pass each through GiveBack before erasing it.
 * Whether an owner is still needed is answered by two tables of tests, one for any use and one for
 * the feature that forced the spawn.
 */
#include "world/ped_holds.h"

#include <vector>

std::unordered_map<int32_t, PedHold> pedHolds;

namespace {
constexpr uint8_t kGuardFlagBit = 0x01;

// Gives the ped back what the hold took, when it is still the same ped.
void GiveBack(PedHold& hold) {
    host::HostPool pool = host::HostPedPool();
    host::HostAddress ped = PedRefAddress(pool, hold.ped);
    // The ped is gone or its slot has another one, so there is nothing to restore.
    if (ped == 0) return;
    if (hold.guarded) {
        uint8_t flags = host::HostPedFightFlagByte(ped);
        // Clears bit 0 only if it was clear before the guard: flags 0x05 become 0x04.
        if (!hold.savedFlag) host::HostSetPedFightFlagByte(ped, static_cast<uint8_t>(flags & ~kGuardFlagBit));
        // OR-ed back, so bits the game set meanwhile stay.
        for (int i = 0; i < host::kPedFightDwordCount; ++i) {
            host::HostSetPedFightDword(ped, i,
                                       host::HostPedFightDword(ped, i) | hold.savedDwords[static_cast<size_t>(i)]);
        }
        hold.guarded = false;
        hold.savedFlag = false;
        hold.savedDwords.fill(0);
    }
    // A creator that is no longer mission was changed after the hold began and is left alone.
    if (host::HostPedCreator(ped) == host::kPedCreatorMission) host::HostSetPedCreator(ped, hold.savedCreator);
}
}  // namespace

bool HasValidHoldAt(int32_t poolIndex) {
    auto it = pedHolds.find(poolIndex);
    return it != pedHolds.end() && IsPedRefValid(host::HostPedPool(), it->second.ped);
}

void AddPedHold(const PedRef& ref, uint32_t owner, SpawnFeature spawnFeature) {
    host::HostAddress ped = PedRefAddress(host::HostPedPool(), ref);
    if (ped == 0) return;
    // Taking only ambient peds keeps the default savedCreator true. A stale hold at the same index
    // does not block a new one; it is overwritten below.
    if (HasValidHoldAt(ref.poolIndex) || host::HostPedCreator(ped) != host::kPedCreatorAmbient) return;
    PedHold hold;
    hold.ped = ref;
    hold.owner = owner;
    hold.spawnFeature = spawnFeature;
    pedHolds[ref.poolIndex] = hold;
    host::HostSetPedCreator(ped, host::kPedCreatorMission);
}

void ReleasePedHoldsOf(uint32_t owner) {
    for (auto it = pedHolds.begin(); it != pedHolds.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        GiveBack(it->second);
        it = pedHolds.erase(it);
    }
}

void ReleaseAllPedHolds() {
    while (!pedHolds.empty()) ReleasePedHoldsOf(pedHolds.begin()->second.owner);
}

bool IsIdentityInUse(uint32_t identity) {
    for (IdentityTest inUse : identityInUseTests) {
        if (inUse(identity)) return true;
    }
    return false;
}

bool IsSpawnFeatureRunning(SpawnFeature feature, uint32_t identity) {
    if (identity == 0 || feature >= spawnFeatureRunningTests.size()) return false;
    const IdentityTest running = spawnFeatureRunningTests[feature];
    return running != nullptr && running(identity);
}

void ReleaseHoldsOfEndedSpawns() {
    // Owners are gathered first because releasing erases from the map being walked. An owner
    // listed twice is harmless, as the second release finds nothing.
    static std::vector<uint32_t> ended;
    ended.clear();
    for (const auto& [index, hold] : pedHolds) {
        if (hold.spawnFeature != SPAWN_NATURAL && !IsSpawnFeatureRunning(hold.spawnFeature, hold.owner) &&
            !IsIdentityInUse(hold.owner)) {
            ended.push_back(hold.owner);
        }
    }
    for (uint32_t owner : ended) ReleasePedHoldsOf(owner);
}

void ReleaseIdentityIfIdle(uint32_t identity) {
    if (!IsIdentityInUse(identity)) ReleasePedHoldsOf(identity);
}

// Forgets the holds without touching any ped.
void ResetPedHoldsForNewProcess() { pedHolds.clear(); }
