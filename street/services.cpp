/*
 * Gives CJ the favours a contact can do, either on the spot (armour, cash) or as a visit in which
 * the person comes to repair, heal or drive. AskFavor goes through the refusals and picks the kind
 * by job. StartServiceVisit fills serviceVisit, which holds one visit at a time, and
 * UpdateServiceVisit must then be called each frame to bring the provider and step RunPickup or
 * RunWork. A finished favour leaves its mark through RecordFavorGiven. CancelServiceVisit ends a
 * visit after success and failure alike.
 */
#include "street/services.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "runtime/controls.h"
#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_services.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/ped_types.h"
#include "runtime/placement.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/mailbox.h"
#include "world/ped_holds.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/phone_state.h"
#include "society/consequences.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "street/community_life.h"
#include "street/rescue.h"
#include "street/side_events.h"

ServiceVisit serviceVisit;

namespace {
constexpr uint32_t kFavorMaxAnger = 29;  // 30 or more refuses
constexpr uint32_t kVisitMaxGrievance = 39;
constexpr int32_t kFavorMinAffinity = 50;
constexpr float kArmourGiven = 50.0f;
constexpr uint32_t kCashSalt = 211;
constexpr uint32_t kCashSpread = 101;
constexpr int32_t kCashBase = 50;
constexpr int32_t kMaxMoney = 999999999;
constexpr uint64_t kFavorMarkMinutes = 1440;
constexpr uint32_t kSpawnRetryMs = 5000;
constexpr uint32_t kBoardDelayMs = 1500;
constexpr uint32_t kRerouteMs = 5000;
constexpr uint32_t kArrivedStayMs = 30000;
constexpr uint32_t kWorkMs = 4000;
constexpr float kNearCarSq = 100.0f;        // 10 m
constexpr float kArrivedSq = 225.0f;        // 15 m
constexpr float kAtTargetSq = 9.0f;         // 3 m
constexpr float kCarNearPlayerSq = 225.0f;  // 15 m
constexpr float kRepairedCarHealth = 1000.0f;
constexpr float kHealAmount = 40.0f;
constexpr uint32_t kMaxRouteRetriesBeforeGivingUp = 2;

uint32_t Today() { return static_cast<uint32_t>(world.clock / kMinutesPerDay); }

void Notice(const std::string& text) {
    phoneState.notice = text;
    phoneRedraw = 1;
}

// The identity is one-based, so with no visit running this would index before the first person.
// Finish and Say must therefore come before CancelServiceVisit, which clears the provider.
PersonRecord& Provider() { return world.persons[serviceVisit.provider - 1]; }

void Say(const char* key) { SpeakLine(Provider(), key, VOICE_DERIVE); }

bool RefusesVisit(const PersonRecord& p) {
    // Tested on each update, so a provider who is blocked or angered on the way gives up the
    // visit. Anger 29 and grievance 39 still pass; 30 and 40 refuse.
    return !p.alive || !p.present || p.blocked || p.robbed || p.anger > kFavorMaxAnger ||
           p.grievance > kVisitMaxGrievance;
}

// The provider's current task is the one the visit gave; else it is forgotten.
void ForgetLostTask(host::HostAddress ped) {
    host::HostAddress manager = host::HostPedTaskManager(ped);
    // Once the task has ended or been replaced, the stored address is stale; clearing it lets
    // RunWork order a new walk.
    if (serviceVisit.task != 0 && host::HostPrimaryTask(manager, kPlugInPrimarySlot) != serviceVisit.task) {
        serviceVisit.task = 0;
    }
}

void StopProviderTask(const host::HostPool& pool) {
    if (serviceVisit.task == 0) return;
    StopPedTaskIfCurrent(pool, serviceVisit.ped.poolIndex, serviceVisit.ped.generation, serviceVisit.ped.modelId,
                         serviceVisit.task);
    serviceVisit.task = 0;
}

void Finish(uint32_t favorKind) {
    RecordFavorGiven(world, serviceVisit.provider, favorKind);
    // Stored as the day plus one, so that on day 0 a record still at zero does not look like a
    // favour given today.
    Provider().lastFavourDay = Today() + 1;
    worldDirty = 1;
}

// Stage 0: the provider fetches a car of the pick-up's model and gets in.
void FetchPickupCar(host::HostAddress ped, host::HostAddress player, uint32_t now) {
    // Entered again each frame while the stage is 0. A busy provider, a model not yet loaded or no
    // arrival point just means another try on the next frame.
    if (host::HostPedInVehicle(ped) || !IsPedIdle(ped)) return;
    host::HostRequestModel(kPickupCarModel);
    // Noted at the request and not after loading, so a visit cancelled in between still releases
    // the model.
    serviceVisit.modelRequested = 1;
    if (!host::HostModelLoaded(kPickupCarModel)) return;
    const host::HostVec3 at = GetEntityPosition(player);
    host::HostVec3 point;
    if (!FindSafeArrivalPoint(at.x, at.y, at.z, player, point, false)) return;
    host::HostAddress car = host::HostCreateVehicle(kPickupCarModel, point);
    std::optional<VehicleRef> ref = RefOfLiveVehicle(host::HostVehiclePool(), car);
    if (!ref) return;
    // The car is entered in the visit before the driver's task is tried, so that
    // CancelServiceVisit can hand it back if the task fails.
    serviceVisit.vehicle = *ref;
    serviceVisit.carSpawned = 1;
    host::HostAddress manager = host::HostPedTaskManager(ped);
    host::HostAddress task = manager != 0 ? host::HostNewEnterAsDriverTask(car) : 0;
    if (task == 0) {
        CancelServiceVisit();
        return;
    }
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    serviceVisit.task = task;
    serviceVisit.stage = 1;
    serviceVisit.stageTick = now + kBoardDelayMs;
}

// A new press of Greet by CJ on foot next to the car: he gets in.
void BoardPlayer(const host::HostPool& pool, host::HostAddress player, host::HostAddress car, bool greetPressed) {
    if (!greetPressed || host::HostPedInVehicle(player) || FirstFreePassengerSeat(car) < 0 ||
        IsPedUnavailable(player)) {
        return;
    }
    std::optional<PedRef> playerRef = RefOfLivePed(pool, player);
    const int32_t seat = playerRef ? ReserveVehicleSeat(*playerRef, car) : -1;
    const int32_t door = PassengerDoorForSeat(seat);
    host::HostAddress manager = host::HostPedTaskManager(player);
    host::HostAddress task = door >= 0 && manager != 0 ? host::HostNewEnterPassengerTask(car, door) : 0;
    // Without a seat, a door or a task manager nothing is given and the stage stays 2, so a later
    // press tries again.
    if (task == 0) return;
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    serviceVisit.playerTask = task;
}

// The stages are: 0 fetch the car, 1 let the driver settle, 2 reach CJ and take him in, 3 carry
// him to the destination, 4 wait for him to get out. stageTick means something different in each:
// a delay, the next reroute or the end of the wait.
void RunPickup(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, uint32_t now,
               bool greetPressed) {
    ServiceVisit& v = serviceVisit;
    if (v.stage == 0) {
        FetchPickupCar(ped, player, now);
        return;
    }
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), v.vehicle);
    if (car == 0) {
        CancelServiceVisit();
        return;
    }
    // Past stage 0 nothing happens unless the provider is at the wheel; the visit's time limit
    // ends a wait that leads nowhere.
    if (host::HostVehicleDriver(car) != ped) return;
    switch (v.stage) {
        case 1:
            if (!IsTickReached(now, v.stageTick)) return;
            StopProviderTask(pool);
            HasRouteTo(car, GetEntityPosition(player));
            v.stageTick = now + kRerouteMs;
            v.stage = 2;
            return;
        case 2:
            // The car is halted on each frame within 10 m, while toldTick keeps the spoken line
            // and the notice to the first one. If CJ walks off before boarding, the other branch
            // takes up his new position, at most every 5 s.
            if (EntityDistanceSq(car, player) <= kNearCarSq) {
                host::HostHaltVehicle(car);
                if (v.toldTick == 0) {
                    Say("SERVICE_GET_IN");
                    ShowStatusMessage("SERVICE_ENTER_PASSENGER");
                    v.toldTick = now;
                }
                BoardPlayer(pool, player, car, greetPressed);
                if (IsPedSeatedIn(car, player)) {
                    HasRouteTo(car, v.destination);
                    v.stage = 3;
                    PlaceRouteBlip(v.destination);
                    Say("SERVICE_DRIVING_HOME");
                }
            } else if (IsTickReached(now, v.stageTick)) {
                HasRouteTo(car, GetEntityPosition(player));
                v.stageTick = now + kRerouteMs;
            }
            return;
        case 3:
            // Getting out early cancels with no favour recorded. Within 15 m of the destination
            // the favour counts, although CJ is still in his seat.
            if (!IsPedSeatedIn(car, player)) {
                CancelServiceVisit();
            } else if (SquaredDistance(GetEntityPosition(car), v.destination) < kArrivedSq) {
                host::HostHaltVehicle(car);
                Say("SERVICE_ARRIVED");
                Finish(FAVOR_PICKUP);
                v.stage = 4;
                v.stageTick = now + kArrivedStayMs;
            }
            return;
        default:
            // The car waits until CJ is out or 30 s have passed; cancelling then hands it back.
            if (!IsPedSeatedIn(car, player) || IsTickReached(now, v.stageTick)) CancelServiceVisit();
            return;
    }
}

