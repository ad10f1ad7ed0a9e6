// Robbery and the deferred reactions it leaves behind.
#pragma once

#include "runtime/host/game.h"

void ClearDeferredReactions();
void RunDeferredReactions(const host::HostPool& pool, host::HostAddress player);
