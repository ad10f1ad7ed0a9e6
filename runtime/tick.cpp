/*
 * Runs one frame as a row of gates: pause or menu, missing player or ped pool, no active world,
 * death, story, and the game window not being in front. A closed gate does its own clean-up and
 * returns, so UpdateFrameSchedule is reached only when all of them are open. tickState carries
 * what must survive between frames, above all lastFrameTick, from which CompensatePausedTime
 * measures how far to push timers on. The order matters, since later steps rely on the player,
 * pool and world checked earlier.
 */
#include "runtime/tick.h"

#include <optional>

#include "phone/activities.h"
#include "phone/meal_scene.h"
#include "phone/ped_holds.h"
#include "phone/phone_state.h"
#include "runtime/controls.h"
#include "runtime/frame_schedule.h"
#include "runtime/hooks.h"
#include "runtime/host/game.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/render_frame.h"
#include "runtime/settings.h"
#include "runtime/startup.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "street/ambient_lines.h"
#include "street/battery_event.h"
#include "street/combat.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_attacks.h"
#include "street/robbery.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/street_requests.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/routines.h"
#include "world/spawning.h"
#include "world/runtime_reset.h"
#include "world/world.h"

// Zero in a deadline field means due at once, because IsTickReached treats 0 as reached.
TickState tickState;

namespace {
constexpr uint16_t kPhonePadLockBit = 0x4000;
constexpr int32_t kMaxPoolSize = 9999;
constexpr const char* kFreeRoamHint = "ALT: odaklan / G-H-J-R: etkilesim / F6: gunluk";

bool PoolUsable(const host::HostPool& pool) {
    return pool.present && pool.objects != 0 && pool.flags != 0 && pool.size >= 1 && pool.size <= kMaxPoolSize;
}

// What the game's pause or menu takes away from a running frame.
void RunPausedBranch() {
    ClosePhone();
    ResetVoicePlayer();
    ClearTypedCheatBuffer();
    ClearFocus();
    CompensatePausedTime(host::OsTickCount());
    StopEatTasks(host::HostPedPool(), true);
}

// Unlike the pause branch this shifts no timers. Setting lastFrameTick to the current tick keeps
// the time spent dead from being counted as paused time later.
void RunDeathTeardown(const host::HostPool& pool, host::HostAddress player) {
    RestoreAllPedBehaviourFlags(pool);
    SuppressNativeDealerPrompt(pool, player, false);
    ClosePhone();
    ResetVoicePlayer();
    ResetAllEvents();
    ReleaseActivity(true);
    ReleaseMeetingPeds();
    ReleaseDropOffPeds();
    ReleaseAllPedHolds();
    ClearFocus();
    tickState.lastFrameTick = host::OsTickCount();
}

// The one-time teardown at the first frame of a story mission.
void SuspendForStory(const host::HostPool& pool) {
    ResetSceneEvents();
    tickState.storySuspended = 1;
    CancelRecognitionApproach();
    ResetGangAttack(true);
    ResetGangTable();
    ClosePhone();
    ResetVoicePlayer();
    StopExpiredPedTasks(pool, true);
    ResetAllEvents();
    AbortPartnerTask();
    if (NonPoolActivityRunning()) ReleaseActivity(false);
    ReleaseRoutineWalkers();
    ReleaseMeetingPeds();
    ReleaseDropOffPeds();
    ReleaseAllPedHolds();
    StopEatTasks(pool, true);
    ClearDeferredReactions();
    ClearSpawnRequest();
    ClearFocus();
    HideSubtitle();
    statusEnd = 0;
    // Saves only when there are unsaved changes, after the resets above have run.
    if (worldDirty) SaveArchive();
    AppendLogLine("STORY suspended all social gameplay.");
}

// Runs once per session, until ResetTickForSession clears freeRoamStarted. The settings must be
// read before the side event clock is set from them: the default 45 seconds becomes 45000 ms.
void StartFreeRoam(uint32_t now) {
    tickState.freeRoamStarted = 1;
    tickState.lastFrameTick = now;
    ReadFreeRoamSettings();
    ResetSideEventClock(freeRoamSettings.firstEventSeconds * 1000u);
    ShowStatusMessage(kFreeRoamHint);
    AppendLogLine("GAMEPLAY active; social/robbery/side events enabled.");
}

// Compares health with the previous frame's value and marks a known attacker as an offender. A
// drop of kDamageThreshold or less is ignored, and a negative stored value means there is no
// earlier reading to compare with.
void WatchDamageToPlayer(const host::HostPool& pool, host::HostAddress player) {
    float health = host::HostPedHealth(player);
    if (tickState.lastPlayerHealth >= 0.0f && tickState.lastPlayerHealth > health + kDamageThreshold) {
        host::HostAddress attacker = host::HostPedLastDamager(player);
        std::optional<PedRef> ref = attacker != 0 ? RefOfLivePed(pool, attacker) : std::nullopt;
        if (ref) {
            uint32_t id = PersonIdForPed(*ref);
            // Person ids start at 1 and 0 means unknown, so id 1 is world.persons[0]; the upper
            // bound keeps an id without a record from indexing past the end.
            if (id != 0 && id <= world.persons.size() && host::HostPedType(attacker) == kOffenderPedType) {
                const PersonRecord& person = world.persons[id - 1];
                // Someone who was provoked, was robbed or has a feud is not marked for hitting
                // back.
                if (person.provocations == 0 && person.robbed == 0 && person.feud == 0) {
                    MarkActiveOffender(id, host::OsTickCount() + kOffenderMarkMs);
                }
            }
        }
    }
    tickState.lastPlayerHealth = health;
}

bool GameWindowInFront() { return host::OsForegroundWindowProcessId() == host::OsCurrentProcessId(); }

void RunNaturalRestore(uint32_t, const host::HostPool&, host::HostAddress) {
    // Will pick a known person 35..85 m away from the cells around the player,
    // in rotation, and request its spawn.
}
}  // namespace

