#include "world/routines.h"

void ReleaseRoutineWalkers() {
    // Will release the persons walking their routine with a plug-in task.
}
