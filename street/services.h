// Services and favors of contacts.
#pragma once

#include <cstdint>

// A service visit is running.
bool ServiceVisitRunning();
// Ends a running service visit and releases its provider.
void CancelServiceVisit();
// The provider of the running service visit, 0 none.
uint32_t ServiceProviderIdentity();
