// Strangers asking CJ the way or for the bus fare: the side request.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// The kinds of side request (the help kinds they credit).
constexpr uint32_t kSideRequestDirections = 1;
constexpr uint32_t kSideRequestBusFare = 2;

struct SideRequest {
    uint32_t asker = 0;     // identity; 0 = no side request
    uint32_t answered = 0;  // directions: 1 once the person asked the concrete question
    PedRef ped;
    host::HostAddress task = 0;  // the wait task given to the asker
    uint32_t startTick = 0;      // GetTickCount ms at the offer, moved on by paused time
    uint32_t kind = kSideRequestDirections;
    uint8_t inSanFierro = 0;   // the player stood in San Fierro at the offer
    uint32_t attendTimer = 0;  // first failure of keeping the asker with the player
};
extern SideRequest sideRequest;

// A request lasts this long (ms); the fare is 20 dollars.
constexpr uint32_t kSideRequestMs = 150000;
constexpr int32_t kBusFare = 20;
// An asker stands 3 to 25 m away at the offer (squared metres) and the
// request ends beyond 100 m.
constexpr float kSideRequestMinSq = 9.0f;
constexpr float kSideRequestMaxSq = 625.0f;
constexpr float kSideRequestKeepSq = 10000.0f;

void ShiftSideRequestTimers(uint32_t pausedMs);
// A running side request goes on only while its asker stays near, eligible,
// calm and attending the player; otherwise it is cancelled.
void ContinueSideRequest(const host::HostPool& pool, host::HostAddress player, uint32_t now);
// The asker of the running side request.
bool IsSideRequestAsker(uint32_t identityId);
// A Greet completes the side request; true when it did.
bool CompleteSideRequest(host::HostAddress player);
// Ends the side request and releases its asker.
void CancelSideRequest();
// The asker's ped of the running side request.
bool SideRequestAskerPed(PedRef& out);
// Offers a side request of a kind (1 directions, 2 bus fare); true when it started.
bool OfferSideRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// A side request runs.
bool SideRequestActive();
// The running side request is a bus fare request.
bool SideRequestIsFare();
// The asker of the running directions request has been asked what is wrong.
bool SideRequestQuestionAsked();
