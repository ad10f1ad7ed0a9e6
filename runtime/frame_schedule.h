// The second half of the frame: clock, features, autosave and controls.
#pragma once

#include "runtime/host/game.h"

#include <cstdint>

// Runs after the tick's gates passed.
void UpdateFrameSchedule(uint32_t now, const host::HostPool& pool, host::HostAddress player);
// Back to the state of a fresh session.
void ResetFrameSchedule();
