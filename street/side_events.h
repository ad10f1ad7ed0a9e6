// The side-event scheduler: when the next side event may start and which is
// tried, the questions every feature asks before it takes a person, and the
// resets that end every street event at once.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

struct SideEventClock {
    uint64_t freeRoamMs = 0;  // free-roam play, at most 250 ms a frame
    uint64_t threshold = 45000;
    uint32_t failures = 0;      // attempts since the last start that found nothing
    uint32_t startedCount = 0;  // mod 7 it is the rotation index (a HelpKind)
};
extern SideEventClock sideEventClock;

// The next event comes 55 to 110 s of free roam after a start, 8 s after a
// failed attempt.
constexpr uint64_t kNextEventBaseMs = 55000;
constexpr uint32_t kNextEventSpreadMs = 55001;
constexpr uint64_t kRetryAfterFailureMs = 8000;
constexpr uint32_t kRotationLength = 7;

// Help kinds of the rotation; 1..4 also name the ambushes' kinds elsewhere.
enum HelpKind : uint32_t {
    HELP_BATTERY = 0,
    HELP_DIRECTIONS = 1,
    HELP_BUS_FARE = 2,
    HELP_BEGGAR = 3,
    HELP_ADDICT = 4,
    HELP_RIDE = 5,
    HELP_VISIT = 6,
};

// Starts the side-event clock afresh with the first event's threshold.
void ResetSideEventClock(uint64_t thresholdMs);
// After any start: no failures, the threshold 55..110 s ahead, one more start.
void ScheduleNextSideEvent(uint32_t seed);
// Tries to start one side event now; true when one started.
bool TryStartSideEvent(const host::HostPool& pool, host::HostAddress player);
// The battery event, the side request, the life offer or an ambush runs.
bool AnyHelpInteractionActive();
// A service visit, a rescue or a pair talk runs.
bool AnySceneEventActive();
// The person takes part in a scene event; false for identity 0.
bool IsInSceneEvent(uint32_t identityId);
// Ends every street-life event, scenes first.
void ResetAllEvents();
// Ends the scene events of community life and releases their persons.
void ResetSceneEvents();
