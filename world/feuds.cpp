#include "world/feuds.h"

void UpdateFeudAttacks(const host::HostPool&, host::HostAddress) {
    // Will let a feuding person attack the player.
}

void UpdateSocialStreetLife(const host::HostPool&, host::HostAddress) {
    // Will show grudges and life states in the street.
}

void ResetSocialStreetLife() {
    // Will zero the three ticks and two start indexes and empty the cached contact list.
}
