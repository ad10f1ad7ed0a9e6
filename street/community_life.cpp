#include "street/community_life.h"

#include "runtime/settings.h"
#include "street/street_actions.h"

bool RescueRunning() {
    // Will report a rescue in progress.
    return false;
}

bool PairTalkRunning() {
    // Will report a pair talk in progress.
    return false;
}

void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player) {
    if (!freeRoamSettings.communityLife) return;
    ReleaseEndedStreetHolds(pool, player);
    // Will then play out service visits, rescues, witness reactions and pair talks.
}

bool HandleRescueAction(const host::HostPool&, host::HostAddress, uint32_t, uint32_t) {
    // Will let CJ give first aid, drive the victim or call an ambulance.
    return false;
}

void CancelRescue() {
    // Will end the rescue, release the victim and any driver.
}

bool IsCommunitySceneIdentity(uint32_t) {
    // Will look through the rescue, walk encounter and pair talk.
    return false;
}

void TakeCommunitySceneIdentities(std::vector<uint32_t>&) {
    // Will end the pair talk and walk encounter and hand back their persons.
}

void ClearCommunitySceneTimers() {
    // Will clear the rescue-prompt cooldowns and the scan, pair-talk and walk timers.
}
