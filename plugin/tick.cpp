/*
 * Runs one frame of the plug-in, from the save copies through a row of early exits to the feature
 * schedule. UpdateFrame puts an autosave step before and after RunFrameSteps, which can return
 * from many places. The gates there stand in a fixed order: pause, usable player and pool, active
 * world, death, story mission, then the game window in front. Clocks, flags and the last seen
 * health live in tickState; lastFrameTick marks where the next time shift starts, so the death and
 * story branches move it on too.
 */
#include "plugin/tick.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/game.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/log.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "runtime/world_queries.h"
#include "world/ped_holds.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/meal_scene.h"
#include "phone/phone_state.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "street/ambient_lines.h"
#include "street/battery_event.h"
#include "street/combat.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_attacks.h"
#include "street/rescue.h"
#include "street/robbery.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/street_requests.h"
#include "plugin/frame_schedule.h"
#include "plugin/hooks.h"
#include "plugin/profile_switch.h"
#include "plugin/render_frame.h"
#include "plugin/runtime_reset.h"
#include "plugin/startup.h"

TickState tickState;

namespace {
constexpr const char* kFreeRoamHint = "ALT: odaklan / G-H-J-R: etkilesim / F6: gunluk";

// What the game's pause or menu takes away from a running frame.
void RunPausedBranch() {
    ClosePhone();
    ResetVoicePlayer();
    ClearTypedCheatBuffer();
    ClearFocus();
    // Called in each paused frame with a fresh tick, so the small shifts add up to the length of
    // the pause.
    CompensatePausedTime(host::OsTickCount());
    StopEatTasks(host::HostPedPool(), true);
}

// Repeated in every frame while the player's health is zero or less, so each call here must bear
// being made again with nothing left to release.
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
    // Keeps the time spent dead out of the next shift: a pause that follows counts only from this
    // tick.
    tickState.lastFrameTick = host::OsTickCount();
}

// The one-time teardown at the first frame of a story mission.
void SuspendForStory(const host::HostPool& pool) {
    ResetSceneEvents();
    // The caller tests this flag, which limits the teardown to the first story frame; the first
    // free-roam frame clears it.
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
    // Asked, not waited for: the mission starts without a stall and the
    // next frame's autosave step copies the World for the writer.
    if (worldDirty) SaveArchiveSoon();
    AppendLogLine("STORY suspended all social gameplay.");
}

// Runs again after ResetTickForSession has cleared freeRoamStarted, but not after a story mission,
// which leaves that flag set.
void StartFreeRoam(uint32_t now) {
    tickState.freeRoamStarted = 1;
    tickState.lastFrameTick = now;
    ReadFreeRoamSettings();
    // Seconds to milliseconds, so a setting of 90 gives 90000; the settings must have been read
    // just before.
    ResetSideEventClock(freeRoamSettings.firstEventSeconds * 1000u);
    ShowStatusMessage(kFreeRoamHint);
    AppendLogLine("GAMEPLAY active; social/robbery/side events enabled.");
}

// Finds damage by comparing health with the last frame's value. From 100 to 99.4 counts; from 100
// to 99.5 does not, as the drop must exceed 0.5.
void WatchDamageToPlayer(const host::HostPool& pool, host::HostAddress player) {
    float health = host::HostPedHealth(player);
    if (tickState.lastPlayerHealth >= 0.0f && tickState.lastPlayerHealth > health + kDamageThreshold) {
        host::HostAddress attacker = host::HostPedLastDamager(player);
        std::optional<PedRef> ref = attacker != 0 ? RefOfLivePed(pool, attacker) : std::nullopt;
        if (ref) {
            uint32_t id = PersonIdForPed(*ref);
            // Ids count from 1 and 0 means no person, hence the range test before the index id -
            // 1.
            if (id != 0 && id <= world.persons.size() && host::HostPedType(attacker) == kOffenderPedType) {
                const PersonRecord& person = world.persons[id - 1];
                if (person.provocations == 0 && person.robbed == 0 && person.feud == 0) {
                    MarkActiveOffender(id, host::OsTickCount() + kOffenderMarkMs);
                }
            }
        }
    }
    // Stored whether or not an attacker was found, so that one drop is judged in one frame only.
    tickState.lastPlayerHealth = health;
}

