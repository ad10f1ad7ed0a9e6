// The ties from the World up to the features, filled in by the conductor: the
// World's holds and presence sync ask and tell the features through these
// lists and never name a feature themselves (world/ includes only runtime/
// and world/). The lists are constant tables, so they hold from the first
// instruction, whether the plug-in was started or a test drives one part.
#include <array>
#include <cstdint>
#include <span>

#include "world/ped_holds.h"
#include "world/presence_sync.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "society/routines.h"
#include "street/ambient_lines.h"
#include "street/battery_event.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/honor.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_requests.h"

namespace {
bool IsActivityPartner(uint32_t identity) { return ActivityPartnerIdentity() == identity; }
bool HasMeeting(uint32_t identity) { return HasActiveAppointment(world, identity); }
bool IsServiceProvider(uint32_t identity) { return ServiceProviderIdentity() == identity; }
// The person of the accepted ride or talk request.
bool IsRidePerson(uint32_t identity) {
    const ActiveRequest& request = world.activeRequest;
    return request.state == REQUEST_ACCEPTED &&
           (request.requester == identity || (request.kind == REQUEST_TALK && request.partner == identity));
}

constexpr IdentityTest kIdentityInUseTests[] = {
    &IsInSceneEvent,    &IsActivityPartner,    &HasMeeting,         &IsQueuedForDropOff, &IsRecognitionApproachPerson,
    &IsLifeOfferPerson, &IsBatteryEventPerson, &IsSideRequestAsker,
};

constexpr PersonHurtObserver kPersonHurtObservers[] = {&JudgePersonHurt};
}  // namespace

extern const std::span<const IdentityTest> identityInUseTests = kIdentityInUseTests;

extern const std::array<IdentityTest, kSpawnFeatureCount> spawnFeatureRunningTests = {
    nullptr,                    // SPAWN_NATURAL
    &HasMeeting,                // SPAWN_FOR_MEETING
    &IsActivityPartner,         // SPAWN_FOR_ACTIVITY
    &IsServiceProvider,         // SPAWN_FOR_SERVICE
    &IsCommunitySceneIdentity,  // SPAWN_FOR_SCENE
    &IsRidePerson,              // SPAWN_FOR_RIDE
};

extern const std::span<const PersonHurtObserver> personHurtObservers = kPersonHurtObservers;
