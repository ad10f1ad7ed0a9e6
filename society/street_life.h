// Social street life: journal persons' life states moving on, connected
// persons seeing each other, and grudges shown to CJ in the street.
#pragma once

#include "runtime/host/game.h"

void UpdateSocialStreetLife(const host::HostPool& pool, host::HostAddress player);
// Session reset: the street life's ticks, start indexes and cached contacts.
void ResetSocialStreetLife();
