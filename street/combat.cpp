#include "street/combat.h"

void UpdateCombatAI(const host::HostPool&, host::HostAddress, bool, bool) {
    // Will tune target choice and ranges of armed gang members around the player.
}
