/*
 * Carries the one street request held in lifeOffer to its end, a step each frame.
 * UpdateStreetRequestSession applies the limits that fit the request's state, then hands it to
 * RunNight, RunVisit or RunRide, which move lifeOffer's states and ticks on. Cancel is the common
 * way out, after success as well as failure. A stay that moves the game clock also leaves the new
 * minute of the day in pendingClockJumpMinute, which TakeClockJumpMinute hands over once.
 */
#include "street/running_requests.h"

#include <algorithm>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "world/districts.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/pregnancies.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/held_ped_tasks.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/community_memory.h"
#include "society/consequences.h"
#include "street/honor.h"
#include "street/street_requests.h"

namespace {
constexpr uint32_t kKnowsName = 1u << 0;
constexpr uint32_t kRomanceLevelPartner = 3;
constexpr uint32_t kHomeVisitMaxAnger = 30;
constexpr int32_t kFirstTimeAffinity = 16;
constexpr int32_t kMaxAffinity = 100;
constexpr uint32_t kFirstTimeEncounterWeight = 3;
constexpr uint32_t kFirstTimeEncounterKind = 8;
constexpr float kWakeSidewalkRadius = 12.0f;
constexpr float kMaxRestoredHealth = 100.0f;
constexpr int32_t kMaxPlayerMoneyHeld = 999999999;
constexpr uint32_t kMinutesPerDay = 1440;
constexpr uint32_t kMinutesToWakeFromMidnight = 1920;  // 08:00 of the next day, in minutes from midnight
// A night together with a partner counts when the romance is this far along.
constexpr uint32_t kNightDatesNeeded = 4;
constexpr int32_t kNightAffinityNeeded = 60;
constexpr uint32_t kNightMaxAnger = 20;
constexpr uint32_t kNightMaxGrievance = 20;
constexpr uint32_t kRideRequestKind = 1;  // a contact's ride request on the phone

// -1 means no jump is waiting. A second jump before TakeClockJumpMinute runs replaces the first.
int32_t pendingClockJumpMinute = -1;

void Cancel() { CancelLifeOffer(); }

// The first night or visit with a person: CJ learns the name and the person
// takes him to heart.
void FirstTimeTogether(PersonRecord& r) {
    // Callers test the HELP_VISIT bit first; setting it here is what keeps the gain from being
    // repeated. Nights and paid visits share the bit, so whichever comes first earns it. Affinity
    // stops at 100: 90 + 16 gives 100, not 106.
    r.knowledge |= kKnowsName;
    r.helpBits |= 1u << HELP_VISIT;
    r.affinity = std::min(r.affinity + kFirstTimeAffinity, kMaxAffinity);
    r.encounters = SaturatingAdd(r.encounters, 1);
    RecordEncounter(r, kFirstTimeEncounterWeight, kFirstTimeEncounterKind);
}

// Health back up to the player's maximum, at most 100.
void RestPlayer(host::HostAddress player) {
    // A maximum of 150 gives a target of 100, one of 80 gives 80. A player already above the
    // target keeps his health.
    const float rested = std::min(host::HostPedMaxHealth(player), kMaxRestoredHealth);
    if (host::HostPedHealth(player) < rested) host::HostSetPedHealth(player, rested);
}

void MarkChangedAndSave() {
    worldDirty = 1;
    phoneRedraw = 1;
    SaveArchiveSoon();
}

// Where CJ wakes: a sidewalk near the house's door, else near himself, else
// where he stands.
host::HostVec3 WakeUpPoint(host::HostAddress player) {
    const host::HostVec3 own = host::HostOutsideWorldPoint(GetEntityPosition(player));
    for (const host::HostVec3& from : {host::HostOutsideWorldPoint(lifeOffer.destination), own}) {
        host::HostVec3 found;
        // A sidewalk point counts once FindGroundedSpawnPoint accepts it too; if either search
        // fails near the house, the loop goes on to CJ's own position.
        if (FindSidewalkPoint(from.x, from.y, from.z, player, found, kWakeSidewalkRadius) &&
            FindGroundedSpawnPoint(found, player, true)) {
            return found;
        }
    }
    return own;
}

// The night behind the black screen: paid, the clock at 08:00, CJ outside the
// house in the morning.
void RunNight(host::HostAddress player, PersonRecord& r, uint32_t now) {
    // The session's usual checks are skipped once the night has begun, so the conditions are
    // tested here at the moment of payment. The full kVisitPrice must be in hand even when the
    // district's discount lowers the charge.
    if (host::HostPedInVehicle(player) || host::HostPedArea(player) != 0 || host::HostActingPlayerPed() != player ||
        host::HostPlayerMoney() < kVisitPrice || r.alive == 0) {
        Cancel();
        return;
    }
    // Worked out before HostPlaceEntity, because the fallback is the place where CJ stands now.
    const host::HostVec3 wake = WakeUpPoint(player);
    const int32_t price = static_cast<int32_t>(ApplyDistrictDiscount(world, CurrentDistrictId(), kVisitPrice));
    // nightPaid is set together with the charge, so a second run for the same offer cancels
    // instead of charging again.
    if (lifeOffer.nightPaid || host::HostPlayerMoney() < price) {
        Cancel();
        return;
    }
    host::HostSetPlayerMoney(host::HostPlayerMoney() - price);
    lifeOffer.nightPaid = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    // Minutes until 08:00. From 22:30 it is 1920 - 1320 - 30 = 570; from 03:00 it is 1920 - 180 =
    // 1740, which the remainder brings down to 300.
    const uint32_t minutes = (kMinutesToWakeFromMidnight - (hour % 24u) * 60u - minute % 60u) % kMinutesPerDay;
    // A night begun at 03:00 ends on the same day, one begun at 22:30 on the next, so there the
    // date must move along with the clock.
    if (hour >= kWakeHour) host::HostAdvanceGameDay();
    host::HostSetGameClock(kWakeHour, 0);
    host::HostPlaceEntity(player, wake);
    host::HostRestoreCameraBehindPlayer();
    AdvancePregnancies(world, minutes);
    pendingClockJumpMinute = kWakeHour * 60;
    if ((r.helpBits & (1u << HELP_VISIT)) == 0) FirstTimeTogether(r);
    r.knowledge |= kKnowsName;
    r.journal = 1;
    NotePersonChanged(world, r.id);
    ScheduleConsequence(world, r.id, LATER_VISIT);
    RestPlayer(player);
    // From here the session waits out the morning fade and cancels the offer, so RunNight is not
    // entered again.
    lifeOffer.state = OFFER_MORNING;
    lifeOffer.stateTick = now;
    MarkChangedAndSave();
    ShowStatusMessage("NIGHT_MORNING");
    AppendLogLine("NIGHT completed identity=" + std::to_string(r.id));
}

// CJ stands in the person's house: its interior area and near its exit point.
bool PlayerInsideHouse(host::HostAddress player) {
    const host::HostAddress door = EntranceRefAddress(lifeOffer.entrance);
    if (door == 0) return false;
    const host::HostAddress link = host::HostEntranceLink(door);
    const host::HostAddress target = link != 0 ? link : door;
    const uint8_t area = host::HostPedArea(player);
    // Area 0 is outdoors. A matching area number is not enough, since different interiors can
    // share one, so CJ must also be within 30 m of the exit point.
    return area != 0 && area == host::HostEntranceArea(target) &&
           SquaredDistance(GetEntityPosition(player), host::HostEntranceExitPoint(target)) < kInsideExitSq;
}

// Six hours in the house: paid unless it is a partner's invitation.
void SpendSixHours(host::HostAddress player, PersonRecord& r) {
    bool stay = true;
    if (!lifeOffer.homeVisit) {
        // Checked again after the fade. On failure nothing is charged and no time passes, but the
        // screen still fades back in and the offer goes to OFFER_DONE.
        stay = host::HostActingPlayerPed() == player && host::HostPlayerMoney() >= kVisitPrice;
        if (stay) host::HostSetPlayerMoney(host::HostPlayerMoney() - kVisitPrice);
    }
    if (stay) {
        uint8_t hour = 0;
        uint8_t minute = 0;
        host::HostClockHourMinute(hour, minute);
        // From 20:15 this is 26: the day advances, the clock shows 02:15 and the pending minute
        // becomes 135.
        const uint32_t later = hour + kVisitHours;
        if (later >= 24) host::HostAdvanceGameDay();
        host::HostSetGameClock(static_cast<uint8_t>(later % 24), minute);
        // The six hours are counted here, once; the game-minute clock skips the jump.
        pendingClockJumpMinute = static_cast<int32_t>((later % 24) * 60 + minute);
        if (lifeOffer.homeVisit) {
            // A partner's night counts once per new date. With 5 dates and the last counted night
            // at 4 it counts and the mark moves to 5; further visits add nothing until a sixth
            // date. Anger or grievance of exactly 20 already rules it out.
            if (IsSingleEligible(r) && r.romanceLevel >= kRomanceLevelPartner && r.dates >= kNightDatesNeeded &&
                r.affinity >= kNightAffinityNeeded && r.anger < kNightMaxAnger && r.grievance < kNightMaxGrievance &&
                r.blocked == 0 && r.datesAtLastNight < r.dates) {
                r.datesAtLastNight = r.dates;
                r.nightsTogether = SaturatingAdd(r.nightsTogether, 1);
            }
        } else if ((r.helpBits & (1u << HELP_VISIT)) == 0) {
            FirstTimeTogether(r);
        }
        AdvancePregnancies(world, kVisitHours * 60);
        RestPlayer(player);
        MarkChangedAndSave();
        ShowStatusMessage("LIFE_SIX_HOURS");
        if (!lifeOffer.homeVisit && r.journal == 0 && r.outings == 0) {
            SpeakLine(r, TextWithArgument("LIFE_MY_NAME", BuildFamilyView(r)[0].name),
                      VoiceCategoryForKey("LIFE_MY_NAME"));
        } else {
            SpeakLine(r, "LIFE_VISIT_KNOWN", VOICE_DERIVE);
        }
    }
    FadeScreen(false);
    lifeOffer.faded = 0;
    lifeOffer.state = OFFER_DONE;
}

// The accepted, inside and done states are dealt with before the general interior check further
// down, because being in an interior is expected there but ends a visit that is still on its way
// to the door.
void RunVisit(const host::HostPool& pool, host::HostAddress player, PersonRecord& r, uint32_t now) {
    const bool inside = PlayerInsideHouse(player);
    if (lifeOffer.state == OFFER_ACCEPTED && inside) {
        if (host::HostEntranceTransitionBusy()) return;
        if (!lifeOffer.homeVisit && (host::HostActingPlayerPed() != player || host::HostPlayerMoney() < kVisitPrice)) {
            Cancel();
            return;
        }
        lifeOffer.state = OFFER_INSIDE;
        lifeOffer.stateTick = now;
        lifeOffer.faded = 1;
        FadeScreen(true);
        return;
    }
    if (lifeOffer.state == OFFER_INSIDE) {
        // The stay waits for the fade, so the clock jumps on a dark screen. Leaving the house in
        // the meantime cancels it.
        if (now - lifeOffer.stateTick <= kInsideFadeMs) return;
        if (!inside) {
            Cancel();
            return;
        }
        SpendSixHours(player, r);
        return;
    }
    if (lifeOffer.state == OFFER_DONE) {
        if (host::HostPedArea(player) == 0) Cancel();
        return;
    }
    if (host::HostPedArea(player) != 0) {
        Cancel();  // CJ went into another interior
        return;
    }
    const host::HostAddress ped = PedRefAddress(pool, lifeOffer.companion.ped);
    // With no ped there is nobody to send to the door, but the visit stays open and CJ can still
    // go in.
    if (ped == 0) return;
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedHealth(ped) <= 0.0f) {
        Cancel();
        return;
    }
    // A walk is ordered when the person has no primary task and is more than 3 m from the door, so
    // one under way is not restarted each frame.
    if (!IsPedUnavailable(ped) && !PedHasPrimaryTask(ped) &&
        SquaredDistance(GetEntityPosition(ped), lifeOffer.destination) > kDoorReachedSq) {
        const host::HostAddress task = GivePedGoToPointTask(ped, lifeOffer.destination);
        if (task != 0) lifeOffer.companion.task = task;
    }
}

