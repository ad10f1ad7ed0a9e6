// The simulated keyboard: which virtual keys are down.
#pragma once

namespace sim {

void SetKeyDown(int virtualKey, bool down);
void ReleaseAllKeys();

}  // namespace sim
