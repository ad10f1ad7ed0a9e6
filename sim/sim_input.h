// The simulated keyboard: which virtual keys are down, and how often the
// plug-in asked about each.
#pragma once

#include <cstdint>

namespace sim {

void SetKeyDown(int virtualKey, bool down);
void ReleaseAllKeys();
// Questions about the key since the last ClearKeyReads (or the last
// ReleaseAllKeys).
uint32_t KeyReads(int virtualKey);
// All keys' counts together.
uint32_t AllKeyReads();
void ClearKeyReads();

}  // namespace sim