// The passenger is out near the destination: the fare, once per person.
void PayRide(host::HostAddress player, PersonRecord& r) {
    // Set ahead of the checks, so no later step can pay for the same ride again.
    lifeOffer.rideDone = 1;
    lifeOffer.rideStage = RIDE_FAILED;
    const int32_t money = host::HostPlayerMoney();
    if (host::HostActingPlayerPed() != player || money < 0 || money >= kMaxPlayerMoneyHeld ||
        (r.helpBits & (1u << HELP_RIDE)) != 0) {
        Cancel();
        return;
    }
    // Read before the knowledge bit is set below; otherwise the thanks at the end would take the
    // name as already known.
    const bool nameKnown = (r.knowledge & kKnowsName) != 0;
    r.helpBits |= 1u << HELP_RIDE;
    r.knowledge |= kKnowsName;
    r.affinity = std::min(r.affinity + kFirstTimeAffinity, kMaxAffinity);
    r.encounters = SaturatingAdd(r.encounters, 1);
    RecordEncounter(r, kFirstTimeEncounterWeight, kFirstTimeEncounterKind);
    // Summed in 64 bits and then clipped: 999999990 plus a fare of 50 gives 999999999.
    const int64_t paid = static_cast<int64_t>(money) + lifeOffer.fare;
    host::HostSetPlayerMoney(static_cast<int32_t>(std::min<int64_t>(paid, kMaxPlayerMoneyHeld)));
    AdjustHonor(+1);
    EnsureHousehold(r.id);
    ObserveCommunityIncident(r.id, INCIDENT_HELP);
    RecordHelpDeed(world, r.id);
    RecordGoodDeed(r, PedRef{});
    if (CompleteRequest(world, kRideRequestKind, r.id)) {
        ShowStatusMessage(TextWithArgument("REQ_DONE", PersonDisplayName(r)));
    } else {
        ShowStatusMessage(TextWithArgument("LIFE_RIDE_PAID", std::to_string(lifeOffer.fare)));
    }
    if (nameKnown) {
        SpeakLine(r, "LIFE_RIDE_THANK_KNOWN", VOICE_DERIVE);
    } else {
        SpeakLine(r, TextWithArgument("LIFE_RIDE_THANK", BuildFamilyView(r)[0].name),
                  VoiceCategoryForKey("LIFE_RIDE_THANK"));
    }
    MarkChangedAndSave();
    Cancel();
}

