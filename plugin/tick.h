// The frame tick: the gates that end a frame early, the suspension of social
// play around story missions, the start of free roam and the per-frame steps
// before the feature schedule.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_types.h"

struct TickState {
    uint32_t lastFrameTick = 0;  // last frame that ran past the gates; 0 none
    uint32_t lastGameMs = 0;     // the game's own millisecond clock last frame
    uint8_t storySuspended = 0;
    uint8_t freeRoamStarted = 0;
    float lastPlayerHealth = -1.0f;  // -1 unknown
    uint32_t nextRegistrationTick = 0;
    uint32_t nextNaturalRestoreTick = 0;
    uint32_t restoreRotation = 0;
};
extern TickState tickState;

// Every registration pass is this far apart (ms).
constexpr uint32_t kRegistrationIntervalMs = 250;
// An unprovoked attacker stays an active offender this long (ms).
constexpr uint32_t kOffenderMarkMs = 120000;
// Health lost beyond this counts as damage done to the player.
constexpr float kDamageThreshold = 0.5f;
// Ped type that the damage watch marks as offenders.
constexpr int32_t kOffenderPedType = kCriminalType;

// Natural restore: every 15 s a known person 35..85 m away in the plane and
// less than 12 m in height is asked back.
constexpr uint32_t kNaturalRestoreIntervalMs = 15000;
constexpr float kNaturalRestoreMinDistanceSq = 1225.0f;
constexpr float kNaturalRestoreMaxDistanceSq = 7225.0f;
constexpr float kNaturalRestoreMaxHeight = 12.0f;

void UpdateFrame();
// The identity the natural restore asks back this pass, 0 none; taken in
// rotation from the sorted identities of the 3 x 3 cells around the player.
uint32_t PickNaturalRestoreCandidate(uint32_t now, const host::HostVec3& playerPosition, uint8_t playerArea);
// Shifts the running street interactions' timers by the time the frame was
// skipped, so their limits count only frames the game ran in front.
void CompensatePausedTime(uint32_t now);

// The parts of the tick's state a session reset clears.
void ResetTickForSession();
void ResetTickAfterLoad();
// Everything back to load time (a fresh process image of the simulated game).
void ResetTickForNewProcess();
