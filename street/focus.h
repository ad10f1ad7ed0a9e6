// Focus selection: the person the player holds the focus control on.
#pragma once

#include "runtime/host/game.h"

#include <cstdint>

#include "runtime/ped_refs.h"

// The person the focus rests on.
struct FocusTarget {
    uint32_t identity = 0;
    PedRef ped;
};
extern FocusTarget focusTarget;
extern uint8_t focusActive;
// One deadline shared by every street line; 0 none.
extern uint32_t interactionCooldownTick;

// Drops the focus (no focused identity, focus inactive).
void ClearFocus();
// Picks the person the player focuses on.
void SelectFocusTarget(const host::HostPool& pool, host::HostAddress player);
// Keeps the radar marker of the running help event on its person.
void UpdateHelpEventMarker();
// Forgets street contacts whose peds left the pool.
void MarkStaleStreetContacts(const host::HostPool& pool, host::HostAddress player);