// Here arrived means that the car is near the destination and standing. Boarding has 30 s. rideMs
// restarts when the passenger is aboard, so the ten-minute limit covers the drive and the wait
// after arrival together. Getting out during the drive fails the ride.
void StepRideStage(bool aboard, bool arrived, uint32_t frameMs) {
    lifeOffer.rideMs += std::min(frameMs, kRideStepCapMs);
    switch (lifeOffer.rideStage) {
        case RIDE_BOARDING:
            if (aboard) {
                lifeOffer.rideStage = arrived ? RIDE_ARRIVED : RIDE_DRIVING;
                lifeOffer.rideMs = 0;
            } else if (lifeOffer.rideMs > kBoardingLimitMs) {
                lifeOffer.rideStage = RIDE_FAILED;
            }
            break;
        case RIDE_DRIVING:
            if (!aboard) {
                lifeOffer.rideStage = RIDE_FAILED;
            } else if (arrived) {
                lifeOffer.rideStage = RIDE_ARRIVED;
            }
            break;
        default:
            break;
    }
    if (lifeOffer.rideStage >= RIDE_BOARDING && lifeOffer.rideStage <= RIDE_ARRIVED &&
        lifeOffer.rideMs > kRideStageLimitMs) {
        lifeOffer.rideStage = RIDE_FAILED;
    }
}

