// Community life, witnesses and rescue.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include <vector>

// A rescue of an injured person is running.
bool RescueRunning();
// Two connected persons are talking.
bool PairTalkRunning();
void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player);
// A street action on the person of a running rescue; true when the rescue
// took it.
bool HandleRescueAction(const host::HostPool& pool, host::HostAddress player, uint32_t identityId, uint32_t action);
// Ends a running rescue and releases its persons.
void CancelRescue();
// The identity is the rescue victim, the walk-encounter person or a
// pair-talk person.
bool IsCommunitySceneIdentity(uint32_t identityId);
// Ends the pair talk and the walk encounter, appending the identities they
// held to `out`.
void TakeCommunitySceneIdentities(std::vector<uint32_t>& out);
// Clears the rescue-prompt cooldowns and the community timers.
void ClearCommunitySceneTimers();
