#include "street/gang_attacks.h"

void RestoreAllPedBehaviourFlags(const host::HostPool&) {
    // Will restore the recorded behaviour flags of every ped a gang attack changed.
}

void ResetGangAttack(bool) {
    // Will end a running gang attack and release its attackers.
}

void ResetGangTable() {
    // Will forget the gangs' attitudes met this session.
}

void ClearGangAttackSlots() {
    // Will empty the list of gang attack slots.
}
