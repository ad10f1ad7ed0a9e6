// Routines of known persons.
#pragma once

#include <cstdint>

void ReleaseRoutineWalkers();
// The person is on the drop-off list, walking away after an activity.
bool IsQueuedForDropOff(uint32_t identityId);
