// Robbery and the deferred reactions it leaves behind.
#pragma once

#include "runtime/host/game.h"

#include <cstdint>
#include <unordered_set>

// Identities whose stopping as an active offender has already earned honor.
extern std::unordered_set<uint32_t> paidOffenders;

void ClearDeferredReactions();
// Robs the focused person.
void TryRobFocusedPerson(const host::HostPool& pool, host::HostAddress player);
void RunDeferredReactions(const host::HostPool& pool, host::HostAddress player);
