#include "phone/meal_scene.h"

void StopEatTasks(const host::HostPool&, bool) {
    // Will take back eating tasks that ran out (or all of them).
}