// Repair and healing: the provider walks to the car's engine or to CJ and
// works there for 4 s.
void RunWork(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, uint32_t now) {
    ServiceVisit& v = serviceVisit;
    host::HostVec3 target = GetEntityPosition(player);
    host::HostAddress car = 0;
    if (v.kind == VISIT_REPAIR) {
        car = VehicleRefAddress(host::HostVehiclePool(), v.vehicle);
        if (car == 0) {
            CancelServiceVisit();
            return;
        }
        // A moving car, or one more than 15 m from CJ, pauses the repair: no walk is ordered and
        // the visit is not cancelled.
        if (!IsVehicleStanding(car) || EntityDistanceSq(car, player) > kCarNearPlayerSq) return;
        target = EntityPointAhead(car);
    }
    const float distanceSq = SquaredDistance(GetEntityPosition(ped), target);
    if (distanceSq > kAtTargetSq) {
        // A stuck walk is stopped and ordered anew twice: routeRetries goes from 0 to 1 to 2, and
        // getting stuck a third time gives up. The watch restarts from a distance far beyond any
        // real one, so the new walk is not measured against the old.
        if (IsRouteStuck(v.routeWatch, distanceSq, now)) {
            if (v.routeRetries >= kMaxRouteRetriesBeforeGivingUp) {
                ShowStatusMessage("SERVICE_PATH_BLOCKED");
                CancelServiceVisit();
                return;
            }
            StopProviderTask(pool);
            v.routeRetries += 1;
            v.routeWatch = RouteWatch{1e12f, now};
        }
        if (v.task != 0) return;
        if (IsPedIdle(ped)) v.task = GivePedGoToPointTask(ped, target);
        return;
    }
    StopProviderTask(pool);
    // The first frame at the target starts the 4 s of work with a gesture and a line; later frames
    // wait for the time to pass.
    if (v.toldTick == 0) {
        v.toldTick = now;
        GivePedSecondaryTask(pool, v.ped.poolIndex, v.ped.generation, v.ped.modelId, kChatGesture);
        Say("SERVICE_WORKING");
        return;
    }
    if (now - v.toldTick < kWorkMs) return;
    if (v.kind == VISIT_REPAIR) {
        host::HostSetVehicleHealth(car, kRepairedCarHealth);
    } else {
        // Adds 40 up to the maximum: with a maximum of 100, health of 30 becomes 70 and 85 becomes
        // 100.
        host::HostSetPedHealth(player,
                               std::min(host::HostPedHealth(player) + kHealAmount, host::HostPedMaxHealth(player)));
    }
    // The favour is recorded before the save is asked for, and cancelling comes last because
    // Finish and Say still need the provider.
    Finish(v.kind == VISIT_REPAIR ? FAVOR_REPAIR : FAVOR_HEAL);
    Say("SERVICE_DONE");
    SaveArchiveSoon();
    CancelServiceVisit();
}
}  // namespace

