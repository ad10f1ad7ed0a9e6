/*
 * Starts, ends and scores the one outing that can run with a contact, all of it through the shared
 * activityState. StartActivity checks the person, fills that state and takes a hold on the ped;
 * the per-frame update then runs the outing until it succeeds or fails. A successful or sour end
 * goes through FinishActivity, which scores the mood and then releases; a broken-off one goes
 * straight to ReleaseActivity, which can charge the failure itself. Since the release resets
 * activityState, code that still needs the partner, kind or ped must copy them first. The
 * companion guard and the odometer used by the frame update are here too.
 */
#include "phone/activities.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/status_banner.h"
#include "world/encounters.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/social_predicates.h"
#include "world/week_stats.h"
#include "phone/held_ped_tasks.h"
#include "phone/messages.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "society/routines.h"
#include "street/honor.h"
#include "street/street_requests.h"

ActivityState activityState;
std::vector<DropOffEntry> dropOffList;

namespace {
// The attend task that keeps the partner by CJ: 60 s within 4 m.
constexpr int32_t kPartnerAttendMs = 60000;
// Native attack task types the guard clears from slots 1..3.
constexpr int32_t kFirstNativeAttackType = 1000;
// Both ends belong to the range: the guard leaves a task alone below 1000 or above 1005.
constexpr int32_t kLastNativeAttackType = 1005;
// The guard's loop runs from here up to kPlugInPrimarySlot, so slot 0 is left untouched.
constexpr int32_t kFirstGuardedSlot = 1;
constexpr uint8_t kGuardFlagBit = 0x01;
// What an outing leaves on the person.
constexpr int32_t kFailedAffinity = 6;
// Unsigned like the grievance it is added to; std::min takes two values of one type.
constexpr uint32_t kFailedGrievance = 6;
constexpr int32_t kGoodAffinity = 5;
constexpr uint32_t kGoodGrievance = 5;
constexpr uint32_t kOutingEncounterWeight = 2;
constexpr uint32_t kOutingEncounterKind = 10;
// Tested after the gain of a good outing, so a person who came with 40 already reaches it.
constexpr int32_t kRomanceAffinity = 45;
constexpr uint32_t kMaxRomanceLevel = 3;
constexpr uint32_t kFlagOutingDone = 1u << 2;
constexpr uint32_t kOutingBusyMinutes = 180;
const char* const kGoodOutingMails[] = {"MAIL_GOOD_OUTING", "MAIL_GOOD_OUTING_1", "MAIL_GOOD_OUTING_2",
                                        "MAIL_GOOD_OUTING_3"};
// Indexed by ActivityKind, so the order must follow that enum.
const char* const kStartLines[] = {"ACT_MEAL_START", "ACT_POOL_START", "ACT_DRIVE_START", "ACT_WALK_START"};

// Identities count from 1: id 1 is persons[0]. Zero and ids past the end give null, which callers
// must check.
PersonRecord* PersonOf(uint32_t id) {
    if (id == 0 || id > world.persons.size()) return nullptr;
    return &world.persons[id - 1];
}

// An outing succeeds with a mood of 0 or more, so a wary start at -1 fails unless something lifts
// it. Honor 40 gives 1, -40 gives -1, and -39 to 39 give 0.
int32_t StartingMood(int32_t honor) {
    if (honor >= kWarmHonor) return 1;
    if (honor <= kWaryHonor) return -1;
    return 0;
}

std::string IdentityKindText(uint32_t id, uint32_t kind) {
    return "identity=" + std::to_string(id) + " activity=" + std::to_string(kind);
}

// The failure cost of one appointment on its person.
void ApplyFailureCost(Appointment& appointment, PersonRecord& person) {
    // Leaving APPT_DUE is what keeps the same appointment from being charged a second time.
    appointment.state = APPT_CANCELLED;
    person.affinity = std::max(person.affinity - kFailedAffinity, kAffinityFloor);
    person.flags |= kFlagArgued;
    person.grievance = std::min(person.grievance + kFailedGrievance, kGrievanceCap);
}

// Takes the first one in list order when a person has several due.
Appointment* DueAppointmentOf(uint32_t id) {
    for (Appointment& a : world.appointments) {
        if (a.personId == id && a.state == APPT_DUE) return &a;
    }
    return nullptr;
}
}  // namespace

uint32_t ActivityPartnerIdentity() { return activityState.partner; }

