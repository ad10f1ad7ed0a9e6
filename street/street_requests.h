// Street requests (life offers): a beggar, an addict, a ride seeker or a night
// caller comes up to CJ with a request; a partner may ask him home. One
// request at a time, in one record; running it to its end is
// street/running_requests.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_tasks.h"
#include "runtime/tick_cooldowns.h"
#include "runtime/world_queries.h"
#include "street/side_events.h"

// The request's states: offered; accepted (ride boarding or under way, visit
// walking home); visit inside with the screen fading; visit done or ride
// dropping off; night stay behind a black screen; the morning after.
enum LifeOfferStateCode : uint32_t {
    OFFER_OFFERED = 0,
    OFFER_ACCEPTED = 1,
    OFFER_INSIDE = 2,
    OFFER_DONE = 3,
    OFFER_NIGHT = 4,
    OFFER_MORNING = 5
};
// A ride's stages once accepted.
enum RideStage : uint32_t { RIDE_NONE = 0, RIDE_BOARDING = 1, RIDE_DRIVING = 2, RIDE_ARRIVED = 3, RIDE_FAILED = 4 };

struct LifeOfferState {
    uint32_t identity = 0;  // the asking person; 0 = none
    uint32_t state = OFFER_OFFERED;
    uint32_t kind = HELP_BEGGAR;  // 3 beggar, 4 addict, 5 ride, 6 visit (a night call or home visit by its flags)
    PedTaskRef companion;         // the person's ped and the task last given to it
    VehicleRef vehicle;           // the ride's car
    EntranceRef entrance;         // the house door of a visit or night call
    EntranceRef innerEntrance;
    int32_t marker = -1;           // radar blip of the destination; -1 none
    host::HostVec3 destination{};  // ride destination or house door
    uint32_t startTick = 0;        // GetTickCount ms at the offer, moved on by paused time
    uint32_t stateTick = 0;        // tick of the last fade step, moved on the same way
    uint32_t fare = 0;             // ride fare, dollars
    uint8_t entranceOpened = 0;    // this request set the door's access bit
    uint8_t innerOpened = 0;       // and the inner door's
    uint8_t faded = 0;             // the screen was faded out by this request
    uint8_t homeVisit = 0;         // a partner's home visit
    uint8_t night = 0;             // a night call
    uint8_t nightPaid = 0;
    uint32_t rideStage = RIDE_NONE;
    uint32_t rideMs = 0;   // time spent in the current ride stage
    uint8_t rideDone = 0;  // the ride has been paid
};
extern LifeOfferState lifeOffer;

// Limits of a request (GetTickCount ms, metres, dollars).
constexpr uint32_t kOfferWaitMs = 150000;    // the person's wait task, and how long an offer lasts
constexpr uint32_t kRequestMaxMs = 600000;   // every request ends this long after its offer
constexpr float kOfferRadiusSq = 625.0f;     // 25 m
constexpr float kOfferMinDistanceSq = 9.0f;  // 3 m (not for the night call)
constexpr int32_t kBeggarGift = 10;
constexpr int32_t kAddictGift = 20;
constexpr int32_t kVisitPrice = 80;  // visit and night call
// The ride's destination: a known person's spot 200 to 1200 m away (squared,
// exclusive, on the ground plane) and less than 35 m higher or lower.
constexpr float kRideMinDistanceSq = 40000.0f;
constexpr float kRideMaxDistanceSq = 1440000.0f;
constexpr float kRideMaxHeight = 35.0f;
// Night calls: only before 05:00 and after 20:59; the same woman is silent
// 600 s after her call and every woman 480 s.
constexpr uint32_t kNightCallPersonCooldownMs = 600000;
constexpr uint32_t kNightCallGlobalCooldownMs = 480000;
constexpr size_t kMaxNightCallCooldowns = 256;
constexpr float kNightCallHouseRadiusSq = 1000000.0f;  // 1000 m
// Entrance flags: the access bit a visit opens.
constexpr uint16_t kEntranceAccessBit = 0x4000;

// Night calls may not start again before this tick; 0 none.
extern uint32_t nightCallCooldownTick;
// Per person (the key): the tick before which she makes no night call again,
// oldest first (the first to go when the list is full).
extern TickCooldownList nightCallCooldowns;
// Inner house doors whose access bit is cleared once CJ is outdoors.
extern std::vector<EntranceRef> entrancesToRelock;

void ShiftLifeOfferTimers(uint32_t pausedMs);
// Starts a street request of a kind (3..6; 6 the night call) with the nearest
// fitting person, or only with `only` when it is not 0; true when one started.
bool StartStreetRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind, uint32_t only = 0);
// A random house door within 1000 m of the point for a night call: its
// reference and its centre.
bool PickNightCallInterior(const host::HostVec3& point, EntranceRef& entrance, host::HostVec3& door);
// Replaces the request's destination blip (display 2 for a home visit, 3
// otherwise).
void PlaceHomeVisitBlip(const host::HostVec3& position, int32_t sprite);
// The person of the running life offer.
bool IsLifeOfferPerson(uint32_t identityId);
// A life offer exists, in any state.
bool LifeOfferActive();
// The person of an unaccepted night call.
bool IsActiveNightCall(uint32_t identityId);
// Ends the life offer and puts back what it changed.
void CancelLifeOffer();
// A Greet to the focused person takes the offer; true when the greeting was
// the offer's (whatever came of it).
bool AcceptLifeOffer(host::HostAddress player);
// The ped of the life offer's person while the offer still waits for CJ.
bool OfferedLifeOfferPed(PedRef& out);
// The life offer's companion ped and task; null when none runs.
PedTaskRef* LifeOfferCompanionTask();
// Locks again the inner house doors a visit opened (CJ is outdoors).
void RelockEntrances();
// Opens a romance home visit offer of the partner: her ped already attends
// CJ with `task`, the house entrance and its centre are the destination;
// true when the offer was opened, false when a life offer already runs.
bool StartRomanceHomeVisit(uint32_t identityId, const PedRef& ped, const EntranceRef& entrance,
                           const host::HostVec3& door, host::HostAddress task);
// Kind of the running life offer (3 beggar, 4 addict, 5 ride, 6 visit), 0 none.
uint32_t LifeOfferKind();
// What a visit offer is: 0 a plain visit, 1 a night call, 2 a romance home visit.
uint32_t LifeOfferVisitVariant();
// The ped of the life offer's person, in any state.
bool LifeOfferPersonPed(PedRef& out);
// Outing companions left in CJ's car get out once it stands (a leave task
// every 15 s); an entry goes, and the person's holds with it, when its ped is
// gone or out of the car or its time is up. Every frame.
void UpdateDropOffList(const host::HostPool& pool);
constexpr uint32_t kDropOffTaskMs = 15000;
// Session reset of the night calls' cooldowns.
void ResetNightCalls();
