/*
 * Runs one frame in a fixed order, because later steps read what earlier ones decide. The game
 * clock and typed letters come first, then voices and the native conversation, then the free-roam
 * decision that gates side events and revenge. The features, the timed autosave and the log
 * follow, and the player's controls come last. The last seen minute, the key latches and the next
 * due ticks are carried between frames in frameSchedule. A running night stay ends the frame
 * early, and so does toggling the phone.
 */
#include "plugin/frame_schedule.h"

#include <algorithm>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/keyboard_frame.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "runtime/world_queries.h"
#include "world/held_checkpoints.h"
#include "world/person_queries.h"
#include "world/pregnancies.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/meetings.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"
#include "society/feuds.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "society/street_life.h"
#include "street/ambient_lines.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/honor.h"
#include "street/robbery.h"
#include "street/running_requests.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/street_overlay.h"
#include "street/street_requests.h"
#include "street/traffic.h"
#include "plugin/profile_switch.h"
#include "plugin/render_frame.h"
#include "plugin/tick.h"

FrameScheduleState frameSchedule;

namespace {
constexpr int kFirstLetterKey = 'A';
constexpr float kReunionOffsetX = 8.0f;

void AdvanceGameClock() {
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    int32_t m = hour * 60 + minute;
    // With no earlier minute known (-1), this frame only records the time and counts nothing.
    if (frameSchedule.lastMinuteOfDay >= 0) {
        const int32_t day = static_cast<int32_t>(kMinutesPerDay);
        // Adding a day before the modulo carries the step over midnight: from 23:58 (1438) to
        // 00:01 (1) gives 3. A clock set back by 5 minutes gives 1435, which is above the limit
        // and is not counted.
        int32_t d = (m - frameSchedule.lastMinuteOfDay + day) % day;
        if (d >= 1 && d <= kMaxCountedMinuteStep) {
            world.clock = AddMinutesClamped(world.clock, static_cast<uint32_t>(d));
            worldDirty = 1;
            AdvancePregnancies(world, static_cast<uint32_t>(d));
        }
    }
    // Recorded even when the step was not counted, so counting resumes from the new time after a
    // jump.
    frameSchedule.lastMinuteOfDay = m;
}

void FeedTypedLetters(uint32_t now) {
    for (int i = 0; i < 26; ++i) {
        bool down = KeyDownNow(kFirstLetterKey + i);
        uint8_t& latch = frameSchedule.letterLatches[static_cast<size_t>(i)];
        // The conversation is asked only for a key just pressed.
        if (down && !latch && !phoneOpen && !host::HostNativeConversationActive() &&
            MatchTypedCheat(static_cast<char>(kFirstLetterKey + i), now)) {
            world.honor = kMaxHonor;
            PushHonorSound(+1);
            ShowStatusMessage("HONOR_CHEAT");
            worldDirty = 1;
            SaveArchiveSoon();
            AppendLogLine("HONOR cheat activated");
        }
        // The latch follows the key while the phone is open too, so a letter still held when the
        // phone closes is not taken for a new press.
        latch = down ? 1 : 0;
    }
    if (phoneOpen) ClearTypedCheatBuffer();
}

// The game's own street conversation gives way to the persons' own lines.
void HandleNativeConversation(const host::HostPool& pool, host::HostAddress player) {
    if (!host::HostNativeConversationActive()) {
        host::HostSetNativeConversationStamp(host::HostGameMilliseconds());
        return;
    }
    host::HostAddress partner = host::HostNativeConversationPartner();
    // The conversation is ended when it has no partner, or when the partner is a live, eligible
    // ped with a person identity. With any other partner it runs on.
    bool endIt = partner == 0;
    if (!endIt) {
        std::optional<PedRef> ref = RefOfLivePed(pool, partner);
        endIt = ref && IsEligibleAmbientPed(partner, player) && PersonIdForPed(*ref) != 0;
    }
    if (endIt) {
        host::HostEndNativeConversation();
        host::HostSetNativeConversationStamp(host::HostGameMilliseconds());
    }
}

bool PlayerOnFootOrDriving(host::HostAddress player) {
    return !host::HostPedInVehicle(player) || PlayerVehicleIfDriver(player) != 0;
}

bool DecideFreeRoam(host::HostAddress player) {
    return !host::HostNativeConversationActive() && host::HostPedArea(player) == 0 && !ServiceVisitRunning() &&
           !RescueRunning() && !PairTalkRunning() && PlayerOnFootOrDriving(player) && !IsPedUnavailable(player) &&
           !phoneOpen && host::HostPlayerWantedLevel() == 0;
}

// Asked twice by RunSideEvents, because a night request started in between can make a help
// interaction active and must then keep a side event from starting as well.
bool SideEventsMayRun() { return freeRoamSettings.sideEvents && frameSchedule.freeRoam && !AnyHelpInteractionActive(); }

void RunSideEvents(uint32_t now, const host::HostPool& pool, host::HostAddress player) {
    if (!SideEventsMayRun()) return;
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    // The night hours run from 21:00 to 4:59.
    if (!focusActive && IsTickReached(now, frameSchedule.nextNightRequestTick) &&
        IsTickReached(now, nightCallCooldownTick) && (hour < 5 || hour > 20)) {
        // Set before the attempt, so a request that cannot start is tried again after a second and
        // not in every frame.
        frameSchedule.nextNightRequestTick = now + kNightRequestRetryMs;
        if (StartStreetRequest(pool, player, kNightCallKind)) ScheduleNextSideEvent(now);
    }
    if (!SideEventsMayRun()) return;
    // Enough free-roam time must have built up, and any street line cooldown must be over by 5
    // seconds: a cooldown ending at tick 100000 allows an event from 105000. A cooldown tick of 0
    // means there is none to wait for.
    if (sideEventClock.freeRoamMs >= sideEventClock.threshold && !focusActive &&
        (interactionCooldownTick == 0 || IsTickReached(now, interactionCooldownTick + kSideEventAfterLineMs))) {
        TryStartSideEvent(pool, player);
    }
}

// Focus from a car only while it stands (almost) still.
bool FocusPossible(host::HostAddress player) {
    // Gaining focus closes the phone, so focus is refused while a message is being composed.
    if (phoneOpen && phoneState.page == PAGE_COMPOSE) return false;
    if (host::HostPedInVehicle(player)) {
        host::HostAddress vehicle = PlayerVehicleIfDriver(player);
        // A passenger gets no focus, whatever the speed.
        if (vehicle == 0) return false;
        host::HostVec3 v = host::HostVehicleMoveSpeed(vehicle);
        // Comparing squares saves the root; the limit 0.0009 stands for a speed of 0.03.
        if (v.x * v.x + v.y * v.y + v.z * v.z >= kStandingSpeedSq) return false;
    }
    return IsControlHeld(CTRL_FOCUS);
}

struct ControlEdges {
    bool phone = false;
    bool contacts = false;
    bool meetings = false;
    bool reunion = false;
    bool save = false;
    bool greet = false;
    bool provoke = false;
    bool defuse = false;
    bool rob = false;
};

// Reads every control in each call, even if its edge goes unused, so the latches keep up and a
// held key does not count as a fresh press later.
ControlEdges ReadControlEdges() {
    ControlEdges edges;
    edges.phone = ControlPressedOnce(CTRL_PHONE, frameSchedule.phoneLatch);
    edges.contacts = ControlPressedOnce(CTRL_CONTACTS, frameSchedule.contactsLatch);
    edges.meetings = ControlPressedOnce(CTRL_MEETINGS, frameSchedule.meetingsLatch);
    bool f9 = KeyDownNow(kReunionKey);
    // The reunion key is read raw, so its edge is worked out here: down now and up at the previous
    // reading.
    edges.reunion = f9 && !frameSchedule.reunionKeyDown;
    frameSchedule.reunionKeyDown = f9 ? 1 : 0;
    edges.save = ControlPressedOnce(CTRL_SAVE, frameSchedule.saveLatch);
    edges.greet = ControlPressedOnce(CTRL_GREET, frameSchedule.greetLatch);
    edges.provoke = ControlPressedOnce(CTRL_PROVOKE, frameSchedule.provokeLatch);
    edges.defuse = ControlPressedOnce(CTRL_DEFUSE, frameSchedule.defuseLatch);
    edges.rob = ControlPressedOnce(CTRL_ROB, frameSchedule.robLatch);
    return edges;
}

void RunFocusAndStreetActions(const ControlEdges& edges, const host::HostPool& pool, host::HostAddress player) {
    if (!FocusPossible(player)) {
        // The target is dropped together with the focus, so no later step acts on a person the
        // player no longer looks at.
        focusActive = 0;
        focusTarget = FocusTarget{};
        return;
    }
    focusActive = 1;
    ClosePhone();
    SelectFocusTarget(pool, player);
    // The gang handler is asked first and, when it takes the action, the ordinary street action is
    // skipped. It is told only whether the press was a provocation, so greet and defuse look alike
    // to it.
    if ((edges.greet || edges.provoke || edges.defuse) && focusTarget.identity != 0 &&
        IsPedRefValid(pool, focusTarget.ped) && HandleGangMemberAction(pool, player, focusTarget.ped, edges.provoke)) {
        return;
    }
    // One action at most runs per frame; for keys pressed together the order is rob, defuse,
    // greet, provoke.
    if (edges.rob) {
        TryRobFocusedPerson(pool, player);
    } else if (edges.defuse) {
        HandleStreetAction(pool, player, DEFUSE);
    } else if (edges.greet) {
        HandleStreetAction(pool, player, GREET);
    } else if (edges.provoke) {
        HandleStreetAction(pool, player, PROVOKE);
    }
}

// The person whose contact page the phone shows is the one the reunion key
// brings back (until another page is shown, or a reunion completes).
void NoteReunionChoice() {
    // Nothing is cleared on other pages, so the choice outlives a closed phone and the reunion key
    // works on the street.
    if (phoneOpen && phoneState.page == PAGE_CONTACT && IsValidPersonId(world, phoneState.selectedId)) {
        reunionIdentity = phoneState.selectedId;
    }
}

void RequestReunion(const host::HostPool& pool, host::HostAddress player) {
    if (!startupSettings.enableReunion || reunionIdentity == 0 || !HasSpawnRoom(pool, false)) return;
    host::HostVec3 p = GetEntityPosition(player);
    // The offset along the world's x axis keeps the person from appearing on top of the player.
    p.x += kReunionOffsetX;
    RequestPersonSpawn(reunionIdentity, p, true, SPAWN_NATURAL);
}
}  // namespace

