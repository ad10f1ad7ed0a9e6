// The Worlds the tireless player starts from: an empty one, a crowded one as
// a long game leaves it, and one at every cap of the archive.
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

// The crowded World's persons.
constexpr uint32_t kCrowdPersons = 12000;
// Where the capped World puts persons, homes and meetings: just inside the
// archive's limit of 30000 game units on each axis.
constexpr float kMapEdge = 29990.0f;

// "empty", "crowd" or "caps"; false for any other name. The same kind and
// seed always give the same World.
bool IsPlayWorldKind(const std::string& kind);
World BuildPlayWorld(const std::string& kind, uint32_t seed);
