// The meal scene of a joint activity, and the timed secondary tasks (eating
// and the short gestures) that it shares with the street.
#pragma once

#include "runtime/host/game.h"

// Over the secondary-task list in order: an entry whose ped is gone or no
// longer holds its task in secondary slot 4 is dropped; the others have their
// animation let go, and those whose expiry has passed (all of them with
// force) are ended, slot 4 cleared. Each frame without force; with force when
// the game pauses, a story mission begins or the session is reset.
void StopEatTasks(const host::HostPool& pool, bool force);
