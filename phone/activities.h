// Joint activities with a contact.
#pragma once

// Ends a running activity; `playerDied` tells the partner's reaction.
void ReleaseActivity(bool playerDied);
// True while an activity other than pool runs (pool survives a story mission).
bool NonPoolActivityRunning();
