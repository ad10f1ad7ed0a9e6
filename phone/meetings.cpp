#include "phone/meetings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/game_state.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "world/presence_sync.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "society/routines.h"
#include "society/spawning.h"

std::unordered_map<uint32_t, MeetingRuntime> meetingRuntimes;

namespace {
// The sidewalk search runs while the player is this close (m), once a second.
constexpr float kSidewalkSearchRangeSq = 14400.0f;  // 120 m
constexpr uint32_t kSidewalkRetryMs = 1000;
constexpr float kSidewalkVenueRadius = 150.0f;
// Blip: display 2 when made, colour 2, then shown on the radar (display 1)
// with the heart for a romance, else the plain marker.
constexpr int32_t kBlipCreateDisplay = 2;
constexpr int32_t kBlipColour = 2;
constexpr int32_t kBlipRadarDisplay = 1;
constexpr int32_t kRomanceBlipSprite = 21;
constexpr int32_t kMeetingBlipSprite = 37;
// The meeting point's own progress watch (squared metres, ms).
constexpr float kProgressStepSq = 4.0f;
constexpr uint32_t kStalledMs = 20000;
// Placing a distant person: the player within 80 m; the person more than
// 40 m away, 3 m off in height, or stalled.
constexpr float kPlaceRangeSq = 6400.0f;
constexpr float kPlaceDistanceSq = 1600.0f;
constexpr float kPlaceHeight = 3.0f;
// The person walks to the player once he waits within 15 m of the point.
constexpr float kWalkToPlayerRangeSq = 225.0f;
constexpr float kWaitInPlaceSq = 9.0f;  // within 3 m the person waits
constexpr float kStandBreakSq = 25.0f;  // a wait ends beyond 5 m
constexpr float kTaskMaxHeight = 2.5f;
constexpr float kArrivedSq = 16.0f;
// Start: the player within 40 m (drive) or 20 m of the point, the person
// within 12 m (drive) or 5 m of the player, at most 2.5 m apart in height.
constexpr float kDriveStartRangeSq = 1600.0f;
constexpr float kStartRangeSq = 400.0f;
constexpr float kDriveStartNearSq = 144.0f;
constexpr float kStartNearSq = 25.0f;
constexpr float kStartHeight = 2.5f;
constexpr uint32_t kCarHintMs = 20000;
constexpr float kSpawnRangeSq = 3600.0f;  // 60 m
constexpr uint32_t kSpawnRetryMs = 3000;
constexpr uint32_t kRelaxedAfterFailures = 3;
constexpr uint32_t kNoSpotLogEvery = 20;
constexpr float kFreshBestDistance = 1000000000.0f;

host::HostVec3 PointOf(const Appointment& a) { return host::HostVec3{a.x, a.y, a.z}; }

void SetPoint(Appointment& a, const host::HostVec3& p) {
    const Vec3f point = ClampToWorldLimits({p.x, p.y, p.z});
    a.x = point[0];
    a.y = point[1];
    a.z = point[2];
}

std::string IdentityText(uint32_t id) { return "identity=" + std::to_string(id); }

// The player drives his own ordinary car, nearly still, with a free seat.
bool PlayerCarReady(host::HostAddress player) {
    host::HostAddress car = PlayerVehicleIfDriver(player);
    if (car == 0) return false;
    host::HostVec3 v = host::HostVehicleMoveSpeed(car);
    return v.x * v.x + v.y * v.y + v.z * v.z < kStillCarSpeedSq && FirstFreePassengerSeat(car) >= 0;
}

void Countdown(Appointment& a, const PersonRecord& person, uint32_t frameMs) {
    const uint32_t step = std::min(frameMs, kMeetingMaxStepMs);
    if (a.state == APPT_SCHEDULED) {
        if (step >= a.msUntilStart) {
            a.msUntilStart = 0;
            a.state = APPT_DUE;
            worldDirty = 1;
        } else {
            a.msUntilStart -= step;
        }
    } else if (a.state == APPT_DUE) {
        if (step >= a.graceMs) {
            a.graceMs = 0;
            a.state = APPT_CANCELLED;
            worldDirty = 1;
            ShowStatusMessage(TextWithArgument("PHONE_MEETING_MISSED", PersonDisplayName(person)));
        } else {
            a.graceMs -= step;
        }
    }
}

void ResolveSidewalk(Appointment& a, MeetingRuntime& runtime, host::HostAddress player, uint32_t now) {
    host::HostVec3 playerPos = GetEntityPosition(player);
    if (runtime.sidewalkResolved || host::HostPedArea(player) != 0 ||
        SquaredDistance(playerPos, PointOf(a)) > kSidewalkSearchRangeSq ||
        !IsTickReached(now, runtime.nextSidewalkTick)) {
        return;
    }
    runtime.nextSidewalkTick = now + kSidewalkRetryMs;
    host::HostVec3 base = PointOf(a);
    int32_t venue = NearestVenueWithin(a.x, a.y, kSidewalkVenueRadius);
    if (venue >= 0) {
        const VenueRow& row = VenueTable()[static_cast<size_t>(venue)];
        base = host::HostVec3{row.x, row.y, row.z};
    }
    host::HostVec3 found;
    if (!FindSidewalkPoint(base.x, base.y, base.z, player, found, kMeetingSidewalkRadius)) return;
    AbortPedTaskRef(runtime.ped);
    if (runtime.blip != -1) host::HostRemoveBlip(runtime.blip);
    runtime.blip = -1;
    SetPoint(a, found);
    runtime.sidewalkResolved = true;
    worldDirty = 1;
    char coordinates[96];
    std::snprintf(coordinates, sizeof(coordinates), " x=%.6f y=%.6f z=%.6f", static_cast<double>(found.x),
                  static_cast<double>(found.y), static_cast<double>(found.z));
    AppendLogLine("MEETING sidewalk resolved " + IdentityText(a.personId) + coordinates);
}

void KeepBlip(const Appointment& a, MeetingRuntime& runtime, const PersonRecord& person) {
    if (runtime.blip != -1 && !host::HostBlipExists(runtime.blip)) runtime.blip = -1;
    if (runtime.blip == -1) {
        runtime.blip = host::HostAddCoordBlip(PointOf(a), kBlipCreateDisplay);
        if (runtime.blip != -1) host::HostSetBlipColour(runtime.blip, kBlipColour);
    }
    if (runtime.blip != -1) {
        host::HostSetBlipDisplay(runtime.blip, kBlipRadarDisplay);
        host::HostSetBlipSprite(runtime.blip, person.romanceLevel != 0 ? kRomanceBlipSprite : kMeetingBlipSprite);
    }
}

// Far, off screen and out of the way: put the person near the point.
void PlaceDistantPerson(const Appointment& a, MeetingRuntime& runtime, PersonRecord& person, host::HostAddress ped,
                        host::HostAddress player, float d2, bool stalled, uint32_t now) {
    const host::HostVec3 point = PointOf(a);
    const host::HostVec3 pedPos = GetEntityPosition(ped);
    if (SquaredDistance(GetEntityPosition(player), point) > kPlaceRangeSq) return;
    if (!(d2 > kPlaceDistanceSq || std::fabs(pedPos.z - point.z) > kPlaceHeight || stalled)) return;
    if (IsPedVisibleOnScreen(ped) || IsPedUnavailable(ped)) return;
    host::HostAddress manager = host::HostPedTaskManager(ped);
    host::HostAddress slot = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    if (slot != 0 && slot != runtime.ped.task) return;
    host::HostVec3 arrival;
    if (!FindSafeArrivalPoint(point.x, point.y, point.z, player, arrival, false)) return;
    AbortPedTaskRef(runtime.ped);
    host::HostPlaceEntity(ped, arrival);
    runtime.progressTick = now;
    runtime.bestDistance = SquaredDistance(arrival, point);
    SyncRecordFromPed(person, ped);
    AppendLogLine("MEETING moved distant contact " + IdentityText(a.personId));
}

// Where the person walks: to the player waiting near the point (on foot, or
// in his ready car for a drive), else to the point.
host::HostVec3 WalkTarget(const Appointment& a, host::HostAddress player) {
    host::HostVec3 playerPos = GetEntityPosition(player);
    if (SquaredDistance(playerPos, PointOf(a)) > kWalkToPlayerRangeSq) return PointOf(a);
    bool inVehicle = host::HostPedInVehicle(player);
    if (!inVehicle || (a.activity == ACTIVITY_DRIVE && PlayerCarReady(player))) return playerPos;
    return PointOf(a);
}

// The route watchdog; false when the appointment was cancelled.
bool WatchRoute(Appointment& a, MeetingRuntime& runtime, host::HostAddress player, const host::HostVec3& target,
                float d2t, uint32_t now) {
    if (!IsRouteStuck(runtime.routeWatch, d2t, now)) return true;
    AbortPedTaskRef(runtime.ped);
    runtime.routeWatch = RouteWatch{1e12f, now};
    runtime.routeRetries += 1;
    if (runtime.routeRetries >= kMaxRouteRetries) {
        ShowStatusMessage("MEET_ROUTE_BLOCKED");
        a.state = APPT_CANCELLED;
        worldDirty = 1;
        return false;
    }
    // A ceremony keeps its point on its venue.
    const PersonRecord& person = world.persons[a.personId - 1];
    const bool ceremony = a.activity == kCeremonyActivity && person.commitment == COMMIT_BOOKED;
    host::HostVec3 found;
    if (!ceremony && FindSidewalkPoint(target.x, target.y, target.z, player, found, kMeetingSidewalkRadius)) {
        SetPoint(a, found);
        worldDirty = 1;
    }
    AppendLogLine("MEETING path retry " + IdentityText(a.personId));
    return true;
}

void GiveApproachTask(const Appointment& a, MeetingRuntime& runtime, host::HostAddress ped,
                      const host::HostVec3& target, float d2t) {
    if (runtime.ped.task != 0 || IsPedUnavailable(ped)) return;
    if (std::fabs(GetEntityPosition(ped).z - target.z) > kTaskMaxHeight) return;
    if (d2t > kWaitInPlaceSq) {
        runtime.ped.task = GivePedGoToPointTask(ped, target);
        runtime.standing = false;
    } else {
        runtime.ped.task = GivePedWaitTask(ped, static_cast<int32_t>(a.graceMs));
        runtime.standing = runtime.ped.task != 0;
    }
}

void TryStart(Appointment& a, MeetingRuntime& runtime, const PedRef& ref, host::HostAddress ped,
              host::HostAddress player, uint32_t now) {
    const bool drive = a.activity == ACTIVITY_DRIVE;
    const host::HostVec3 playerPos = GetEntityPosition(player);
    const float playerToPoint = SquaredDistance(playerPos, PointOf(a));
    if (drive) {
        if (!PlayerCarReady(player)) {
            if (playerToPoint <= kDriveStartRangeSq && IsTickReached(now, runtime.nextCarHintTick)) {
                ShowStatusMessage("ACT_DRIVE_CAR_REQUIRED");
                runtime.nextCarHintTick = now + kCarHintMs;
            }
            runtime.refusalShown.clear();
            return;
        }
    } else if (host::HostPedInVehicle(player)) {
        runtime.refusalShown.clear();
        return;
    }
    const host::HostVec3 pedPos = GetEntityPosition(ped);
    // The couple no longer stands together: a refusal met when they next do
    // is news again.
    if (std::fabs(pedPos.z - playerPos.z) > kStartHeight ||
        playerToPoint > (drive ? kDriveStartRangeSq : kStartRangeSq) ||
        SquaredDistance(pedPos, playerPos) > (drive ? kDriveStartNearSq : kStartNearSq)) {
        runtime.refusalShown.clear();
        return;
    }
    if (!IsPedVisibleOnScreen(ped) || a.state != APPT_DUE || runtime.started) return;
    if (!IsTickReached(now, runtime.nextStartTick)) return;
    AbortPedTaskRef(runtime.ped);
    std::string refusal;
    runtime.started = StartActivity(a, ref, a.personId, &refusal);
    if (runtime.started) {
        runtime.refusalShown.clear();
        worldDirty = 1;
        phoneRedraw = 1;
        SaveArchiveSoon();
        return;
    }
    // Not every frame: the couple keeps standing there while the reason lasts.
    runtime.nextStartTick = now + kStartRetryMs;
    if (!refusal.empty() && refusal != runtime.refusalShown) ShowStatusMessage(refusal);
    runtime.refusalShown = refusal;
}

// The person's ped is live: hold it, bring it to the point, start the
// activity. False when the appointment was cancelled.
bool ApproachWithPed(Appointment& a, MeetingRuntime& runtime, PersonRecord& person, const host::HostPool& pool,
                     const PedRef& ref, host::HostAddress player, uint32_t now) {
    host::HostAddress ped = PedRefAddress(pool, ref);
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
        !(host::HostPedHealth(ped) > 0.0f)) {
        AbortPedTaskRef(runtime.ped);
        return true;
    }
    if (host::HostPedTaskManager(ped) == 0) return true;
    AddPedHold(ref, a.personId);
    GuardOutingCompanion(pool, ref, a.personId);
    const PedRef& known = runtime.ped.ped;
    if (known.poolIndex != ref.poolIndex || known.generation != ref.generation || known.modelId != ref.modelId) {
        AbortPedTaskRef(runtime.ped);
        runtime.ped = PedTaskRef{ref, 0};
        runtime.standing = false;
        runtime.progressTick = 0;
        runtime.bestDistance = kFreshBestDistance;
    }

