// The running activity's frame: its end conditions, keeping the partner with
// CJ (following on foot, boarding and riding in his car) and the success of
// each kind.
#include <algorithm>
#include <bit>
#include <string>

#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "world/ped_holds.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/held_ped_tasks.h"
#include "phone/meal_scene.h"
#include "phone/romance.h"
#include "society/spawning.h"
#include "street/community_life.h"

namespace {
// Limits of the drive (ms, m, squared m, health points).
constexpr float kCrashDrop = 30.0f;
constexpr uint32_t kCrashWarnSpacingMs = 4000;
// The third counted crash ends the drive.
constexpr uint32_t kMaxDriveWarnings = 3;
// Space ends the activity at 60, so crashes can also end it that way when the partner started with
// little patience left.
constexpr uint32_t kCrashSpace = 12;
constexpr int32_t kCrashAffinity = 3;
constexpr int32_t kCrashMood = 2;
constexpr float kDriveJump = 20.0f;
constexpr float kDriveMeters = 500.0f;
constexpr uint32_t kDriveMs = 45000;
constexpr float kBoardRangeSq = 14.0f * 14.0f;
constexpr uint32_t kBoardingLimitMs = 30000;
constexpr uint32_t kBoardRetryMs = 5000;
constexpr uint32_t kBoardHintMs = 20000;
// Walking together (m, squared m, ms).
constexpr float kWalkJump = 5.0f;
constexpr float kWalkSampleRangeSq = 25.0f * 25.0f;
constexpr float kFollowSq = 4.0f * 4.0f;
constexpr uint32_t kFollowOrderMs = 3000;
constexpr uint32_t kMaxFollowRetries = 2;
constexpr float kFollowSidewalkRadius = 65.0f;
constexpr float kWalkMeters = 150.0f;
constexpr float kWalkEndSq = 10.0f * 10.0f;
constexpr uint32_t kWalkMinMs = 30000;
constexpr uint32_t kWalkTalkKinds = 2;
constexpr uint32_t kWalkChats = 2;
constexpr uint32_t kMealStartMs = 8000;
constexpr float kMealNearSq = 6.0f * 6.0f;
constexpr float kChatRangeSq = 25.0f * 25.0f;
constexpr uint32_t kRespawnRetryMs = 5000;
// Has the value of CHOICE_GREET in the talk code, which starts the scene when the activity is a
// meal.
constexpr uint32_t kMealChoice = 0;
// The ending conditions of the partner's mood towards CJ.
constexpr uint32_t kEndAnger = 30;
constexpr uint32_t kEndGrievance = 40;
constexpr uint32_t kEndSpace = 60;

// Has no check of its own and relies on the one at the top of UpdateActivity. After a release the
// partner is 0 and the index would wrap, so it must not be called then.
PersonRecord& Partner() { return world.persons[activityState.partner - 1]; }

float PoolStats() { return host::HostPlayerStat(kPoolStatA) + host::HostPlayerStat(kPoolStatB); }

// A game of pool was played since the outing began: the two statistics
// grow with every game, wherever the partner stands.
bool PoolGamePlayed() { return PoolStats() > activityState.startStats; }

float DistanceSq(host::HostAddress a, host::HostAddress b) { return EntityDistanceSq(a, b); }

bool HasActiveAppointmentOf(uint32_t id) { return HasActiveAppointment(world, id); }

void Cancel(bool failed) {
    ShowStatusMessage("ACT_CANCELLED");
    ReleaseActivity(failed);
}

// Step 4's failure ends; true when the activity ended.
bool EndedByCondition(const PersonRecord& p) {
    // Read once, because it also decides the price: if the appointment is no longer active the
    // activity ends without a charge, while any other reason counts as a failure.
    const bool active = HasActiveAppointmentOf(p.id);
    // Pool may last 45 minutes of counted time, the other kinds 9.
    const uint32_t limit = activityState.kind == ACTIVITY_POOL ? kPoolMaxMs : kActivityMaxMs;
    if (active && p.alive && p.present && !p.blocked && !p.robbed && p.anger < kEndAnger &&
        p.grievance < kEndGrievance && p.space < kEndSpace && activityState.elapsedMs <= limit) {
        return false;
    }
    Cancel(active);
    worldDirty = 1;
    return true;
}

std::string SlotType(host::HostAddress manager, int32_t slot) { return std::to_string(PrimaryTaskType(manager, slot)); }

// The partner's ped is gone or no longer bound: adopt the registry's ped or
// ask for a spawn near CJ.
void FindLostPartner(host::HostAddress player, uint32_t now) {
    // The registry is asked first, so a ped that already stands for the person is adopted and no
    // second one is requested.
    PedRef found;
    if (FindPedForIdentity(activityState.partner, found) && IsPedRefValid(host::HostPedPool(), found)) {
        // The old task belonged to the lost ped, so the new one starts with none recorded.
        activityState.partnerPed = PedTaskRef{found, 0};
        activityState.boardStartTick = 0;
        AddPedHold(found, activityState.partner);
        return;
    }
    if (SpawnRequestPending() || !IsTickReached(now, activityState.nextRespawnTick)) return;
    // Set before the search for a point, so a search that finds nothing also waits 5 s before the
    // next.
    activityState.nextRespawnTick = now + kRespawnRetryMs;
    const host::HostVec3 p = GetEntityPosition(player);
    host::HostVec3 point;
    if (FindSafeArrivalPoint(p.x, p.y, p.z, player, point, true)) {
        RequestPersonSpawn(activityState.partner, point, false, SPAWN_FOR_ACTIVITY);
    }
}

// Unavailable partners: true when the activity ended or waits this frame.
bool WatchAvailability(host::HostAddress ped, uint32_t now) {
    // Time without the partner is measured from the first bad frame and starts over as soon as one
    // good frame comes. More than 20 s in a row ends the activity as failed.
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    const host::HostAddress primary = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    // On foot, a primary task that isn't the activity's own means the partner is busy. In a
    // vehicle that test is left out.
    const bool unavailable = IsPedUnavailable(ped) ||
                             (!host::HostPedInVehicle(ped) && primary != 0 && primary != activityState.partnerPed.task);
    if (!unavailable) {
        activityState.unavailableSince = 0;
        return false;
    }
    if (activityState.unavailableSince == 0) {
        // Also marks the interruption as logged, so the line is written once for each
        // interruption.
        activityState.unavailableSince = now;
        AppendLogLine("ACT interrupted identity=" + std::to_string(activityState.partner) +
                      " physical=" + SlotType(manager, 0) + " temporary=" + SlotType(manager, 1) +
                      " response=" + SlotType(manager, 2) + " primary=" + SlotType(manager, 3));
    } else if (now - activityState.unavailableSince > kUnavailableLimitMs) {
        Cancel(true);
        return true;
    }
    // False here doesn't mean available: unavailableSince is set, and UpdateActivity checks it to
    // skip the rest of the frame.
    return false;
}

bool IsStill(host::HostAddress vehicle) {
    const host::HostVec3 v = host::HostVehicleMoveSpeed(vehicle);
    // Compares squared speeds, which spares the square root; the limit is therefore squared as
    // well.
    return v.x * v.x + v.y * v.y + v.z * v.z < kStillCarSpeedSq;
}

// The partner sits in a vehicle.
void UpdateAboard(const host::HostPool& vehiclePool, host::HostAddress ped, host::HostAddress player,
                  host::HostAddress car, uint32_t step, uint32_t now) {
    // Crashes are judged first, then whether the partner sits in the right car, and only then do
    // distance and time count. Each branch that ends the activity returns at once, because the
    // release has reset the state.
    PersonRecord& p = Partner();
    const host::HostAddress reserved = VehicleRefAddress(vehiclePool, activityState.vehicle);
    if (reserved != 0) {
        const float health = host::HostVehicleHealth(reserved);
        // The first sample has nothing to compare with and gives 0, and so does a repaired car,
        // whose health went up.
        const float drop =
            activityState.lastVehicleHealth < 0.0f ? 0.0f : std::max(activityState.lastVehicleHealth - health, 0.0f);
        activityState.lastVehicleHealth = health;
        // The drop is measured between two updates: one hit from 900 to 865 is 35 and counts,
        // while two updates losing 20 each don't. Further hits within 4 s are passed over, though
        // the health is still noted.
        if (drop >= kCrashDrop && now - activityState.lastCrashWarnTick >= kCrashWarnSpacingMs) {
            p.driveWarnings = std::min(p.driveWarnings + 1, kMaxDriveWarnings);
            p.space = std::min(p.space + kCrashSpace, 100u);
            // Bounded at -100, as the space above is at 100.
            p.affinity = std::max(p.affinity - kCrashAffinity, -100);
            activityState.mood -= kCrashMood;
            activityState.lastCrashWarnTick = now;
            worldDirty = 1;
            const bool last = p.driveWarnings >= kMaxDriveWarnings;
            SpeakLine(p, last ? "BOUND_DRIVE_END" : "BOUND_DRIVE_WARN", 0);
            if (last) {
                // The warnings have run out, so this fails the outing whatever the distance
                // driven.
                ReleaseActivity(true);
                return;
            }
        }
    }
    bool seatedInReserved = false;
    // With no reserved car the loop ends before its first pass, so no seat is read from a null
    // address.
    for (int32_t seat = 0; reserved != 0 && seat < 8; ++seat) {
        seatedInReserved = seatedInReserved || host::HostVehiclePassenger(reserved, seat) == ped;
    }
    // The partner must be a passenger of the reserved car; a lost car, another vehicle or the
    // driver's seat ends the drive as failed.
    if (reserved == 0 || !seatedInReserved || host::HostVehicleDriver(reserved) == ped) {
        Cancel(true);
        return;
    }
    // Runs on the first frame aboard, so the log line and the banner come once.
    if (activityState.stage != STAGE_ABOARD) {
        activityState.stage = STAGE_ABOARD;
        AppendLogLine("ACT passenger aboard identity=" + std::to_string(activityState.partner));
        ShowStatusMessage("ACT_DRIVE_RUNNING");
    }
    // car is CJ's vehicle while he drives it, so time and distance stand still when he gets out or
    // takes another one.
    const bool driving = car != 0 && car == reserved;
    if (driving) activityState.drivenMs += step;
    // An invalid sample while CJ isn't driving keeps the gap from being added when he returns.
    AccumulateDistance(activityState.odometer, GetEntityPosition(player), driving, kDriveJump);
    // Both limits must be met: at 20 m/s the 500 m are done after 25 s, and the 45 s decide.
    if (activityState.odometer.meters >= kDriveMeters && activityState.drivenMs >= kDriveMs) {
        if (!activityState.stopAnnounced) {
            activityState.stopAnnounced = true;
            ShowStatusMessage("ACT_DRIVE_STOP");
            SpeakLine(p, "LIFE_DROP_OFF", 0);
        }
        // The goal stays reached, so the drive can finish on any later frame in which the car is
        // still.
        if (IsStill(reserved)) FinishActivity(player);
    } else if (car != 0) {
        // Chat stops once the goal is reached, leaving the drop-off line as the last word.
        UpdateActivityChat(p, now);
    }
}

void AbandonBoarding() {
    AbortPartnerTask();
    activityState.stage = STAGE_TOGETHER;
    activityState.boardStartTick = 0;
}

// The partner is on foot during a drive.
void UpdateBoarding(host::HostAddress ped, host::HostAddress player, host::HostAddress car, uint32_t now) {
    // Once aboard, being on foot again means that the partner left the car, which fails the drive.
    if (activityState.stage == STAGE_ABOARD) {
        Cancel(true);
        return;
    }
    const PedRef& ref = activityState.partnerPed.ped;
    // The car must stand still with a free seat for this ped, and the partner must be within 14 m
    // of CJ.
    const bool ready =
        car != 0 && IsStill(car) && ReservableSeat(ref, car) >= 0 && DistanceSq(ped, player) <= kBoardRangeSq;
    if (!ready) {
        if (IsTickReached(now, activityState.nextBoardHintTick)) {
            ShowStatusMessage("ACT_DRIVE_BOARD_HINT");
            activityState.nextBoardHintTick = now + kBoardHintMs;
        }
        // The boarding task has to go first: GiveActivityPartnerTask refuses while a task is
        // recorded.
        if (activityState.stage == STAGE_BOARDING) AbandonBoarding();
        GiveActivityPartnerTask(ped);
        return;
    }
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    // Stage, recorded task and slot must agree. If the game has dropped the task, this is false
    // and a new attempt is made below.
    const bool boarding = activityState.stage == STAGE_BOARDING && activityState.partnerPed.task != 0 &&
                          host::HostPrimaryTask(manager, kPlugInPrimarySlot) == activityState.partnerPed.task;
    if (boarding) {
        // The current attempt gets 30 s before the door is taken as blocked.
        if (now - activityState.boardStartTick < kBoardingLimitMs) return;
        AbortPartnerTask();
        activityState.stage = STAGE_TOGETHER;
        ShowStatusMessage("ACT_DRIVE_DOOR_BLOCKED");
        // Holds the next attempt back for 5 s, during which the partner has no new boarding order.
        activityState.nextMoveTick = now + kBoardRetryMs;
        return;
    }
    if (!IsTickReached(now, activityState.nextMoveTick)) return;
    AbortPartnerTask();
    const int32_t seat = ReserveVehicleSeat(ref, car);
    // Seats 0 to 2 are accepted. Without one, or without a task manager, the partner keeps near CJ
    // and a later frame tries again.
    if (seat < 0 || seat > 2 || manager == 0) {
        GiveActivityPartnerTask(ped);
        return;
    }
    const host::HostAddress task = host::HostNewEnterPassengerTask(car, PassengerDoorForSeat(seat));
    if (task == 0) return;
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    activityState.partnerPed.task = task;
    // UpdateAboard checks the partner's seat against this reference, so it is taken from the very
    // car the task leads to.
    activityState.vehicle = RefOfLiveVehicle(host::HostVehiclePool(), car).value_or(VehicleRef{});
    activityState.boardStartTick = now;
    activityState.stage = STAGE_BOARDING;
    const host::HostVec3 p = GetEntityPosition(player);
    // Keeps the metres of an earlier attempt but drops the last sample, so the way on foot doesn't
    // count as driving.
    activityState.odometer = Odometer{p.x, p.y, p.z, activityState.odometer.meters, false};
}

// Splits the drive by where the partner is now, not by stage; each branch then compares the stage
// with that.
void UpdateDrive(host::HostAddress ped, host::HostAddress player, uint32_t step, uint32_t now) {
    const host::HostPool vehicles = host::HostVehiclePool();
    if (!IsHostPoolUsable(vehicles)) return;
    const host::HostAddress car = PlayerVehicleIfDriver(player);
    if (host::HostPedInVehicle(ped)) {
        UpdateAboard(vehicles, ped, player, car, step, now);
    } else {
        UpdateBoarding(ped, player, car, now);
    }
}

// Walking after CJ; false when the activity ended.
bool Follow(host::HostAddress ped, host::HostAddress player, float d2, uint32_t now) {
    // Walking orders make no sense while either of them sits in a vehicle, but the activity goes
    // on.
    if (host::HostPedInVehicle(ped) || host::HostPedInVehicle(player)) return true;
    // Within 4 m the partner is left to the attend task; beyond that a walk order is needed.
    if (d2 <= kFollowSq) {
        GiveActivityPartnerTask(ped);
        return true;
    }
    if (!IsTickReached(now, activityState.nextMoveTick)) return true;
    const bool stuck = IsRouteStuck(activityState.routeWatch, d2, now);
    // Two detours are tried; being stuck a third time fails the activity.
    if (stuck && activityState.routeRetries >= kMaxFollowRetries) {
        ShowStatusMessage("SERVICE_PATH_BLOCKED");
        ReleaseActivity(true);
        return false;
    }
    AbortPartnerTask();
    host::HostVec3 target = GetEntityPosition(player);
    if (stuck) {
        activityState.routeRetries += 1;
        // Starts the watch over from a distance no real sample reaches, so the detour isn't judged
        // by the old progress.
        activityState.routeWatch = RouteWatch{1e12f, now};
        host::HostVec3 sidewalk;
        // When no sidewalk point is found, the target stays CJ's own position.
        if (FindSidewalkPoint(target.x, target.y, target.z, player, sidewalk, kFollowSidewalkRadius)) {
            target = sidewalk;
        }
    }
    // The target is a fixed point, so the order is renewed about every 3 s to keep up with CJ.
    activityState.partnerPed.task = GivePedGoToPointTask(ped, target);
    activityState.nextMoveTick = now + kFollowOrderMs;
    return true;
}

// Serves the kinds spent on foot, and pool as well. A walk and a meal have their own goal here;
// what is left of the frame goes to chat.
void UpdateTogether(host::HostAddress ped, host::HostAddress player, uint32_t now) {
    const float d2 = DistanceSq(ped, player);
    if (activityState.kind == ACTIVITY_WALK && !host::HostPedInVehicle(player)) {
        // Measures CJ's way, and only while the partner is within 25 m, so walking ahead alone
        // adds nothing.
        AccumulateDistance(activityState.odometer, GetEntityPosition(player), d2 <= kWalkSampleRangeSq, kWalkJump);
    }
    // Follow may have released the activity, and nothing below may run on the reset state.
    if (!Follow(ped, player, d2, now)) return;
    if (activityState.kind == ACTIVITY_WALK) {
        // Counts the kinds of talk given: a mask of 5, catch-up and listen, gives 2 and is enough.
        // Two of the partner's own chats do as well.
        const uint32_t kinds = static_cast<uint32_t>(std::popcount(activityState.talkMask & 7u));
        const bool talked = kinds >= kWalkTalkKinds || activityState.chatCount >= kWalkChats;
        if (talked && activityState.odometer.meters >= kWalkMeters && d2 <= kWalkEndSq &&
            activityState.elapsedMs >= kWalkMinMs) {
            FinishActivity(player);
            return;
        }
    }
    if (activityState.kind == ACTIVITY_MEAL && activityState.elapsedMs >= kMealStartMs && d2 <= kMealNearSq) {
        // Starts the meal by itself after 8 s, along the same path as CJ's greeting, so greeting
        // the partner merely starts it sooner.
        OnActivityChoice(activityState.partner, kMealChoice);
        return;
    }
    if (d2 <= kChatRangeSq && !host::HostNativeConversationActive()) UpdateActivityChat(Partner(), now);
}
}  // namespace

