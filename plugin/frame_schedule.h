// The second half of the frame: the game-minute clock, the typed honor code,
// voice and native conversations, free roam, the feature schedule, side
// events, the autosave, the world log and, last, the controls.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/host/game.h"

struct FrameScheduleState {
    int32_t lastMinuteOfDay = -1;  // 0..1439, -1 unknown
    uint32_t nextNightRequestTick = 0;
    uint32_t nextWorldLogTick = 0;
    uint32_t nextWorldFlushTick = 0;
    std::array<uint8_t, 26> letterLatches{};
    uint8_t phoneLatch = 0;
    uint8_t contactsLatch = 0;
    uint8_t meetingsLatch = 0;
    uint8_t saveLatch = 0;
    uint8_t greetLatch = 0;
    uint8_t provokeLatch = 0;
    uint8_t defuseLatch = 0;
    uint8_t robLatch = 0;
    uint8_t reunionKeyDown = 0;  // the raw F9 key last frame
    bool freeRoam = false;       // this frame's decision
};
extern FrameScheduleState frameSchedule;

// The clock counts a minute step only up to this size; larger jumps are the
// game skipping time.
constexpr int32_t kMaxCountedMinuteStep = 10;
constexpr uint32_t kAutosaveIntervalMs = 15000;
constexpr uint32_t kWorldLogIntervalMs = 30000;
constexpr uint32_t kNightRequestRetryMs = 1000;
// Side events wait this long after a street line's cooldown.
constexpr uint32_t kSideEventAfterLineMs = 5000;
// The free-roam clock takes at most this much of one frame.
constexpr uint32_t kMaxFreeRoamStepMs = 250;
// A car counts as standing below this squared speed (focus from a car).
constexpr float kStandingSpeedSq = 0.0009f;
constexpr int kReunionKey = 0x78;  // F9
constexpr uint32_t kNightCallKind = 6;

// Runs after the tick's gates passed.
void UpdateFrameSchedule(uint32_t now, const host::HostPool& pool, host::HostAddress player);
// Session reset: the clock step resynchronises, night requests may come at once.
void ResetFrameSchedule();
// Everything back to load time.
void ResetFrameScheduleForNewProcess();
