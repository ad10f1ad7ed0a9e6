// Districts and their moods towards CJ: the World's data and its rules. What
// a district's mood does in the street (the notice, the greetings and the
// fleeing) is society/district_moods.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "world/world.h"

// Moods at or beyond these make a district liked, a hero's, feared or hated.
constexpr int32_t kLikedMood = 40;
constexpr int32_t kHeroMood = 70;
constexpr int32_t kFearedMood = -kLikedMood;
// The id of the first district rectangle holding (x, y) (lower bounds
// inside, upper bounds outside), 0 when none does.
uint32_t DistrictAt(float x, float y);
// The district of the player's position; 0 without a player.
uint32_t CurrentDistrictId();
// "DIST_" followed by the id.
std::string DistrictNameKey(uint32_t district);
std::string DistrictMoodKey(int32_t mood);
// Half price from mood 70, three quarters from 40; unknown districts pay full.
uint32_t ApplyDistrictDiscount(const World& world, uint32_t district, uint32_t price);
