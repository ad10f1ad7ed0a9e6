// Joint activities with a contact: a meal, a game of pool, a drive or a walk
// that starts when a meeting does. At most one runs; its whole state is the
// one ActivityState.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ped_tasks.h"
#include "runtime/world_queries.h"
#include "world/world.h"
#include "phone/meetings.h"
#include "phone/vehicle_seats.h"

// A partner left seated in CJ's vehicle when the activity ended: from
// untilTick on the person gets out (the street requests' drop-off runner
// spaces its attempts by nextTaskTick).
struct DropOffEntry {
    uint32_t identity = 0;
    PedRef ped;
    uint32_t untilTick = 0;
    uint32_t nextTaskTick = 0;
};
extern std::vector<DropOffEntry> dropOffList;
constexpr uint32_t kDropOffStayMs = 120000;

enum ActivityKind : uint32_t { ACTIVITY_MEAL = 0, ACTIVITY_POOL = 1, ACTIVITY_DRIVE = 2, ACTIVITY_WALK = 3 };

enum ActivityStage : uint32_t {
    STAGE_TOGETHER = 0,  // following and talking
    STAGE_BOARDING = 1,  // drive: walking to a reserved passenger seat
    STAGE_ABOARD = 2,    // drive: sitting in CJ's car
    STAGE_MEAL_SCENE = 10,
    STAGE_MEAL_FADED = 11,
    STAGE_CEREMONY_OPEN = 20,
    STAGE_VOW_PLAYER = 21,
    STAGE_VOW_PARTNER = 22,
};

// Metres travelled, from samples of a position (2-D between samples).
struct Odometer {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float meters = 0.0f;
    bool sampleValid = false;
};

struct ActivityState {
    uint32_t partner = 0;  // identity, 0 when no activity runs
    uint32_t kind = ACTIVITY_MEAL;
    uint32_t stage = STAGE_TOGETHER;
    uint32_t talkMask = 0;  // bit k: talk reply kind k was given
    int32_t mood = 0;       // success needs mood >= 0 at the end
    PedTaskRef partnerPed;  // the partner's ped and the task this feature gave it
    VehicleRef vehicle;     // the reserved vehicle
    uint32_t startTick = 0;
    uint32_t nextMoveTick = 0;  // next boarding attempt (drive) or follow order
    uint32_t nextChatTick = 0;
    uint32_t boardStartTick = 0;
    uint32_t nextRespawnTick = 0;
    uint32_t nextBoardHintTick = 0;
    uint32_t unavailableSince = 0;  // 0: available
    uint32_t chatCount = 0;
    std::array<uint32_t, 3> talkTicks{};
    uint32_t talkLastTick = 0;
    std::array<uint32_t, 3> talkCounts{};
    uint32_t talkTotal = 0;
    uint32_t chatMask = 0;  // which of the 24 chat lines were said
    uint32_t chatRotation = 0;
    bool stopAnnounced = false;
    uint32_t lastWitnessedHelp = 0;
    uint32_t witnessLineTick = 0;  // when the partner comments on a help, 0 none
    uint32_t elapsedMs = 0;        // grows by at most 250 per update
    uint32_t lastUpdateTick = 0;
    uint32_t drivenMs = 0;  // CJ drove the reserved car with the partner aboard
    Odometer odometer;
    float startStats = 0.0f;  // the pool statistics at the start
    uint32_t sceneTick = 0;   // start of the meal scene or the ceremony
    RouteWatch routeWatch;
    uint32_t routeRetries = 0;
    float lastVehicleHealth = -1.0f;  // -1: none yet
    uint32_t lastCrashWarnTick = 0;
};
extern ActivityState activityState;

// Limits of an activity (ms, metres, squared metres).
constexpr uint32_t kActivityMaxStepMs = 250;
constexpr uint32_t kPoolMaxMs = 2700000;
constexpr uint32_t kActivityMaxMs = 540000;
constexpr float kLeftBehindSq = 150.0f * 150.0f;
constexpr uint32_t kUnavailableLimitMs = 20000;
constexpr uint32_t kFirstChatDelayMs = 4000;
// The two statistics whose sum grows when a game of pool is played.
constexpr uint16_t kPoolStatA = 197;
constexpr uint16_t kPoolStatB = 196;
// Moods and the honor that sets the starting mood.
constexpr int32_t kWarmHonor = 40;
constexpr int32_t kWaryHonor = -40;

// The running activity's partner identity, 0 when no activity runs.
uint32_t ActivityPartnerIdentity();
// The partner's ped and the activity's own task; null when no activity runs.
PedTaskRef* ActivityPartnerTask();
// True while an activity other than pool runs (pool survives a story mission).
bool NonPoolActivityRunning();
// An activity of this kind runs.
bool IsActivityKindRunning(uint32_t kind);
// The running activity's mood changes by delta (a pair talk with a rival
// sours it); nothing without an activity.
void ChangeActivityMood(int32_t delta);

// Starts the appointment's planned activity with its person; true when it
// started. A refusal with a banner shows it, or names it in `refusal` when
// given.
bool StartActivity(Appointment& appointment, const PedRef& ped, uint32_t identityId, std::string* refusal = nullptr);
// Every frame (from the known persons' update).
void UpdateActivity(const host::HostPool& pool, host::HostAddress player);
// The successful end; the outcome is decided by the mood.
void FinishActivity(host::HostAddress player);
// Ends a running activity; `failed` costs the partner's due appointments.
void ReleaseActivity(bool failed);
// The outcome of an outing written to the person and the due appointment;
// false for an appointment that is not due.
bool ApplyOutingResult(World& world, Appointment& appointment, PersonRecord& person, bool success,
                       bool romanceCandidate);
// The attend task that keeps the partner near CJ, when nothing else runs.
void GiveActivityPartnerTask(host::HostAddress ped);
// Keeps a met person's ped from fighting while it is with CJ; true when it
// guarded the ped.
bool GuardOutingCompanion(const host::HostPool& pool, const PedRef& ped, uint32_t identityId);
// Adds the 2-D step from the last sample when both samples are valid and the
// step is shorter than maxJump (a longer one is a teleport).
void AccumulateDistance(Odometer& odometer, const host::HostVec3& position, bool sampleValid, float maxJump);

// The activity's conversation: the player's talk choice (0 catch-up, 1 joke,
// 2 listen), a street action on the partner, the partner's own chat and
// what the partner sees CJ do (0 help, 1 provoke, 2 hurt, 3 kill).
void OnActivityTalk(uint32_t kind);
bool OnActivityChoice(uint32_t identityId, uint32_t action);
void UpdateActivityChat(const PersonRecord& partner, uint32_t now);
void OnActivityWitness(uint32_t identityId, uint32_t deed);

// Back to load time (no activity, no reservations, no drop-offs).
void ResetActivitiesForNewProcess();
