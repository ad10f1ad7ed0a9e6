// Community life, witnesses and rescue.
#pragma once

#include "runtime/host/game.h"

// A rescue of an injured person is running.
bool RescueRunning();
// Two connected persons are talking.
bool PairTalkRunning();
void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player);
