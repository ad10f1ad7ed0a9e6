#include "phone/meal_scene.h"

#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/game_state.h"

void StopEatTasks(const host::HostPool& pool, bool force) {
    const uint32_t now = host::OsTickCount();
    size_t kept = 0;
    for (size_t i = 0; i < eatTasks.size(); ++i) {
        const EatTask entry = eatTasks[i];
        const host::HostAddress ped = PedRefAddress(pool, entry.ped);
        const host::HostAddress manager = ped == 0 ? 0 : host::HostPedTaskManager(ped);
        // The ped is gone or the game has put something else in the slot:
        // the task is no longer ours to end.
        if (manager == 0 || host::HostSecondaryTask(manager, kPlugInSecondarySlot) != entry.task) continue;
        host::HostReleaseTaskAnimation(entry.task);
        if (!force && entry.expiryTick != 0 && !IsTickReached(now, entry.expiryTick)) {
            eatTasks[kept++] = entry;
            continue;
        }
        host::HostSetSecondaryTask(manager, 0, kPlugInSecondarySlot);
    }
    eatTasks.resize(kept);
}