    float d2 = SquaredDistance(GetEntityPosition(ped), PointOf(a));
    if (runtime.progressTick == 0 || runtime.bestDistance > d2 + kProgressStepSq) {
        runtime.bestDistance = d2;
        runtime.progressTick = now;
    }
    const bool stalled = d2 > kArrivedSq && now - runtime.progressTick > kStalledMs;
    PlaceDistantPerson(a, runtime, person, ped, player, d2, stalled, now);
    d2 = SquaredDistance(GetEntityPosition(ped), PointOf(a));

    host::HostAddress manager = host::HostPedTaskManager(ped);
    if (runtime.ped.task != 0 && host::HostPrimaryTask(manager, kPlugInPrimarySlot) != runtime.ped.task) {
        runtime.ped.task = 0;
        runtime.standing = false;
    }
    const host::HostVec3 target = WalkTarget(a, player);
    const float d2t = SquaredDistance(GetEntityPosition(ped), target);
    if (!WatchRoute(a, runtime, player, target, d2t, now)) return false;
    if (runtime.standing && d2t > kStandBreakSq) {
        AbortPedTaskRef(runtime.ped);
        runtime.standing = false;
    }
    GiveApproachTask(a, runtime, ped, target, d2t);

    if (d2 <= kArrivedSq && !runtime.arrivalShown) {
        runtime.arrivalShown = true;
        ShowStatusMessage(TextWithArgument("PHONE_ARRIVED", PersonDisplayName(person)));
    }
    TryStart(a, runtime, ref, ped, player, now);
    return true;
}

