// The sightings of known persons: where a named contact last saw a connected
// one.
#pragma once

#include <cstdint>

#include "world/world.h"

// Where a known person last saw a connected one; true when the World changed.
bool RecordSighting(World& world, uint32_t a, uint32_t b, float x, float y, float z);