bool ServiceVisitRunning() { return serviceVisit.provider != 0; }

uint32_t ServiceProviderIdentity() { return serviceVisit.provider; }

// Moves the ticks forward by the length of a pause, so that paused time counts neither toward the
// visit's limit nor toward its waits. A visit begun at 1000 and paused for 500 ms counts from
// 1500.
void ShiftServiceVisitTimers(uint32_t pausedMs) {
    ServiceVisit& v = serviceVisit;
    if (v.provider == 0) return;
    v.startTick += pausedMs;
    // Zero means due or not yet: those stay as they are.
    for (uint32_t* tick : {&v.stageTick, &v.toldTick, &v.routeWatch.tick}) {
        if (*tick != 0) *tick += pausedMs;
    }
}

uint32_t ServiceKindForPerson(const PersonRecord& person) {
    // The medic ped type outranks the job. Jobs are compared by their exact text, and one that is
    // not listed gives cash, so a new job with another favour needs its own line here.
    if (person.pedType == kMedicType) return FAVOR_HEAL;
    const std::string job = BuildFamilyView(person)[0].job;
    if (job == "Tamirci" || job == "Elektrikci") return FAVOR_REPAIR;
    if (job == "Asci") return FAVOR_HEAL;
    if (job == "Guvenlikci") return FAVOR_ARMOR;
    if (job == "Sofor") return FAVOR_PICKUP;
    return FAVOR_CASH;
}

