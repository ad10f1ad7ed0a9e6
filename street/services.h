// Services and favors of contacts.
#pragma once
#include <cstdint>
#include "runtime/host/game.h"

#include <cstdint>

// A service visit is running.
bool ServiceVisitRunning();
// Ends a running service visit and releases its provider.
void CancelServiceVisit();
// The provider of the running service visit, 0 none.
uint32_t ServiceProviderIdentity();
// Asks the contact for a favour by phone.
void AskFavor(host::HostAddress player, uint32_t identityId);