void UpdateFrameSchedule(uint32_t now, const host::HostPool& pool, host::HostAddress player) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. Without an earlier frame the delta is 0.
    uint32_t frameDelta = tickState.lastFrameTick != 0 ? now - tickState.lastFrameTick : 0;

    AdvanceGameClock();
    FeedTypedLetters(now);

    if (voicePlayer.speakingIdentity != 0 && !IsIdentityNearPlayer(voicePlayer.speakingIdentity, pool, player))
        DropPedestrianLine();
    UpdateVoicePlayer(host::HostAudioVolume());

    SuppressNativeDealerPrompt(pool, player, freeRoamSettings.modTalkOverNative != 0);
    if (freeRoamSettings.modTalkOverNative) HandleNativeConversation(pool, player);
    // Asked again because the step above may just have ended the conversation. Only one that goes
    // on closes the phone and silences the mod's voices and subtitles.
    if (host::HostNativeConversationActive()) {
        ClosePhone();
        ResetVoicePlayer();
        HideSubtitle();
        focusTarget.identity = 0;
    }

    UpdateBatteryRepair(pool, player);
    ContinueSideRequest(pool, player, now);

    // Decided once here and reused by the free-roam clock, the revenge gate and the side events,
    // so they agree even if a later step changes the phone or the wanted level.
    frameSchedule.freeRoam = DecideFreeRoam(player);
    UpdateStreetRequestSession(pool, player, frameDelta);
    // A stay's clock jump is no played time for the World's clock.
    if (const int32_t jumped = TakeClockJumpMinute(); jumped >= 0) frameSchedule.lastMinuteOfDay = jumped;

    if (NightStayRunning()) {
        ClearFocus();
        // This early return skips the update further down; without it the whole stay would count
        // as one huge frame delta afterwards.
        tickState.lastFrameTick = now;
        return;
    }

    UpdateHelpEventMarker();
    UpdateFeudAttacks(pool, player);
    UpdateAmbushOutcome(pool, player);
    UpdateGangStandoff(pool, player);
    bool revengeAllowed =
        freeRoamSettings.sideEvents && frameSchedule.freeRoam && !AnyHelpInteractionActive() && !focusActive;
    ProcessDueConsequences(pool, player, revengeAllowed);
    // The cap keeps a stall from bringing a side event closer: a frame of 4000 ms adds only 250.
    if (frameSchedule.freeRoam) sideEventClock.freeRoamMs += std::min(frameDelta, kMaxFreeRoamStepMs);
    tickState.lastFrameTick = now;

    UpdateAppointments(pool, player, frameDelta);
    UpdateSocialStreetLife(pool, player);
    UpdateKnownPersons(pool, player);
    UpdateRelationshipStates();
    UpdateRequestsAndBirthdays(pool, player);
    UpdateCommunityLife(pool, player);
    UpdateTrafficReactions(pool, player);
    UpdateAmbientLines(pool, player);

    RunSideEvents(now, pool, player);

    CollectCheckpointRetry();
    // The next tick moves only when there was something to write. After a quiet spell the first
    // change is thus saved at once, and steady changes are saved every 15 seconds.
    if ((worldDirty || !heldCheckpoints.empty()) && IsTickReached(now, frameSchedule.nextWorldFlushTick)) {
        // Written off this thread; a failure makes the World dirty again.
        if (worldDirty) StartAutosave();
        // The checkpoints game saves could not write yet, from their own
        // held texts, by the writer after the autosave.
        RetryHeldCheckpoints();
        frameSchedule.nextWorldFlushTick = now + kAutosaveIntervalMs;
    }
    if (IsTickReached(now, frameSchedule.nextWorldLogTick)) {
        frameSchedule.nextWorldLogTick = now + kWorldLogIntervalMs;
        AppendLogLine("WORLD records=" + std::to_string(world.persons.size()));
        LogMissingVoiceFileCount();
    }

    ControlEdges edges = ReadControlEdges();
    RunFocusAndStreetActions(edges, pool, player);

    // Returning here keeps the press that toggles the phone from also reaching its input handling.
    // The key is ignored while focus is held, since focus closes the phone.
    if (edges.phone && !IsControlHeld(CTRL_FOCUS)) {
        TogglePhone(now);
        return;
    }
    PhoneHandleInput(player);
    if (legacyImportRequested) {
        // Cleared before the import runs, so one request leads to one attempt even if the import
        // throws.
        legacyImportRequested = 0;
        ImportLegacyWorld();
    }
    if (edges.meetings && phoneOpen) {
        phoneState.page = PAGE_MEETINGS;
        // The cursor starts at the top because the old row may not exist on the new page. If both
        // page keys are pressed in one frame, the contacts below win.
        phoneState.cursor = 0;
        phoneRedraw = 1;
    }
    if (edges.contacts && phoneOpen) {
        phoneState.page = PAGE_CONTACTS;
        phoneState.cursor = 0;
        phoneRedraw = 1;
    }
    if (edges.save) {
        ShowStatusMessage(SaveArchive() ? "Gunluk ve dunya kaydedildi." : "Kayit hatasi. Log dosyasina bak.");
    }
    // Comes after the phone input, so a contact page opened in this frame already counts for a
    // reunion press.
    NoteReunionChoice();
    if (edges.reunion) RequestReunion(pool, player);
}

void ResetFrameSchedule() {
    // The unknown minute makes the next frame record the time without counting a step. The key
    // latches are left alone, so a key held through the reset does not fire again.
    frameSchedule.lastMinuteOfDay = -1;
    frameSchedule.nextNightRequestTick = 0;
}

void ResetFrameScheduleForNewProcess() { frameSchedule = FrameScheduleState{}; }