// The result is also a stem for longer keys: "_MSG" for the message and "_DONE" for the armour
// notice. An unknown kind falls back to cash.
std::string FavorKeyName(uint32_t kind) {
    switch (kind) {
        case FAVOR_REPAIR:
            return "FAVOR_REPAIR";
        case FAVOR_HEAL:
            return "FAVOR_HEAL";
        case FAVOR_ARMOR:
            return "FAVOR_ARMOR";
        case FAVOR_PICKUP:
            return "SERVICE_PICKUP";
        default:
            return "FAVOR_CASH";
    }
}

void RecordFavorGiven(World& w, uint32_t identityId, uint32_t kind) {
    if (identityId == 0 || identityId > w.persons.size()) return;
    // The mark falls due 1440 minutes from now, held at kClockCap. When the list is full it is
    // left out, but the message still goes.
    if (w.consequences.size() < kMaxConsequences) {
        const uint64_t due = w.clock + kFavorMarkMinutes;
        w.consequences.push_back(Consequence{identityId, LATER_FAVOUR_MARK, 0, due > kClockCap - 1 ? kClockCap : due});
    }
    AddMessage(w, identityId, FavorKeyName(kind) + "_MSG", false, 0, 0, false);
}

// The first refusal that fits gives the notice, so the order matters: a robbed person with low
// affinity yields FAVOR_NO and not FAVOR_LOW_TRUST.
void AskFavor(host::HostAddress player, uint32_t identityId) {
    if (identityId == 0 || identityId > world.persons.size()) return;
    PersonRecord& person = world.persons[identityId - 1];
    if (IsLifeStateBlocking(world, person)) {
        Notice(LifeStatusKey(world, person));
        return;
    }
    const std::string boundary = CheckBoundaryById(world, identityId);
    if (!boundary.empty()) {
        Notice(boundary);
        worldDirty = 1;
        return;
    }
    if (!person.alive || person.blocked || person.robbed || person.feud || person.anger > kFavorMaxAnger) {
        Notice("FAVOR_NO");
        return;
    }
    if ((person.knowledge & kKnowsJob) == 0) {
        Notice("FAVOR_UNKNOWN_JOB");
        return;
    }
    if (person.affinity < kFavorMinAffinity) {
        Notice("FAVOR_LOW_TRUST");
        return;
    }
    const uint32_t today = Today();
    if (HasDayMark(world, identityId, LATER_FAVOUR_MARK) || person.lastFavourDay == today + 1) {
        Notice("FAVOR_COOLDOWN");
        return;
    }
    const uint32_t kind = ServiceKindForPerson(person);
    // These kinds are not recorded here. Finish does that when the work or the trip is complete,
    // so a cancelled visit leaves no favour mark.
    if (kind == FAVOR_REPAIR || kind == FAVOR_HEAL || kind == FAVOR_PICKUP) {
        StartServiceVisit(player, identityId);
        return;
    }
    std::string result;
    if (kind == FAVOR_ARMOR) {
        // Armour is raised to 50, not added to: 30 becomes 50, while 80 stays 80.
        host::HostSetPedArmour(player, std::max(host::HostPedArmour(player), kArmourGiven));
        result = FavorKeyName(kind) + "_DONE";
    } else {
        // The day and the identity are the inputs, so asking again on the same day does not change
        // them. A remainder of 0 gives 50 dollars, one of 100 gives 150.
        const int32_t amount =
            static_cast<int32_t>(HashMix32(today + identityId * kCashSalt) % kCashSpread) + kCashBase;
        const int32_t money = host::HostPlayerMoney();
        // Comparing with kMaxMoney - amount keeps the sum from passing the cap: for 150 dollars a
        // balance of 999999849 is accepted and one dollar more is refused.
        if (player == 0 || host::HostActingPlayerPed() != player || money < 0 || money > kMaxMoney - amount) {
            Notice("FAVOR_NO");
            return;
        }
        host::HostSetPlayerMoney(money + amount);
        result = TextWithArgument("FAVOR_CASH_DONE", std::to_string(amount));
    }
    RecordFavorGiven(world, identityId, kind);
    Notice(result);
    worldDirty = 1;
    SaveArchiveSoon();
    AppendLogLine("FAVOR " + FavorKeyName(kind) + " identity=" + std::to_string(identityId));
}

