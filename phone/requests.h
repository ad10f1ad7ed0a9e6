// Requests and birthdays: the one favour a contact may ask by phone (a ride,
// a talk with someone, a loan), its answer, deadline and repayment, the
// pickup marker of an accepted ride, birthday mails and the gift given in
// person.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "world/world.h"

// Game minutes an asked request waits for an answer, and an accepted ride or
// talk waits to be done.
constexpr uint64_t kRequestAnswerMinutes = 180;
constexpr uint64_t kRequestDoMinutes = 720;
// A loan comes back 480..1199 game minutes after it was given.
constexpr uint64_t kLoanBaseMinutes = 480;
constexpr uint32_t kLoanSpreadMinutes = 720;
// The first request may come this long after the first update; each later
// attempt waits the second (ms).
constexpr uint32_t kFirstRequestDelayMs = 180000;
constexpr uint32_t kRequestAttemptMs = 240000;
// What the birthday gift costs.
constexpr int32_t kBirthdayGiftCost = 50;

// Mail key of a request kind.
const char* RequestMailKey(uint32_t kind);
// Once a second: mood fade, repayment, expiry, a birthday mail, a new request,
// the pickup marker, then the district mood.
void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player);
void ResetRequestsForNewProcess();
// Another World is bound: its moods fade from its own next day on.
void ResetRequestsAfterLoad();
// Opens a request from the person, kind and amount from the seed; true when
// it was opened and its mail stored.
bool CreateRequest(World& world, uint32_t identityId, uint32_t seed);
// The person's request is asked and waits for CJ's answer.
bool IsRequestPendingFrom(const World& world, uint32_t identityId);
// Accepts the pending request: a status key, "" when nothing is pending.
// A loan is taken from `money`.
std::string AcceptPendingRequest(World& world, int64_t& money);
// CJ accepts the selected contact's pending request.
void OnAcceptRequest(host::HostAddress player);
// Completes the open request of that kind by that person; true when one was
// completed.
bool CompleteRequest(World& world, uint32_t kind, uint32_t identityId);
// The pickup marker of an accepted ride or talk and the boarding of the ride.
void UpdateRideRequestPickup(const host::HostPool& pool, host::HostAddress player);
// Keeps the single pickup blip at a position for an identity.
void PlacePickupBlip(const host::HostVec3& position, uint32_t identityId);
// Removes the pickup blip, if any.
void RemovePickupBlip();
// A birthday gift can be given to the person now.
bool CanGiveBirthdayGift(const World& world, uint32_t identityId);
// CJ gives the selected contact the birthday gift.
void GiveBirthdayGift(host::HostAddress player);
