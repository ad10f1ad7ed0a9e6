#include "street/focus.h"

FocusTarget focusTarget;
uint8_t focusActive = 0;
uint32_t interactionCooldownTick = 0;

void ClearFocus() {
    focusTarget = FocusTarget{};
    focusActive = 0;
}

void SelectFocusTarget(const host::HostPool&, host::HostAddress) {
    // Will pick the nearest eligible, visible person in range of the player.
}

void UpdateHelpEventMarker() {
    // Will keep the help marker on the person of the running help event, or remove it.
}

void MarkStaleStreetContacts(const host::HostPool&, host::HostAddress) {
    // Will mark street contacts whose peds are gone as stale.
}