// Points into the shared state itself, so a task written through it becomes the activity's task.
PedTaskRef* ActivityPartnerTask() { return activityState.partner != 0 ? &activityState.partnerPed : nullptr; }

bool NonPoolActivityRunning() { return activityState.partner != 0 && activityState.kind != ACTIVITY_POOL; }

bool IsActivityKindRunning(uint32_t kind) { return activityState.partner != 0 && activityState.kind == kind; }

void ChangeActivityMood(int32_t delta) {
    if (activityState.partner != 0) activityState.mood += delta;
}

// All refusals come before the first change, so a refused start leaves the person, the hold and
// the state as they were. The exception is a ceremony that won't start, which is rolled back by a
// release.
bool StartActivity(Appointment& appointment, const PedRef& ped, uint32_t identityId, std::string* refusal) {
    PersonRecord* person = PersonOf(identityId);
    if (person == nullptr || activityState.partner != 0 || LifeOfferActive()) return false;
    // The anger and grievance limits match the ones that end a running activity; a looser test
    // here would let an outing start and end on its first update.
    if (!person->alive || !person->present || person->blocked || person->robbed || person->anger >= 30 ||
        person->grievance >= 40) {
        return false;
    }
    ReleaseRoutineWalker(identityId);
    // The warnings are kept on the person, not in the activity state, so without this they would
    // carry over from an earlier drive.
    person->driveWarnings = 0;
    const uint32_t now = host::OsTickCount();
    // Resets all fields first, so those not set below, such as the chat mask and the odometer,
    // don't keep values of the last outing.
    activityState = ActivityState{};
    activityState.partner = identityId;
    activityState.partnerPed = PedTaskRef{ped, 0};
    AddPedHold(ped, identityId);
    auto hold = pedHolds.find(ped.poolIndex);
    if (hold != pedHolds.end()) hold->second.attackLogged = false;  // its guard logs once per activity
    activityState.kind = appointment.activity;
    activityState.startTick = now;
    activityState.lastUpdateTick = now;
    activityState.nextChatTick = now + kFirstChatDelayMs;
    // The pool outing ends once the sum of these statistics rises above this starting value.
    activityState.startStats = host::HostPlayerStat(kPoolStatA) + host::HostPlayerStat(kPoolStatB);
    const host::HostVec3 playerPos = GetEntityPosition(host::HostGetPlayerPed());
    // Starts with an invalid sample, so the first measurement sets the position and adds no
    // distance.
    activityState.odometer = Odometer{playerPos.x, playerPos.y, playerPos.z, 0.0f, false};
    phoneState.selectedId = identityId;
    // Days count from 1: the first kMinutesPerDay minutes of the clock are day 1.
    person->lastActivityDay = static_cast<uint32_t>(world.clock / kMinutesPerDay + 1);
    activityState.mood = StartingMood(world.honor);

    if (IsAtCeremonyVenue(world, *person)) {
        if (StartCeremony(ped, identityId, refusal)) return true;
        // Releasing without failure charges no appointment; it undoes the state and the hold set
        // up above.
        ReleaseActivity(false);
        return false;
    }
    const bool wary = world.honor <= kWaryHonor;
    // The mask keeps the index within the four start lines. A wary partner's line replaces the one
    // of the kind.
    SpeakLine(*person, wary ? "ACT_HONOR_WARY" : kStartLines[activityState.kind & 3], 0);
    ShowStatusMessage(activityState.kind == ACTIVITY_DRIVE ? "ACT_DRIVE_BOARD_HINT" : "ACT_BEGIN_HINT");
    AppendLogLine("ACT started " + IdentityKindText(identityId, activityState.kind));
    return true;
}

