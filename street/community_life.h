// Community life, witnesses and rescue.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

// A rescue of an injured person is running.
bool RescueRunning();
// Two connected persons are talking.
bool PairTalkRunning();
void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player);
// A street action on the person of a running rescue; true when the rescue
// took it.
bool HandleRescueAction(const host::HostPool& pool, host::HostAddress player, uint32_t identityId, uint32_t action);
