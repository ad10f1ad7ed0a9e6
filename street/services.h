// Services and favors of contacts.
#pragma once
#include <cstdint>
#include "runtime/host/game.h"

// A service visit is running.
bool ServiceVisitRunning();
// Asks the contact for a favour by phone.
void AskFavor(host::HostAddress player, uint32_t identityId);
