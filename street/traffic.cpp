#include "street/traffic.h"

void UpdateTrafficReactions(const host::HostPool&, host::HostAddress) {
    // Will make pedestrians ahead of the player's car jump aside and comment.
}

void ResetTrafficReactions() {
    // Will zero the two reaction timers and empty the per-person cooldowns.
}