void RunRide(host::HostAddress player, host::HostAddress ped, PersonRecord& r, uint32_t frameMs) {
    const host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), lifeOffer.vehicle);
    if (car == 0) {
        Cancel();
        return;
    }
    // CJ has to stay the driver of this same car until the fare is paid; leaving the seat first
    // ends the ride unpaid.
    if (PlayerVehicleIfDriver(player) != car) {
        ShowStatusMessage("LIFE_RIDE_CANCEL");
        Cancel();
        return;
    }
    const bool aboard = host::HostPedInVehicle(ped) && host::HostPedVehicle(ped) == car;
    const bool near = SquaredDistance(GetEntityPosition(car), lifeOffer.destination) < kArrivalSq;
    if (!lifeOffer.rideDone) {
        // Payment takes an arrival, then the passenger out of the car while it is still within 15
        // m.
        if (lifeOffer.rideStage == RIDE_ARRIVED && !aboard && near) {
            lifeOffer.rideMs += std::min(frameMs, kRideStepCapMs);
            PayRide(player, r);
            return;
        }
        StepRideStage(aboard, near && IsVehicleStanding(car), frameMs);
    }
    // OFFER_DONE records that the exit task was given, so the passenger is not told to get out
    // again on each frame before the payment.
    if (lifeOffer.rideStage == RIDE_ARRIVED && lifeOffer.state != OFFER_DONE) {
        AbortCompanionTask();
        const host::HostAddress manager = host::HostPedTaskManager(ped);
        const host::HostAddress task = manager != 0 ? host::HostNewLeaveVehicleTask(car) : 0;
        if (task == 0) {
            Cancel();
            return;
        }
        host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
        lifeOffer.companion.task = task;
        lifeOffer.state = OFFER_DONE;
        SpeakLine(r, "LIFE_DROP_OFF", VOICE_DERIVE);
    }
    if (lifeOffer.rideStage == RIDE_FAILED) {
        ShowStatusMessage("LIFE_RIDE_CANCEL");
        Cancel();
    }
}
}  // namespace