// The person is not in the world: ask for a spawn near the point.
void RequestArrival(const Appointment& a, MeetingRuntime& runtime, host::HostAddress player, uint32_t now) {
    if (SpawnRequestPending() || SquaredDistance(GetEntityPosition(player), PointOf(a)) > kSpawnRangeSq ||
        !IsTickReached(now, runtime.nextSpawnTick)) {
        return;
    }
    runtime.nextSpawnTick = now + kSpawnRetryMs;
    const bool relaxed = runtime.spawnFailures >= kRelaxedAfterFailures;
    host::HostVec3 arrival;
    if (FindSafeArrivalPoint(a.x, a.y, a.z, player, arrival, relaxed)) {
        if (relaxed) AppendLogLine("MEETING arrival point relaxed " + IdentityText(a.personId));
        RequestPersonSpawn(a.personId, arrival, false, SPAWN_FOR_MEETING);
        runtime.spawnFailures = 0;
        return;
    }
    runtime.spawnFailures += 1;
    if (runtime.spawnFailures == 1 || runtime.spawnFailures % kNoSpotLogEvery == 0) {
        AppendLogLine("MEETING no safe arrival point " + IdentityText(a.personId));
    }
}
}  // namespace

bool IsRouteStuck(RouteWatch& watch, float squaredDistance, uint32_t now) {
    if (watch.tick == 0 || watch.best > squaredDistance + 1.0f) {
        watch.best = squaredDistance;
        watch.tick = now;
        return false;
    }
    return squaredDistance > kRouteStuckMinDistanceSq && now - watch.tick >= kRouteStuckMs;
}

