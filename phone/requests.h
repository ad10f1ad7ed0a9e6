// Requests and birthdays.
#pragma once

#include "runtime/host/game.h"

void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player);
