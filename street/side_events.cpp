/*
 * Picks and starts side events, answers whether CJ or a person is already taken, and clears all
 * street events. TryStartSideEvent gives up while a help interaction runs, then tries ambushes on
 * foot, then the rotation. Each outcome moves the clock's threshold, counted in free-roam time,
 * and each start also moves the rotation on by one. The scene questions read the same hold and
 * witness lists that ResetSceneEvents empties, so the resets must clear the lists before they
 * release the persons.
 */
#include "street/side_events.h"

#include <algorithm>
#include <vector>

#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "world/ped_holds.h"
#include "phone/activities.h"
#include "society/community_memory.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_attacks.h"
#include "street/gang_standoffs.h"
#include "street/services.h"
#include "street/street_actions.h"
#include "street/street_requests.h"

SideEventClock sideEventClock;

namespace {
constexpr uint32_t kAmbushRollFactor = 31;
constexpr uint32_t kAmbushRollRange = 5;
constexpr uint32_t kAmbushRollBelow = 2;  // two in five
constexpr uint32_t kAmbushKinds = 4;

// The player drives an ordinary car of his own (not a bike, boat or plane).
bool PlayerDrivesCar(host::HostAddress player) {
    host::HostAddress vehicle = host::HostGetPlayerVehicle();
    // Riding as a passenger does not count: the driver must be CJ himself.
    return vehicle != 0 && host::HostVehicleDriver(vehicle) == player && host::HostVehicleClass(vehicle) == 0;
}

// Ambushes first, two times in five, from a random kind on.
bool TryAmbushes(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    // The roll hashes the tick times 31 and the starting kind the plain tick, so the two draws use
    // different inputs. A remainder of 0 or 1 goes on, 2 to 4 gives up.
    if (HashMix32(now * kAmbushRollFactor) % kAmbushRollRange >= kAmbushRollBelow) return false;
    // The mask works as modulo only because there are four kinds. With s = 2 the kinds are tried
    // in the order 3, 4, 1, 2.
    const uint32_t s = HashMix32(now) & 3u;
    for (uint32_t i = 0; i < kAmbushKinds; ++i) {
        if (StartAmbush(pool, player, ((s + i) & 3u) + 1)) return true;
    }
    return false;
}

// The rotation's turn: k names the kind tried first where it can be.
bool TryRotation(const host::HostPool& pool, host::HostAddress player, uint32_t k, bool onFoot) {
    bool started = false;
    // A ride request while driving, or a visit request on foot, goes ahead of kind k. After the
    // first success every later try is skipped.
    if (PlayerDrivesCar(player)) started = StartStreetRequest(pool, player, HELP_RIDE);
    if (!started && onFoot) started = StartStreetRequest(pool, player, HELP_VISIT);
    if (!started && k >= HELP_BEGGAR) started = StartStreetRequest(pool, player, k);
    if (!started && k == HELP_BATTERY && onFoot) started = OfferBatteryEvent(pool, player);
    // Only k = 2 asks for the bus fare before directions; any other k asks for directions first.
    const uint32_t firstAsk = k == HELP_BUS_FARE ? HELP_BUS_FARE : HELP_DIRECTIONS;
    const uint32_t secondAsk = firstAsk == HELP_BUS_FARE ? HELP_DIRECTIONS : HELP_BUS_FARE;
    if (!started && onFoot) started = OfferSideRequest(pool, player, firstAsk);
    if (!started && onFoot) started = OfferSideRequest(pool, player, secondAsk);
    // Last resort on foot, whatever k was, so a turn whose own kind finds nobody can still start
    // something.
    for (uint32_t kind : {HELP_BEGGAR, HELP_ADDICT, HELP_VISIT}) {
        if (!started && onFoot) started = StartStreetRequest(pool, player, kind);
    }
    return started;
}

bool IsStreetHoldIdentity(uint32_t identityId) {
    return std::any_of(streetHoldList.begin(), streetHoldList.end(),
                       [identityId](const StreetHoldEntry& entry) { return entry.identity == identityId; });
}

bool IsWitnessIdentity(uint32_t identityId) {
    return std::any_of(witnessReactions.begin(), witnessReactions.end(),
                       [identityId](const WitnessReaction& entry) { return entry.identity == identityId; });
}
}  // namespace

