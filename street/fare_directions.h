// Strangers asking for a fare or the way.
#pragma once

#include <cstdint>

void ShiftSideRequestTimers(uint32_t pausedMs);
#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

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