// The order of the frame matters: scenes take over first, then time and end conditions run, then
// the ped is checked and freed of foreign tasks, and last the kind's own update moves it. Steps
// that may end the activity are followed by a return.
void UpdateActivity(const host::HostPool& pool, host::HostAddress player) {
    if (activityState.partner == 0 || activityState.partner > world.persons.size()) return;
    // Tested from the highest stage down, since a ceremony stage of 20 or more would also pass the
    // meal test.
    if (activityState.stage >= STAGE_CEREMONY_OPEN) {
        UpdateWeddingCeremony(pool, player);
        return;
    }
    if (activityState.stage >= STAGE_MEAL_SCENE) {
        UpdateMealScene(pool, player);
        return;
    }
    const uint32_t now = host::OsTickCount();
    // A long pause counts as one short step: 10 s without an update add 250 ms. Unsigned
    // subtraction keeps this right when the tick counter wraps.
    const uint32_t step = std::min(now - activityState.lastUpdateTick, kActivityMaxStepMs);
    activityState.lastUpdateTick = now;
    activityState.elapsedMs += step;
    // While the partner takes part in a pair talk, time goes on but orders and end conditions
    // wait.
    if (PairTalkRunning() && IsCommunitySceneIdentity(activityState.partner)) return;
    if (EndedByCondition(Partner())) return;
    // Stands before the search for the ped, so a played game counts even when the partner's ped is
    // gone.
    if (activityState.kind == ACTIVITY_POOL && PoolGamePlayed()) {
        FinishActivity(player);
        return;
    }
    // While CJ is in another area than 0 the ped is left alone, though the time limit above keeps
    // running.
    if (player == 0 || host::HostPedArea(player) != 0) return;

    PedTaskRef& partner = activityState.partnerPed;
    // Besides being alive in the pool, the ped must still be bound to this person; otherwise it is
    // looked up again.
    if (!IsPedRefValid(pool, partner.ped) || PersonIdForPed(partner.ped) != activityState.partner) {
        FindLostPartner(player, now);
        return;
    }
    const host::HostAddress ped = PedRefAddress(pool, partner.ped);
    // Asked for on each frame with a valid ped, so the guard below finds its hold.
    AddPedHold(partner.ped, activityState.partner);
    if (!IsEligibleAmbientPed(ped, player) || IsHostReservedPed(ped)) {
        ReleaseActivity(true);
        return;
    }
    GuardOutingCompanion(pool, partner.ped, activityState.partner);
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return;
    const host::HostAddress primary = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    // A replaceable task of the game is cleared before the availability check, which would
    // otherwise take it for an interruption.
    if (primary != 0 && primary != partner.task && IsReplaceableTaskType(host::HostTaskType(primary))) {
        host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
    }
    // The activity's own task has ended or been replaced; forgetting it allows a new one to be
    // given.
    if (partner.task != 0 && host::HostPrimaryTask(manager, kPlugInPrimarySlot) != partner.task) partner.task = 0;
    if (DistanceSq(ped, player) > kLeftBehindSq) {
        ReleaseActivity(true);
        ShowStatusMessage("ACT_LEFT_BEHIND");
        return;
    }
    if (WatchAvailability(ped, now)) return;
    // An interruption is being timed: no orders are given until the partner is available again.
    if (activityState.unavailableSince != 0) return;
    if (activityState.kind == ACTIVITY_DRIVE) {
        UpdateDrive(ped, player, step, now);
    } else {
        UpdateTogether(ped, player, now);
    }
}
