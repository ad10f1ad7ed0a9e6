// Traffic reactions: a known pedestrian in the path of CJ's car jumps aside
// and may comment on his driving.
#pragma once

#include <cstdint>
#include <map>

#include "runtime/host/game.h"

// What the reactions keep between passes (nothing of it is saved).
struct TrafficReactionState {
    std::map<uint32_t, uint32_t> cooldowns;  // identity -> GetTickCount of its last reaction
    uint32_t lastReactionTick = 0;
    uint8_t hasReacted = 0;
    uint32_t nextPassTick = 0;
    uint32_t nextLineTick = 0;
};
extern TrafficReactionState trafficReactions;

constexpr uint32_t kTrafficPassMs = 250;
constexpr uint32_t kTrafficAnyReactionGapMs = 3000;
constexpr uint32_t kTrafficPersonCooldownMs = 90000;
constexpr uint32_t kTrafficLineGapMs = 20000;
constexpr uint32_t kTrafficLineCooldownMs = 4500;
constexpr size_t kMaxTrafficCooldowns = 128;
constexpr size_t kMaxTrafficSightTests = 4;
constexpr uint32_t kTrafficDodgeMs = 3500;  // the jump aside the game runs
// A car moves game units per frame step; 50 steps make a second.
constexpr float kVehicleSpeedPerSecond = 50.0f;
// The car must do at least 6 m/s; the person stands within 15 m and 2 m of
// height, is passed within 0.85 s and closer than 2.3 m to the path.
constexpr float kTrafficMinSpeedSq = 36.0f;
constexpr float kTrafficReachSq = 225.0f;
constexpr float kTrafficHeightReach = 2.0f;
constexpr float kTrafficMaxPassSeconds = 0.85f;
constexpr float kTrafficLateralSq = 5.29f;

void UpdateTrafficReactions(const host::HostPool& pool, host::HostAddress player);
// Session reset: the reaction timers and the per-person cooldowns.
void ResetTrafficReactions();
