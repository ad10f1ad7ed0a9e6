// Requests and birthdays.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "world/world.h"

// Once a second: contacts' requests and birthdays, then the district mood.
void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player);
void ResetRequestsForNewProcess();
// Completes the open request of that kind by that person; true when one was
// completed.
bool CompleteRequest(World& world, uint32_t kind, uint32_t identityId);
// A birthday gift can be given to the person now.
bool CanGiveBirthdayGift(const World& world, uint32_t identityId);
// The person's request is asked and waits for CJ's answer.
bool IsRequestPendingFrom(const World& world, uint32_t identityId);
// The mail key of a request kind: a ride, a talk, else a loan.
const char* RequestMailKey(uint32_t kind);
// CJ gives the selected contact the birthday gift.
void GiveBirthdayGift(host::HostAddress player);
// CJ accepts the selected contact's pending request.
void OnAcceptRequest(host::HostAddress player);
