#include "street/community_life.h"

bool RescueRunning() {
    // Will report a rescue in progress.
    return false;
}

bool PairTalkRunning() {
    // Will report a pair talk in progress.
    return false;
}

void UpdateCommunityLife(const host::HostPool&, host::HostAddress) {
    // Will play out witness reactions, pair talks and rescues.
}