bool StartServiceVisit(host::HostAddress player, uint32_t identityId) {
    // The identity's range is part of this test because persons is indexed right after it.
    if (!freeRoamSettings.communityLife || ServiceVisitRunning() || RescueRunning() || ActivityPartnerIdentity() != 0 ||
        AnyHelpInteractionActive() || IsStoryActive() || player == 0 || host::HostPedArea(player) != 0 ||
        identityId == 0 || identityId > world.persons.size()) {
        Notice("SERVICE_BUSY");
        return false;
    }
    const PersonRecord& person = world.persons[identityId - 1];
    const uint32_t favor = ServiceKindForPerson(person);
    uint32_t kind = VISIT_NONE;
    if (person.pedType == kMedicType) {
        kind = VISIT_HEAL;
    } else if (favor == FAVOR_PICKUP) {
        kind = VISIT_PICKUP;
    } else if (favor == FAVOR_REPAIR) {
        kind = VISIT_REPAIR;
    } else if (favor == FAVOR_HEAL) {
        kind = VISIT_HEAL;
    }
    if (kind == VISIT_NONE) return false;
    host::HostAddress car = PlayerVehicleIfDriver(player);
    if (kind == VISIT_REPAIR && car == 0) {
        Notice("FAVOR_NEED_CAR");
        return false;
    }
    if (kind == VISIT_PICKUP && host::HostPedInVehicle(player)) {
        Notice("SERVICE_ON_FOOT");
        return false;
    }
    ReleaseRoutineWalker(identityId);
    // A blank visit drops the ticks, task and retries of the last one. Its stageTick of 0 makes
    // the first spawn attempt due at once.
    serviceVisit = ServiceVisit{};
    serviceVisit.provider = identityId;
    serviceVisit.kind = kind;
    serviceVisit.startTick = host::OsTickCount();
    serviceVisit.destination = NearestHospital(GetEntityPosition(player));
    if (car != 0) {
        std::optional<VehicleRef> ref = RefOfLiveVehicle(host::HostVehiclePool(), car);
        if (ref) serviceVisit.vehicle = *ref;
    }
    AddMessage(world, identityId, kind == VISIT_PICKUP ? "SERVICE_PICKUP_COMING" : "SERVICE_COMING", false, 0, 0,
               false);
    Notice("SERVICE_COMING");
    worldDirty = 1;
    SaveArchiveSoon();
    return true;
}

