#include "street/traffic.h"

void UpdateTrafficReactions(const host::HostPool&, host::HostAddress) {
    // Will make pedestrians ahead of the player's car jump aside and comment.
}