// The state check makes the result count once: after the first call the appointment is met or
// cancelled, and a second call returns false without touching the person.
bool ApplyOutingResult(World& w, Appointment& appointment, PersonRecord& person, bool success, bool romanceCandidate) {
    if (appointment.state != APPT_DUE) return false;
    if (!success) {
        ApplyFailureCost(appointment, person);
        return true;
    }
    appointment.state = APPT_MET;
    person.affinity = std::min(person.affinity + kGoodAffinity, kAffinityCap);
    person.encounters = SaturatingAdd(person.encounters, 1);
    person.meetings = SaturatingAdd(person.meetings, 1);
    // Grievance is unsigned, so a plain subtraction would wrap to a huge value: 12 becomes 7,
    // while 3 becomes 0.
    person.grievance = person.grievance > kGoodGrievance ? person.grievance - kGoodGrievance : 0;
    RecordEncounter(person, kOutingEncounterWeight, kOutingEncounterKind);
    // Uses the affinity already raised above, so the outing that lifts it from 40 to 45 counts as
    // a date as well.
    if (romanceCandidate && person.female && person.familyRoot == 0 && !HasSpouse(person) &&
        person.affinity >= kRomanceAffinity) {
        person.dates = SaturatingAdd(person.dates, 1);
        person.romanceLevel = std::min(person.romanceLevel + 1, kMaxRomanceLevel);
        NotePersonChanged(world, person.id);
    }
    person.outings = SaturatingAdd(person.outings, 1);
    person.flags |= kFlagOutingDone;
    // The minimum is taken in 64 bits, so the sum is capped before it is narrowed to 32.
    person.busyUntil = static_cast<uint32_t>(std::min<uint64_t>(w.clock + kOutingBusyMinutes, kClockCap));
    person.lastActivityDay = static_cast<uint32_t>(w.clock / kMinutesPerDay + 1);
    // outings was raised just above, so the first outing picks mail 0, the fourth mail 3 and the
    // fifth mail 0 again.
    AddMessage(w, person.id, kGoodOutingMails[(person.outings - 1) & 3], false, MSG_OUTING, 0, false);
    return true;
}

void FinishActivity(host::HostAddress) {
    const uint32_t id = activityState.partner;
    PersonRecord* partner = PersonOf(id);
    Appointment* appointment = partner != nullptr ? DueAppointmentOf(id) : nullptr;
    // Without a due appointment there is nothing to score, so the outing ends with neither reward
    // nor cost.
    if (appointment == nullptr) {
        ReleaseActivity(false);
        return;
    }
    const bool success = activityState.mood >= 0;
    const uint32_t kind = activityState.kind;
    // Taken before the release resets the state.
    const PedRef partnerPed = activityState.partnerPed.ped;
    // Must run before the release, while the appointment is still due and the mood is known.
    ApplyOutingResult(world, *appointment, *partner, success, IsRomanceCandidate(world, *partner));
    if (success) CountWeeklyLifeEvent(world, WEEK_OUTINGS);
    AppendLogLine("ACT completed " + IdentityKindText(id, kind));
    SpeakLine(*partner, success ? "ACT_GOOD_END" : "ACT_BAD_END", 0);
    ShowStatusMessage(success ? "ACT_FINISHED" : "ACT_CANCELLED");
    worldDirty = 1;
    phoneRedraw = 1;
    // Passes false because a bad outing has already paid its cost in ApplyOutingResult.
    ReleaseActivity(false);
    // Every outing that reached its end is a good deed, however it went.
    RecordGoodDeed(*partner, partnerPed);
    SaveArchiveSoon();
}

// The common exit of an activity; calling it with none running does nothing. The steps up to the
// reset still read the partner, stage and ped from activityState, so the reset has to stay behind
// them.
void ReleaseActivity(bool failed) {
    const uint32_t id = activityState.partner;
    if (id == 0) return;
    AppendLogLine("ACT released " + IdentityKindText(id, activityState.kind) + " failed=" + (failed ? "1" : "0"));
    // No later meal frame will run to lift the fade, so it is undone here.
    if (activityState.stage == STAGE_MEAL_FADED) FadeScreen(false);
    AbortPartnerTask();
    auto meeting = meetingRuntimes.find(id);
    if (meeting != meetingRuntimes.end()) meeting->second.started = false;
    PersonRecord* person = PersonOf(id);
    if (failed && person != nullptr) {
        for (Appointment& a : world.appointments) {
            // Charges each due appointment of the person, not just the one that started the
            // outing: two due ones cost 12 affinity, down to the floor.
            if (a.personId == id && a.state == APPT_DUE) ApplyFailureCost(a, *person);
        }
        worldDirty = 1;
    }
    if (!IsStoryActive()) {
        const host::HostPool pool = host::HostPedPool();
        const host::HostAddress ped = PedRefAddress(pool, activityState.partnerPed.ped);
        // A partner still sitting in a vehicle is handed to the drop-off list, to get out after
        // kDropOffStayMs. On foot there is nothing to leave.
        if (ped != 0 && host::HostPedInVehicle(ped) && !IsHostReservedPed(ped)) {
            dropOffList.push_back(
                DropOffEntry{id, activityState.partnerPed.ped, host::OsTickCount() + kDropOffStayMs, 0});
        }
    }
    // From here on ActivityPartnerIdentity returns 0, so the idle check below runs with no outing;
    // it uses the id copied at the top.
    activityState = ActivityState{};
    // A person still wanted (a meeting that will try the start again, a
    // drop-off, a scene) keeps the hold; taking it back and retaking it
    // would undo and redo her guard.
    ReleaseIdentityIfIdle(id);
}