void EndMeetingRuntime(uint32_t identityId, MeetingRuntime& runtime) {
    AbortPedTaskRef(runtime.ped);
    if (runtime.blip != -1) host::HostRemoveBlip(runtime.blip);
    runtime.blip = -1;
    if (ActivityPartnerIdentity() != identityId && !IsQueuedForDropOff(identityId)) ReleasePedHoldsOf(identityId);
}

void CancelMeetingApproach(uint32_t identityId) {
    auto entry = meetingRuntimes.find(identityId);
    if (entry == meetingRuntimes.end()) return;
    EndMeetingRuntime(identityId, entry->second);
    meetingRuntimes.erase(entry);
}

void UpdateAppointments(const host::HostPool& pool, host::HostAddress player, uint32_t frameMs) {
    const uint32_t now = host::OsTickCount();
    const uint32_t partner = ActivityPartnerIdentity();
    for (size_t i = 0; i < world.appointments.size(); ++i) {
        Appointment& a = world.appointments[i];
        if (a.personId == 0 || a.personId > world.persons.size()) continue;
        PersonRecord& person = world.persons[a.personId - 1];
        if (IsMeetingActive(a) && !person.alive) {
            a.state = APPT_CANCELLED;
            worldDirty = 1;
        }
        if (a.personId != partner) Countdown(a, person, frameMs);
        if (!IsMeetingActive(a)) {
            CancelMeetingApproach(a.personId);
            continue;
        }
        MeetingRuntime& runtime = meetingRuntimes[a.personId];
        if (player == 0) continue;
        ResolveSidewalk(a, runtime, player, now);
        KeepBlip(a, runtime, person);
        if (host::HostPedArea(player) != 0 || !runtime.sidewalkResolved || host::HostNativeConversationActive() ||
            a.personId == partner) {
            continue;
        }
        PedRef ref;
        if (FindPedForIdentity(a.personId, ref) && IsPedRefValid(pool, ref)) {
            if (!ApproachWithPed(a, runtime, person, pool, ref, player, now)) CancelMeetingApproach(a.personId);
        } else {
            RequestArrival(a, runtime, player, now);
        }
    }
}
