/*
 * Takes the plug-in's running state down and builds it up again around a change of World.
 * ResetSessionState ends what is in progress, from ped holds to timers and on-screen messages;
 * LoadGameHook runs it before the game's own load, while the old session still exists.
 * ResetRuntimeAfterLoad needs the new World already bound, because it derives households, person
 * fields and indexes from its records.
 */
#include "plugin/runtime_reset.h"

#include "runtime/controls.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/pregnancies.h"
#include "world/profiles.h"
#include "world/reference_index.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/held_ped_tasks.h"
#include "phone/meal_scene.h"
#include "phone/messages.h"
#include "phone/phone_state.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "society/street_life.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/gang_attacks.h"
#include "street/gang_standoffs.h"
#include "street/robbery.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/street_requests.h"
#include "street/traffic.h"
#include "plugin/frame_schedule.h"
#include "plugin/hooks.h"
#include "plugin/render_frame.h"
#include "plugin/tick.h"

namespace {
constexpr uint32_t kDefaultSideEventThresholdMs = 45000;
}  // namespace

void ResetSessionState() {
    host::HostPool pool = host::HostPedPool();
    ClearControlStates();
    RestoreAllPedBehaviourFlags(pool);
    ResetSceneEvents();
    SuppressNativeDealerPrompt(pool, 0, false);
    ResetAmbientLinesForSession();  // the approach, recent lines, cooldowns and outfit watch
    SetNativeSolicitationGuard(false);
    ResetTrafficReactions();
    ResetSocialStreetLife();
    ClearTypedCheatBuffer();
    paidOffenders.clear();
    activeOffenders.clear();
    tickState.lastPlayerHealth = -1.0f;
    RemovePickupBlip();
    ReleaseActivity(false);
    ReleaseRoutineWalkers();
    ResetFrameSchedule();   // the clock step resynchronises; night requests may come at once
    ReleasePhonePadHold();  // the phone closes without running ClosePhone
    ReleaseMeetingPeds();
    // The identities are read from the list, so their holds are released before it is cleared.
    // ReleaseAllPedHolds then takes whatever holds remain.
    for (const DropOffEntry& entry : dropOffList) ReleasePedHoldsOf(entry.identity);
    dropOffList.clear();
    ReleaseAllPedHolds();
    ResetVoicePlayer();
    ResetAllEvents();
    StopExpiredPedTasks(pool, true);
    StopEatTasks(pool, true);
    ClearDeferredReactions();
    ResetPedBindings();
    restoredSet.clear();
    ClearSpawnRequest();
    streetHoldList.clear();
    ResetStreetActionsForSession();  // the encounters, the reaction trend, the focus and the shared cooldown
    pendingTexts.clear();
    ClearInviteCooldowns();
    ResetStandoffTimers();
    ResetNightCalls();
    ResetTickForSession();
    // Set directly, because ClosePhone is not run here; ReleasePhonePadHold above has already let
    // go of the pad.
    phoneOpen = 0;
    HideSubtitle();
    // RenderFrame takes 0 as no banner, so a message still showing disappears. One meant to
    // outlast the reset must be set after it.
    statusEnd = 0;
}

void ResetRuntimeAfterLoad() {
    ResetSpatialIndex();
    RebuildHouseholds(world);
    spawnCooldowns.clear();
    restoredSet.clear();
    ResetTickAfterLoad();
    reunionIdentity = 0;
    ResetRoutinesAfterLoad();
    ResetConsequencesAfterLoad();
    ResetRequestsAfterLoad();
    ClearInviteCooldowns();
    ResetPhoneState();
    ResetSideEventClock(kDefaultSideEventThresholdMs);
    // Emptied before the loop below fills it again, or persons of the previous World would remain
    // in it.
    ClearExpectingPersons();
    for (PersonRecord& record : world.persons.AllForWriting()) {
        if (record.pregnancy == 1) NoteExpectingPerson(record.id);
        // The range tests must stand before the table lookup, since the model is used as its
        // index. A negative entry leaves the record's own value alone; 0 stores 0 and a positive
        // entry stores 1.
        if (record.present && record.model >= 0 && record.model <= kMaxPedModel &&
            femaleByModel[static_cast<size_t>(record.model)] >= 0) {
            record.female = femaleByModel[static_cast<size_t>(record.model)] != 0 ? 1 : 0;
        }
        // Runs for every record, present or not, and after the female field has been settled.
        UpdatePersonCell(record);
    }
    // The indexes play asks for, built now as part of the load the player
    // waits for anyway, and not by the first frame that needs them.
    RefreshReferenceIndex(world);
    RefreshPositionIndex(world);
    RefreshPersonSets(world, PERSONS_CONTACTS);
    RefreshPersonSets(world, PERSONS_BLANK);
    // Makes DrawPhone rebuild its list at the next draw; otherwise the previous World's page could
    // stay up to 250 ms.
    phoneRedraw = 1;
    // Cleared last, so the corrections made above do not count as unsaved changes. They are
    // derived from the model and are made again on the next load. LoadGameHook writes the archive
    // only while this flag is set.
    worldDirty = 0;
}
