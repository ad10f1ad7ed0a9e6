#include "runtime/ped_tasks.h"

void StopExpiredPedTasks(const host::HostPool&, bool) {
    // Will take back each tracked task whose time ran out while its slot still holds it.
}
