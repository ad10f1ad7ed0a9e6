// Strangers asking for a fare or the way.
#pragma once

#include <cstdint>

void ShiftSideRequestTimers(uint32_t pausedMs);
// The asker of the running side request.
bool IsSideRequestAsker(uint32_t identityId);