bool GameWindowInFront() { return host::OsForegroundWindowProcessId() == host::OsCurrentProcessId(); }

void RunNaturalRestore(uint32_t now, host::HostAddress player) {
    // Set before the search, so a pass that finds nobody also waits the full interval.
    tickState.nextNaturalRestoreTick = now + kNaturalRestoreIntervalMs;
    host::HostVec3 position = GetEntityPosition(player);
    uint32_t id = PickNaturalRestoreCandidate(now, position, host::HostPedArea(player));
    if (id != 0) {
        const PersonRecord& person = world.persons[id - 1];
        RequestPersonSpawn(id, host::HostVec3{person.position[0], person.position[1], person.position[2]}, false,
                           SPAWN_NATURAL);
    }
}
}  // namespace

// Walks the sorted ids once, starting at the rotation, and takes the first that passes every test.
// With ids 3, 7, 9 and a rotation of 4 the walk starts at index 4 % 3 = 1 and tries 7, 9, 3.
uint32_t PickNaturalRestoreCandidate(uint32_t now, const host::HostVec3& playerPosition, uint8_t playerArea) {
    static std::vector<uint32_t> ids;  // kept between passes: no allocation once grown
    ids.clear();
    // floor, not a bare cast: a cast rounds towards zero and would put -0.5 in cell 0 instead of
    // cell -1.
    int32_t cellX = static_cast<int32_t>(std::floor(playerPosition.x / kSpatialCellSize));
    int32_t cellY = static_cast<int32_t>(std::floor(playerPosition.y / kSpatialCellSize));
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) CollectCellIdentities(cellX + dx, cellY + dy, ids);
    }
    if (ids.empty()) return 0;  // the rotation does not advance
    std::sort(ids.begin(), ids.end());
    uint32_t chosen = 0;
    for (size_t i = 0; i < ids.size() && chosen == 0; ++i) {
        uint32_t id = ids[(tickState.restoreRotation + i) % ids.size()];
        if (id == 0 || id > world.persons.size() || HasActiveAppointment(world, id)) continue;
        auto cooldown = spawnCooldowns.find(id);
        if (cooldown != spawnCooldowns.end() && cooldown->second != 0 && !IsTickReached(now, cooldown->second))
            continue;
        const PersonRecord& person = world.persons[id - 1];
        // Both area tests together let through only persons in area 0 while the player is in area
        // 0 too.
        if (!person.present || !person.alive || person.area != playerArea || person.area != 0 || IsIdentityBound(id)) {
            continue;
        }
        float dx = person.position[0] - playerPosition.x;
        float dy = person.position[1] - playerPosition.y;
        float dz = person.position[2] - playerPosition.z;
        float planeSq = dx * dx + dy * dy;
        // Compares squares and needs no root: offsets of 40 and 30 give 2500 and pass, 30 and 10
        // give 1000 and are too near.
        if (planeSq < kNaturalRestoreMinDistanceSq || planeSq > kNaturalRestoreMaxDistanceSq ||
            std::fabs(dz) >= kNaturalRestoreMaxHeight) {
            continue;
        }
        chosen = id;
    }
    // Moves on by one even when nobody qualified, so the next pass starts from another id.
    ++tickState.restoreRotation;
    return chosen;
}

// The unsigned difference stays right when the tick counter wraps. A last tick of 5000 and a now
// of 5016 shift the timers by 16 ms; a last tick of 0 means no earlier frame and shifts nothing.
void CompensatePausedTime(uint32_t now) {
    uint32_t paused = tickState.lastFrameTick != 0 ? now - tickState.lastFrameTick : 0;
    ShiftBatteryEventTimers(paused, now);
    ShiftSideRequestTimers(paused);
    tickState.lastFrameTick = now;
    ShiftLifeOfferTimers(paused);
    ShiftRescueTimers(paused);
    ShiftServiceVisitTimers(paused);
}

