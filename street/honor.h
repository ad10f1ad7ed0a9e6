// Honor and good deeds: CJ's street reputation in the World, and what a good
// deed leaves on the person it was done to.
#pragma once

#include <cstdint>

#include "runtime/ped_refs.h"
#include "world/presence_sync.h"
#include "world/world.h"

constexpr int32_t kMinHonor = -100;
constexpr int32_t kMaxHonor = 100;
// Points of one honor step: a good step weighs twice a bad one.
constexpr int32_t kHonorPointsPerGoodStep = 4;
constexpr int32_t kHonorPointsPerBadStep = 2;

// Moves CJ's honor by a step of the honor table (+4 points per positive step,
// 2 per negative one), clamped to -100..100, with the up or down sound; a step
// that changes nothing (0, or at a bound) plays nothing.
void AdjustHonor(int32_t step);
// After a good deed to a known person: the person's street encounter goes on
// as a running talk, and the memory lines about help and outings count as
// said. `ped` may name no ped; the person's bound ped is taken then.
void RecordGoodDeed(PersonRecord& person, const PedRef& ped);
// Credits a kind of help once per person; true when it was new.
bool CreditHelp(PersonRecord& person, uint32_t helpKind);

// An offender brought down to this health or below counts as stopped.
constexpr float kOffenderStoppedHealth = 25.0f;
// What the honor code and the witnesses make of a hurt the presence sync saw:
// CJ (or his vehicle) hurting or killing a person is seen by the activity
// partner and costs honor on a killing; stopping an active offender earns a
// step once. A presence observer (world/presence_sync.h).
void JudgePersonHurt(const PersonHurt& hurt);
