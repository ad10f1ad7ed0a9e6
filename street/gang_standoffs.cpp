#include "street/gang_standoffs.h"

bool HandleGangMemberAction(const host::HostPool&, host::HostAddress, const PedRef&, bool) {
    // Will run the standoff's greeting, provocation or calming with a gang member.
    return false;
}

void UpdateGangStandoff(const host::HostPool&, host::HostAddress) {
    // Will move a running standoff towards a truce or a fight.
}

void ClearGangStandoff() {
    // Will clear the standoff's member list, gang type and deadline.
}

bool CanTalkDownGang(const host::HostPool&, const PedRef&) {
    // Will tell whether a standoff with the ped's gang can be calmed now.
    return false;
}

bool GangStandoffActive() {
    // Will report a running gang standoff.
    return false;
}

void ResetStandoffTimers() {
    // Will clear the three standoff timers.
}
