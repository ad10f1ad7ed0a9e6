// Routines of known persons.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

void ReleaseRoutineWalkers();
// Ends the person's routine walk before another feature tasks its ped.
void ReleaseRoutineWalker(uint32_t identityId);
// Known persons are found at home, work or their evening spot.
void UpdateKnownPersons(const host::HostPool& pool, host::HostAddress player);
// The person is on the drop-off list, walking away after an activity.
bool IsQueuedForDropOff(uint32_t identityId);
// After a world switch: the avoid cooldowns, the routine pass and plan-mail ticks and rotation.
void ResetRoutinesAfterLoad();
// A running feature holds the person: the activity partner, the life offer's,
// the battery event's or the side request's person, the focus target, the
// friend walking up to CJ, or a scene event's person.
bool IsBusyInRunningFeature(uint32_t identityId);
// The person is being walked to its routine spot.
bool IsRoutineWalker(uint32_t identityId);
void ResetRoutinesForNewProcess();
