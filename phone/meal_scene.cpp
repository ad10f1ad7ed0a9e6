#include "phone/meal_scene.h"

#include <algorithm>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "world/districts.h"
#include "world/households.h"
#include "world/profiles.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/romance.h"

namespace {
// The bill ($) by the district's mood, and what the meal gives.
constexpr int32_t kHeroBill = 10;
constexpr int32_t kLikedBill = 15;
constexpr int32_t kFullBill = 20;
constexpr float kMealHealth = 25.0f;
constexpr int32_t kMealAffinity = 6;
constexpr uint32_t kHoursPerDay = 24;

// The player pays the bill from what he has: a negative balance pays nothing.
void PayBill(host::HostAddress player) {
    if (player == 0 || host::HostActingPlayerPed() != player) return;
    const int64_t money = host::HostPlayerMoney();
    const int64_t paid = std::min<int64_t>(MealBill(CurrentDistrictId()), std::max<int64_t>(money, 0));
    host::HostSetPlayerMoney(static_cast<int32_t>(money - paid));
}

void AdvanceOneHour() {
    uint8_t hour = 0, minute = 0;
    host::HostClockHourMinute(hour, minute);
    const uint32_t next = hour + 1u;
    if (next >= kHoursPerDay) host::HostAdvanceGameDay();
    host::HostSetGameClock(static_cast<uint8_t>(next % kHoursPerDay), minute);
}

// Both have eaten: the outcome, the bill, the hour, and the partner placed
// beside CJ when the screen comes back.
void EndMeal(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t id = activityState.partner;
    PersonRecord& partner = world.persons[id - 1];
    const PedRef partnerPed = activityState.partnerPed.ped;
    for (Appointment& a : world.appointments) {
        if (a.personId != id || a.state != APPT_DUE) continue;
        PayBill(player);
        CountWeeklyLifeEvent(world, WEEK_OUTINGS);
        if (player != 0) {
            host::HostSetPedHealth(player,
                                   std::min(host::HostPedHealth(player) + kMealHealth, host::HostPedMaxHealth(player)));
        }
        ApplyOutingResult(world, a, partner, true, IsRomanceCandidate(world, partner));
        AppendLogLine("ACT completed identity=" + std::to_string(id) + " activity=0 scene=meal");
        partner.affinity = std::min(partner.affinity + kMealAffinity, 100);
    }
    AdvanceOneHour();
    ReleaseActivity(false);
    const host::HostAddress ped = PedRefAddress(pool, partnerPed);
    if (ped != 0 && player != 0 && !host::HostPedInVehicle(ped) && !IsHostReservedPed(ped)) {
        const host::HostVec3 p = GetEntityPosition(player);
        host::HostVec3 point;
        if (FindSafeArrivalPoint(p.x, p.y, p.z, player, point, true)) host::HostPlaceEntity(ped, point);
    }
    FadeScreen(false);
    worldDirty = 1;
    phoneRedraw = 1;
    SaveArchiveSoon();
    ShowStatusMessage(TextWithArgument("ACT_MEAL_SCENE_DONE", PersonDisplayName(partner)));
}
}  // namespace

int32_t MealBill(uint32_t district) {
    if (district >= static_cast<uint32_t>(kDistrictCount)) return kFullBill;
    const int32_t mood = world.districtMood[district];
    if (mood >= kHeroMood) return kHeroBill;
    if (mood >= kLikedMood) return kLikedBill;
    return kFullBill;
}

void UpdateMealScene(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t t = host::OsTickCount() - activityState.sceneTick;
    if (activityState.stage == STAGE_MEAL_SCENE && t > kMealFadeAtMs) {
        activityState.stage = STAGE_MEAL_FADED;
        FadeScreen(true);
    }
    if (activityState.stage == STAGE_MEAL_FADED && t >= kMealEndAtMs) EndMeal(pool, player);
}

void PlayEatAnimation(const host::HostPool& pool, const PedRef& ref) {
    const host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || IsEatTaskListFull() || !host::HostEatAnimationReady()) return;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostSecondaryTask(manager, kPlugInSecondarySlot) != 0) return;
    const host::HostAddress task = host::HostNewEatAnimationTask(kEatAnimationMs);
    if (task == 0) return;
    host::HostSetSecondaryTask(manager, task, kPlugInSecondarySlot);
    eatTasks.push_back(EatTask{ref, task, host::OsTickCount() + kEatTaskMs});
}

void StopEatTasks(const host::HostPool& pool, bool force) {
    const uint32_t now = host::OsTickCount();
    size_t kept = 0;
    for (size_t i = 0; i < eatTasks.size(); ++i) {
        const EatTask entry = eatTasks[i];
        const host::HostAddress ped = PedRefAddress(pool, entry.ped);
        const host::HostAddress manager = ped == 0 ? 0 : host::HostPedTaskManager(ped);
        // The ped is gone or the game has put something else in the slot:
        // the task is no longer ours to end.
        if (manager == 0 || host::HostSecondaryTask(manager, kPlugInSecondarySlot) != entry.task) continue;
        host::HostReleaseTaskAnimation(entry.task);
        if (!force && entry.expiryTick != 0 && !IsTickReached(now, entry.expiryTick)) {
            eatTasks[kept++] = entry;
            continue;
        }
        host::HostSetSecondaryTask(manager, 0, kPlugInSecondarySlot);
    }
    eatTasks.resize(kept);
}