namespace {

void RunFrameSteps() {
    // Stands before the gates, so the key also works in frames that end early.
    if (phoneOpen && PhoneCloseKeyAllowed() && IsControlHeld(CTRL_PHONE_CLOSE)) ClosePhone();

    if (host::HostPausedOrInMenu()) {
        RunPausedBranch();
        return;
    }

    host::HostAddress player = host::HostGetPlayerPed();
    host::HostPool pool = host::HostPedPool();
    if (player == 0 || !IsHostPoolUsable(pool)) {
        RestoreAllPedBehaviourFlags(pool);
        return;
    }

    if (host::HostPedArea(player) == 0) RelockEntrances();

    // Needs the player and pool checked above, and comes before the worldActive test so that a
    // profile that activates the world can use this same frame.
    if (pendingProfile != PENDING_NONE) ApplyPendingProfile();
    if (!worldActive) return;

    if (host::HostPedHealth(player) <= 0.0f) {
        RunDeathTeardown(pool, player);
        return;
    }

    // A closed phone holds no pad bit; a lock the game set itself stays.
    if (!phoneOpen) ReleasePhonePadHold();

    uint32_t gameMs = host::HostGameMilliseconds();
    // The game's clock running backwards, say from 600000 to 1200, is taken as a new session. The
    // new value is stored after the reset, which could otherwise wipe it.
    if (gameMs < tickState.lastGameMs) ResetSessionState();
    tickState.lastGameMs = gameMs;

    uint32_t now = host::OsTickCount();
    bool missionBusy = host::HostMissionFlagSet() || host::HostMissionFunctionBusy();
    bool story = IsStoryActive();
    // Placed before the story gate, so it runs during missions as well.
    UpdateCombatAI(pool, player, missionBusy, IsHostScriptBusy());
    SetNativeSolicitationGuard(!story);

    if (story) {
        SuppressNativeDealerPrompt(pool, player, false);
        ClearTypedCheatBuffer();
        // Unknown again, so health lost in the mission is not taken for damage in the first
        // free-roam frame.
        tickState.lastPlayerHealth = -1.0f;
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
        RunRegistrationPass(pool, player);
        MarkStaleStreetContacts(pool, player);
        // Counted from now rather than from the old due time, so a long frame is not followed by a
        // burst of catch-up passes.
        tickState.nextRegistrationTick = now + kRegistrationIntervalMs;
    } else {
        ContinueRegistrationPass(pool);
    }

    StopEatTasks(pool, false);
    StopExpiredPedTasks(pool, false);
    RunDeferredReactions(pool, player);
    RestorePendingIdentity(pool, player, false);
    ReleaseHoldsOfEndedSpawns();

    // A pending request or an interior leaves the due time alone, so the pass runs in the first
    // frame after the obstacle is gone.
    if (startupSettings.autoRestore && !SpawnRequestPending() && IsTickReached(now, tickState.nextNaturalRestoreTick) &&
        host::HostPedArea(player) == 0) {
        if (HasSpawnRoom(pool, false)) {
            RunNaturalRestore(now, player);
        } else {
            // No room (a full pool, or enough persons restored): looked at
            // again with the next registration pass, not by a walk over the
            // pool's slots in every frame.
            tickState.nextNaturalRestoreTick = now + kRegistrationIntervalMs;
        }
    }

    // Comes after registration and the task clean-up, which therefore go on while another window
    // is in front; only the feature schedule is skipped.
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

}  // namespace

void UpdateFrame() {
    if (pluginDisabled) return;
    // Every key the frame asks about is read once, whoever asks.
    KeyboardFrame keyboard;

    // Every frame, paused, in a story or in free roam: the saves asked for
    // since the last frame are copied here, once.
    ServiceAutosave();
    // Kept as a function of its own so that its early returns still lead to the save copy below.
    RunFrameSteps();
    // And the ones this frame's steps asked for, before the frame ends.
    CopySaveAskedThisFrame();
}

// Leaves storySuspended and restoreRotation as they are. With lastGameMs at 0 no clock value can
// be lower, so the next frame does not ask for another session reset.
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