void UpdateStreetRequestSession(const host::HostPool& pool, host::HostAddress player, uint32_t frameDeltaMs) {
    if (lifeOffer.identity == 0) return;
    // The identity is a one-based index into persons: 0 means no offer, and a value equal to the
    // size is still valid.
    if (lifeOffer.identity > world.persons.size() || player == 0) {
        Cancel();
        return;
    }
    PersonRecord& r = world.persons[lifeOffer.identity - 1];
    const uint32_t now = host::OsTickCount();
    // A night that has begun is no longer bound by the limits below; RunNight makes its own checks
    // once the fade is over.
    if (lifeOffer.night && lifeOffer.state >= OFFER_NIGHT) {
        if (lifeOffer.state == OFFER_MORNING) {
            if (now - lifeOffer.stateTick > kMorningFadeMs) Cancel();
        } else if (now - lifeOffer.stateTick >= kInsideFadeMs) {
            RunNight(player, r, now);
        }
        return;
    }
    if (lifeOffer.night && (host::HostPedInVehicle(player) || host::HostPedArea(player) != 0)) {
        Cancel();
        return;
    }
    // The unsigned subtraction stays right when the millisecond counter wraps around. The
    // partner's conditions are tested each frame, so anger reaching 30 on the way ends a home
    // visit.
    if (now - lifeOffer.startTick > kRequestMaxMs || r.alive == 0 ||
        (lifeOffer.homeVisit &&
         (r.romanceLevel < kRomanceLevelPartner || r.anger >= kHomeVisitMaxAnger || r.blocked != 0))) {
        Cancel();
        return;
    }
    // Visits branch off before the ped lookup, because a visit must go on when the person's ped
    // cannot be found.
    if (lifeOffer.kind == HELP_VISIT && lifeOffer.state != OFFER_OFFERED) {
        RunVisit(pool, player, r, now);
        return;
    }
    const host::HostAddress ped = IsHostPoolUsable(pool) ? PedRefAddress(pool, lifeOffer.companion.ped) : 0;
    if (ped == 0 || !IsEligibleAmbientPed(ped, player) || host::HostPedHealth(ped) <= 0.0f ||
        r.anger >= kKeepMaxAnger) {
        Cancel();
        return;
    }
    if (lifeOffer.kind == HELP_RIDE && lifeOffer.state != OFFER_OFFERED) {
        RunRide(player, ped, r, frameDeltaMs);
        return;
    }
    // What gets this far lapses when CJ is more than 100 m away or has let kOfferWaitMs pass.
    if (EntityDistanceSq(ped, player) > kOfferKeepSq || now - lifeOffer.startTick > kOfferWaitMs) Cancel();
}

int32_t TakeClockJumpMinute() {
    const int32_t minute = pendingClockJumpMinute;
    pendingClockJumpMinute = -1;
    return minute;
}
