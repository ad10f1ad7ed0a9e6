#include "world/routines.h"

#include "phone/activities.h"

bool IsQueuedForDropOff(uint32_t identityId) {
    for (const DropOffEntry& entry : dropOffList) {
        if (entry.identity == identityId) return true;
    }
    return false;
}

void UpdateKnownPersons(const host::HostPool&, host::HostAddress) {
    // Will move journal persons along their daily routine.
}

void ReleaseRoutineWalkers() {
    // Will release the persons walking their routine with a plug-in task.
}

void ReleaseRoutineWalker(uint32_t) {
    // Will take the routine walk task back from the person's ped and forget the walker.
}

void ResetRoutinesAfterLoad() {
    // Will empty the avoid cooldowns and zero the routine pass tick and the plan-mail tick and rotation.
}
