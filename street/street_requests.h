// Street requests and life offers.
#pragma once

#include <cstdint>

#include "runtime/ped_tasks.h"

void ShiftLifeOfferTimers(uint32_t pausedMs);
#include "runtime/host/game.h"

// Night calls may not start again before this tick; 0 none.
extern uint32_t nightCallCooldownTick;
// Starts a street request of a kind (6 the night call); true when one started.
bool StartStreetRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// The person of the running life offer.
bool IsLifeOfferPerson(uint32_t identityId);
// A life offer exists, in any state.
bool LifeOfferActive();
// The person of an unaccepted night call.
bool IsActiveNightCall(uint32_t identityId);
// Ends the life offer and releases its person.
void CancelLifeOffer();
// A Greet accepts the offered life offer; true when it did.
bool AcceptLifeOffer(host::HostAddress player);
// The ped of the life offer's person while the offer still waits for CJ.
bool OfferedLifeOfferPed(PedRef& out);
// The life offer's companion ped and task; null when none runs.
PedTaskRef* LifeOfferCompanionTask();
// Locks again the house entrances a night stay opened, once the player is
// outdoors.
void RelockEntrances();
// Kind of the running life offer (3 beggar, 4 addict, 5 ride, 6 visit), 0 none.
uint32_t LifeOfferKind();
// What a visit offer is: 0 a plain visit, 1 a night call, 2 a romance home visit.
uint32_t LifeOfferVisitVariant();
// The ped of the life offer's person, in any state.
bool LifeOfferPersonPed(PedRef& out);
// Every frame: outing partners left in CJ's vehicle get out once their stay
// is over.
void UpdateDropOffList(const host::HostPool& pool);
// Session reset of the night calls' cooldowns.
void ResetNightCalls();