void ResetSideEventClock(uint64_t thresholdMs) {
    // Free-roam time also returns to 0, so the threshold given is the full wait, and the rotation
    // begins again at the battery.
    sideEventClock = SideEventClock{};
    sideEventClock.threshold = thresholdMs;
}

void ScheduleNextSideEvent(uint32_t seed) {
    sideEventClock.failures = 0;
    // The odd spread lets the remainder reach 55000 itself. At 100000 ms of free roam the next
    // threshold lies between 155000 and 210000.
    sideEventClock.threshold = sideEventClock.freeRoamMs + kNextEventBaseMs + HashMix32(seed) % kNextEventSpreadMs;
    sideEventClock.startedCount += 1;
}

bool TryStartSideEvent(const host::HostPool& pool, host::HostAddress player) {
    if (AnyHelpInteractionActive()) return false;
    const uint32_t now = host::OsTickCount();
    const bool onFoot = !host::HostPedInVehicle(player);
    if (onFoot && TryAmbushes(pool, player, now)) {
        ScheduleNextSideEvent(now);
        return true;
    }
    if (TryRotation(pool, player, sideEventClock.startedCount % kRotationLength, onFoot)) {
        ScheduleNextSideEvent(now);
        return true;
    }
    // startedCount stays as it is, so the retry 8 s later has the same rotation turn.
    sideEventClock.threshold = sideEventClock.freeRoamMs + kRetryAfterFailureMs;
    sideEventClock.failures += 1;
    return false;
}

bool AnyHelpInteractionActive() {
    return BatteryEventActive() || SideRequestActive() || LifeOfferActive() || AmbushActive();
}

bool AnySceneEventActive() { return ServiceVisitRunning() || RescueRunning() || PairTalkRunning(); }

bool IsInSceneEvent(uint32_t identityId) {
    // Without a running visit ServiceProviderIdentity gives 0, which would match identity 0.
    if (identityId == 0) return false;
    return ServiceProviderIdentity() == identityId || IsCommunitySceneIdentity(identityId) ||
           IsStreetHoldIdentity(identityId) || IsWitnessIdentity(identityId);
}

void ResetAllEvents() {
    ResetSceneEvents();
    RemovePersonMarker();
    ResetAmbushState();
    ClearGangAttackSlots();
    ResetGangTable();
    ClearGangStandoff();
    CancelLifeOffer();
    CancelBatteryEvent(false);
    CancelSideRequest();
}

void ResetSceneEvents() {
    CancelRescue();
    CancelServiceVisit();
    std::vector<uint32_t> released;
    TakeCommunitySceneIdentities(released);
    const host::HostPool pool = host::HostPedPool();
    // The tasks are stopped while the list still holds their addresses. With no usable pool this
    // step is skipped, but the holds are dropped all the same.
    if (IsHostPoolUsable(pool)) {
        for (const StreetHoldEntry& entry : streetHoldList) {
            if (entry.task != 0) {
                StopPedTaskIfCurrent(pool, entry.ped.poolIndex, entry.ped.generation, entry.ped.modelId, entry.task);
            }
        }
    }
    std::vector<StreetHoldEntry> holds;
    // Emptied before anybody is released, because IsInSceneEvent reports a person as taken for as
    // long as the list names them.
    holds.swap(streetHoldList);
    for (const StreetHoldEntry& entry : holds) released.push_back(entry.identity);
    // Copied before the incident reset below empties the queue, or these persons would never be
    // released.
    for (const WitnessReaction& entry : witnessReactions) released.push_back(entry.identity);
    ResetCommunityIncidents();  // the witness queue and the incident cooldowns
    for (uint32_t identity : released) ReleaseIdentityIfIdle(identity);
    ClearCommunitySceneTimers();
    ClearSeatReservations();
}
