// The meal scene of a joint activity (both eat, the screen fades, the bill is
// paid, an hour passes and the activity ends with the partner beside CJ), and
// the timed secondary tasks (eating and the short gestures) that it shares
// with the street.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// The scene's timing from its start (ms): the fade to black, then the end.
constexpr uint32_t kMealFadeAtMs = 3500;
constexpr uint32_t kMealEndAtMs = 4700;
// The eating animation runs this long and its entry is kept this long (ms).
constexpr int32_t kEatAnimationMs = 3500;
constexpr uint32_t kEatTaskMs = 4000;

// Every frame while the activity is in its meal stages.
void UpdateMealScene(const host::HostPool& pool, host::HostAddress player);
// The eating animation on one ped, in its secondary slot.
void PlayEatAnimation(const host::HostPool& pool, const PedRef& ped);
// Over the secondary-task list in order: an entry whose ped is gone or no
// longer holds its task in secondary slot 4 is dropped; the others have their
// animation let go, and those whose expiry has passed (all of them with
// force) are ended, slot 4 cleared. Each frame without force; with force when
// the game pauses, a story mission begins or the session is reset.
void StopEatTasks(const host::HostPool& pool, bool force);
// The meal's bill in a district (by its mood towards CJ).
int32_t MealBill(uint32_t district);