// Unsigned subtraction keeps this right when the tick counter wraps: deadline 0xFFFFFF00 and now
// 0x10 differ by 0x110, so it is reached, while now 100 against deadline 200 gives 0xFFFFFF9C, so
// it is not. It holds while the two lie less than about 24.8 days apart.
bool IsTickReached(uint32_t now, uint32_t deadline) { return deadline == 0 || now - deadline <= 0x7FFFFFFFu; }

bool IsHostScriptBusy() { return host::HostScriptStateBusy(); }

bool IsStoryActive() { return host::HostMissionFlagSet() || host::HostMissionFunctionBusy() || IsHostScriptBusy(); }

// Called on every paused frame, so each call shifts timers only by the time since the last one:
// from 10000 to 10016 adds 16 ms. Storing now at once keeps the same span from being added twice.
// With no earlier frame the shift is 0.
void CompensatePausedTime(uint32_t now) {
    uint32_t paused = tickState.lastFrameTick != 0 ? now - tickState.lastFrameTick : 0;
    ShiftBatteryEventTimers(paused, now);
    ShiftSideRequestTimers(paused);
    tickState.lastFrameTick = now;
    ShiftLifeOfferTimers(paused);
}

void UpdateFrame() {
    if (pluginDisabled) return;

    // Comes before the pause check, so the close key also works on a frame that is paused.
    if (phoneOpen && !phoneKeyCapture && IsControlHeld(CTRL_PHONE_CLOSE)) ClosePhone();

    if (host::HostPausedOrInMenu()) {
        RunPausedBranch();
        return;
    }

    host::HostAddress player = host::HostGetPlayerPed();
    host::HostPool pool = host::HostPedPool();
    if (player == 0 || !PoolUsable(pool)) {
        RestoreAllPedBehaviourFlags(pool);
        return;
    }

    if (host::HostPedArea(player) == 0) RelockEntrances();

    // Must come before the worldActive test, or a profile waiting to be applied would be held back
    // while no world is active.
    if (pendingProfile != PENDING_NONE) ApplyPendingProfile();
    if (!worldActive) return;

    if (host::HostPedHealth(player) <= 0.0f) {
        RunDeathTeardown(pool, player);
        return;
    }

    if (!phoneOpen) {
        host::HostAddress pad = host::HostPad0();
        // Clears only the phone's own bit in the lock word, leaving locks held by others in place.
        if (pad != 0) {
            host::HostSetPadLockWord(pad, static_cast<uint16_t>(host::HostPadLockWord(pad) & ~kPhonePadLockBit));
        }
    }

    uint32_t gameMs = host::HostGameMilliseconds();
    // The game's clock running backwards is taken as a sign that another session has begun.
    if (gameMs < tickState.lastGameMs) ResetSessionState();
    tickState.lastGameMs = gameMs;

    uint32_t now = host::OsTickCount();
    // Leaves out the script-busy state, which UpdateCombatAI receives as a separate argument;
    // IsStoryActive combines all three.
    bool missionBusy = host::HostMissionFlagSet() || host::HostMissionFunctionBusy();
    bool story = IsStoryActive();
    UpdateCombatAI(pool, player, missionBusy, IsHostScriptBusy());
    SetNativeSolicitationGuard(!story);

    if (story) {
        SuppressNativeDealerPrompt(pool, player, false);
        ClearTypedCheatBuffer();
        // Forgets the health reading, so damage taken during the mission is not blamed on someone
        // at the first free-roam frame.
        tickState.lastPlayerHealth = -1.0f;
        // The flag makes the full teardown run once per mission, while the lines around it run on
        // each story frame.
        if (!tickState.storySuspended) SuspendForStory(pool);
        tickState.lastFrameTick = now;
        return;
    }

    if (tickState.storySuspended) {
        tickState.lastFrameTick = now;
        tickState.storySuspended = 0;
        AppendLogLine("STORY resumed free roam.");
    }

    if (!tickState.freeRoamStarted) StartFreeRoam(now);

    WatchDamageToPlayer(pool, player);

    if (IsTickReached(now, tickState.nextRegistrationTick)) {
        RegisterAmbientPedestrians(pool, player);
        MarkStaleStreetContacts(pool, player);
        tickState.nextRegistrationTick = now + kRegistrationIntervalMs;
    }

    StopEatTasks(pool, false);
    StopExpiredPedTasks(pool, false);
    RunDeferredReactions(pool, player);
    RestorePendingIdentity(pool, player, false);

    if (startupSettings.autoRestore && !SpawnRequestPending() && IsTickReached(now, tickState.nextNaturalRestoreTick) &&
        host::HostPedArea(player) == 0 && HasSpawnRoom(pool, false)) {
        RunNaturalRestore(now, pool, player);
    }

    // Checked this late so that registration, task expiry and deferred reactions go on while the
    // window is in the background; only input, voice and the frame schedule stop.
    if (!GameWindowInFront()) {
        ClosePhone();
        ResetVoicePlayer();
        ClearTypedCheatBuffer();
        ClearFocus();
        CompensatePausedTime(now);
        return;
    }

    UpdateFrameSchedule(now, pool, player);
}

// Leaves storySuspended and restoreRotation alone; the latter has its own reset after a load.
void ResetTickForSession() {
    tickState.lastPlayerHealth = -1.0f;
    tickState.nextNaturalRestoreTick = 0;
    tickState.nextRegistrationTick = 0;
    tickState.lastGameMs = 0;
    tickState.lastFrameTick = 0;
    tickState.freeRoamStarted = 0;
}

void ResetTickAfterLoad() { tickState.restoreRotation = 0; }

void ResetTickForNewProcess() { tickState = TickState{}; }
