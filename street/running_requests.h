// Running street requests: an accepted ride, visit or night stay carried to
// its end one step a frame, and offers that were never taken timed out.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

// Limits of the running requests (ms, metres).
constexpr uint32_t kMorningFadeMs = 700;  // the morning's fade back in
constexpr uint32_t kInsideFadeMs = 900;   // the fade to black before a stay
constexpr uint32_t kBoardingLimitMs = 30000;
constexpr uint32_t kRideStageLimitMs = 600000;
constexpr uint32_t kRideStepCapMs = 250;  // at most this much of a frame counts
constexpr float kOfferKeepSq = 10000.0f;  // an offer ends beyond 100 m
constexpr float kArrivalSq = 225.0f;      // the car within 15 m of the destination
constexpr float kInsideExitSq = 900.0f;   // CJ within 30 m of the house's exit point
constexpr float kDoorReachedSq = 9.0f;    // the person within 3 m of the door
constexpr uint32_t kKeepMaxAnger = 40;
constexpr uint8_t kWakeHour = 8;
constexpr uint32_t kVisitHours = 6;

void UpdateStreetRequestSession(const host::HostPool& pool, host::HostAddress player, uint32_t frameDeltaMs);
// The minute of the day (0..1439) the last clock jump of a stay or visit set,
// once, so that the game-minute clock does not count the jump as played
// time; -1 when there was none since the last call.
int32_t TakeClockJumpMinute();