void UpdateServiceVisit(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    ServiceVisit& v = serviceVisit;
    if (v.provider == 0) return;
    const bool greetHeld = IsControlHeld(CTRL_GREET);
    // True on the update in which Greet goes down. A key held since before the car arrived
    // therefore does not board CJ.
    const bool greetPressed = greetHeld && !v.greetHeld;
    v.greetHeld = greetHeld ? 1 : 0;
    // The range test has to stand before RefusesVisit, because Provider() indexes persons without
    // checking.
    if (IsStoryActive() || v.provider > world.persons.size() || RefusesVisit(Provider()) || player == 0 ||
        host::HostPedArea(player) != 0 || now - v.startTick > kServiceVisitMs) {
        ShowStatusMessage("SERVICE_CANCELLED");
        CancelServiceVisit();
        return;
    }
    PedRef ref;
    host::HostAddress ped = FindPedForIdentity(v.provider, ref) ? PedRefAddress(pool, ref) : 0;
    if (ped == 0) {
        if (!SpawnRequestPending() && IsTickReached(now, v.stageTick)) {
            // Set before the search for a point, so a failed search also waits 5 s for its next
            // try.
            v.stageTick = now + kSpawnRetryMs;
            const host::HostVec3 at = GetEntityPosition(player);
            host::HostVec3 point;
            if (FindSafeArrivalPoint(at.x, at.y, at.z, player, point, false)) {
                RequestPersonSpawn(v.provider, point, false, SPAWN_FOR_SERVICE);
            }
        }
        return;
    }
    v.ped = ref;
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedTaskManager(ped) == 0 || IsHostReservedPed(ped)) {
        CancelServiceVisit();
        return;
    }
    AddPedHold(ref, v.provider);
    ForgetLostTask(ped);
    if (v.kind == VISIT_PICKUP) {
        RunPickup(pool, player, ped, now, greetPressed);
    } else {
        RunWork(pool, player, ped, now);
    }
}

void CancelServiceVisit() {
    if (serviceVisit.provider == 0) return;
    // Works from a copy, because serviceVisit is blanked before the identity is released; by then
    // ServiceProviderIdentity returns 0 and the visit no longer claims the person.
    const ServiceVisit v = serviceVisit;
    const host::HostPool pool = host::HostPedPool();
    if (v.task != 0) StopPedTaskIfCurrent(pool, v.ped.poolIndex, v.ped.generation, v.ped.modelId, v.task);
    if (v.playerTask != 0) {
        host::HostAddress player = host::HostGetPlayerPed();
        host::HostAddress manager = host::HostPedTaskManager(player);
        // Cleared when it is still the boarding task the visit gave, so that something CJ has
        // begun since is not cut off.
        if (manager != 0 && host::HostPrimaryTask(manager, kPlugInPrimarySlot) == v.playerTask) {
            host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
        }
    }
    // carSpawned tells the pick-up's car from CJ's own, which a repair visit keeps in the same
    // field and must not hand over.
    if (v.carSpawned) {
        host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), v.vehicle);
        if (car != 0) host::HostHandVehicleBack(car);
    }
    if (v.modelRequested) host::HostReleaseModel(kPickupCarModel);
    serviceVisit = ServiceVisit{};
    ReleaseIdentityIfIdle(v.provider);
}
