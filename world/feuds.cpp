#include "world/feuds.h"

void UpdateFeudAttacks(const host::HostPool&, host::HostAddress) {
    // Will let a feuding person attack the player.
}

void UpdateSocialStreetLife(const host::HostPool&, host::HostAddress) {
    // Will show grudges and life states in the street.
}