// Acts when neither the activity nor the game has a task in the primary slot, so it can be called
// each frame without restarting the task.
void GiveActivityPartnerTask(host::HostAddress ped) {
    if (activityState.partnerPed.task != 0 || ped == 0 || IsPedUnavailable(ped)) return;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != 0 || host::HostPedInVehicle(ped)) return;
    const host::HostAddress task = host::HostNewAttendTask(kPartnerAttendMs);
    if (task == 0) return;
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    // Remembered so that the frame update can tell this task from one the game put in the slot.
    activityState.partnerPed.task = task;
}

bool GuardOutingCompanion(const host::HostPool& pool, const PedRef& ref, uint32_t owner) {
    const host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || IsStoryActive()) return false;
    auto found = pedHolds.find(ref.poolIndex);
    if (found == pedHolds.end()) return false;
    PedHold& hold = found->second;
    // Pool slots are reused, so the index alone could name another ped; owner, generation and
    // model must match too.
    if (hold.owner != owner || hold.ped.generation != ref.generation || hold.ped.modelId != ref.modelId) return false;
    if (IsHostReservedPed(ped) || host::HostPedCreator(ped) != host::kPedCreatorMission) return false;
    // The original values are saved on the first pass alone. Saving again would overwrite them
    // with the guarded ones.
    if (!hold.guarded) {
        const uint8_t flags = host::HostPedFightFlagByte(ped);
        hold.savedFlag = (flags & kGuardFlagBit) != 0;
        host::HostSetPedFightFlagByte(ped, static_cast<uint8_t>(flags | kGuardFlagBit));
        for (int i = 0; i < host::kPedFightDwordCount; ++i) {
            hold.savedDwords[static_cast<size_t>(i)] = host::HostPedFightDword(ped, i);
            host::HostSetPedFightDword(ped, i, 0);
        }
        hold.guarded = true;
        AppendLogLine("OUTING protected identity=" + std::to_string(owner));
    }
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    // Runs on each call, not just the first, because a new attack task can appear after the flag
    // was set. A null manager skips the loop.
    for (int32_t slot = kFirstGuardedSlot; slot <= kPlugInPrimarySlot && manager != 0; ++slot) {
        const int32_t type = PrimaryTaskType(manager, slot);
        if (type < kFirstNativeAttackType || type > kLastNativeAttackType) continue;
        host::HostSetPedTask(manager, 0, slot);
        // Said once per hold: a ped that keeps picking fights would fill the log.
        if (!hold.attackLogged) {
            AppendLogLine("OUTING stopped native attack identity=" + std::to_string(owner) +
                          " task=" + std::to_string(type));
            hold.attackLogged = true;
        }
    }
    return true;
}

// With a maxJump of 5, a move of 3 by 4 m is exactly 5 m and is dropped, while 2.9 by 4 m adds
// about 4.94. Height is stored but adds nothing to the distance.
void AccumulateDistance(Odometer& odometer, const host::HostVec3& position, bool sampleValid, float maxJump) {
    if (odometer.sampleValid && sampleValid) {
        const float dx = position.x - odometer.x;
        const float dy = position.y - odometer.y;
        const float step = std::sqrt(dx * dx + dy * dy);
        if (step < maxJump) odometer.meters += step;
    }
    // The position is stored even for an invalid sample or a jump, so the next step is measured
    // from here and not across the gap.
    odometer.x = position.x;
    odometer.y = position.y;
    odometer.z = position.z;
    odometer.sampleValid = sampleValid;
}

// Clears the state directly instead of releasing, so no task is aborted and no appointment is
// charged.
void ResetActivitiesForNewProcess() {
    activityState = ActivityState{};
    dropOffList.clear();
    ClearSeatReservations();
}
