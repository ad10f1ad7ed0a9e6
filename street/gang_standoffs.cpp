#include "street/gang_standoffs.h"

bool HandleGangMemberAction(const host::HostPool&, host::HostAddress, const PedRef&, bool) {
    // Will run the standoff's greeting, provocation or calming with a gang member.
    return false;
}

void UpdateGangStandoff(const host::HostPool&, host::HostAddress) {
    // Will move a running standoff towards a truce or a fight.
}

void ResetStandoffTimers() {
    // Will clear the three standoff timers.
}
