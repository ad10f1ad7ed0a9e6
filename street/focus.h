// Focus selection: the person the player holds the focus control on.
#pragma once

#include "runtime/host/game.h"

// Drops the focus (no focused identity, focus inactive).
void ClearFocus();
// Forgets street contacts whose peds left the pool.
void MarkStaleStreetContacts(const host::HostPool& pool, host::HostAddress player);
