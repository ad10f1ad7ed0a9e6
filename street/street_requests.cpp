/*
 * Picks a nearby ped to ask CJ for something, keeps that single request in lifeOffer, and acts on
 * CJ's answer. StartStreetRequest fills the record and gives the ped a wait task; AcceptLifeOffer
 * then branches by kind. A gift is settled and closed at once, while a ride, a visit or a night
 * call moves the state on from OFFER_OFFERED. CancelLifeOffer is the common end: it undoes the
 * blip, the door bits and the fade recorded in lifeOffer, then resets it. A nonzero
 * lifeOffer.identity means a request is running and blocks a second one. Inner doors outlive the
 * record in entrancesToRelock until RelockEntrances runs.
 */
#include "street/street_requests.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_predicates.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/phone_state.h"
#include "society/community_memory.h"
#include "society/consequences.h"
#include "street/cj_voice.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/robbery.h"

LifeOfferState lifeOffer;
uint32_t nightCallCooldownTick = 0;
TickCooldownList nightCallCooldowns;
std::vector<EntranceRef> entrancesToRelock;

namespace {
// Exclusive: romance level 2 may still ask, level 3 or a commitment may not.
constexpr uint32_t kRomanceStandingLimit = 3;
// Exclusive as well: anger 29 passes, 30 is refused.
constexpr uint32_t kOfferMaxAnger = 30;
constexpr int32_t kBeggarPedType = 21;
constexpr int32_t kNightCallerPedType = 22;
constexpr int32_t kAdultAge = 18;
constexpr uint8_t kLastNightCallHourBefore = 5;   // a night call before 05:00
constexpr uint8_t kFirstNightCallHourAfter = 20;  // or after 20:59
constexpr int32_t kMaxEntranceIndex = 9999;
constexpr uint32_t kGreetCooldownMs = 2800;
// Fare = min(metres / 20, 100) + (hash mod 91) + 35 dollars.
constexpr uint32_t kFareMetresPerDollar = 20;
constexpr uint32_t kFareDistanceCap = 100;
// The hash part gives 0 to 90 dollars, so a fare lies between 35 and 225.
constexpr uint32_t kFareSpread = 91;
constexpr uint32_t kFareBase = 35;
// Blips: the home visit's display and the others', the ride's and the
// house's sprites.
constexpr int32_t kHomeVisitBlipDisplay = 2;
constexpr int32_t kRequestBlipDisplay = 3;
constexpr int32_t kRideBlipSprite = 53;
constexpr int32_t kHouseBlipSprite = 31;
constexpr uint32_t kLeaveVehicleTaskMs = 10000;
// Knowledge bit 0: CJ knows the person's name.
constexpr uint32_t kKnowsName = 1u << 0;

// True for hours 0 to 4 and 21 to 23; the range wraps over midnight, hence the "or". Both limits
// are exclusive: 20 and 5 are not night.
bool NightHour(uint8_t hour) { return hour < kLastNightCallHourBefore || hour > kFirstNightCallHourAfter; }

// A commitment counts as 3 whatever the romance level says, so one comparison with the limit
// covers both fields.
uint32_t RomanceStanding(const PersonRecord& p) { return p.commitment != 0 ? 3u : p.romanceLevel; }

// The ped and its record may take a request of this kind.
bool IsRequestCandidate(host::HostAddress ped, host::HostAddress player, const PersonRecord& p, uint32_t kind,
                        uint32_t now) {
    // The ped must be on foot, outdoors (area 0), unarmed and without a primary task, since the
    // request is about to give it a task of its own.
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
        IsPedUnavailable(ped) || PedHasPrimaryTask(ped) || PedHasWeapon(ped)) {
        return false;
    }
    // busyUntil is compared with the world clock, not with the tick count in now. The help bit is
    // indexed by kind, so a person already credited for a ride (bit 5) can still come up with
    // another kind of request.
    if (HasActiveAppointment(world, p.id) || p.busyUntil > world.clock || ActivityPartnerIdentity() == p.id ||
        RomanceStanding(p) >= kRomanceStandingLimit || (p.helpBits & (1u << kind)) != 0 || p.robbed != 0 ||
        p.anger >= kOfferMaxAnger || p.blocked != 0) {
        return false;
    }
    const int32_t type = host::HostPedType(ped);
    switch (kind) {
        case HELP_BEGGAR:
            return type == kBeggarPedType;
        case HELP_ADDICT:
            // Keeps the ids whose hash ends in two zero bits, about one in four. The hash depends
            // on the id alone, so the same person passes or fails at each try.
            return (type == 4 || type == 5 || type == kBeggarPedType) && (HashMix32(p.id) & 3u) == 0;
        case HELP_RIDE:
            return type == 4 || type == 5 || type == kBeggarPedType;
        default:
            // The age comes from the first entry of the family view, which stands for the person
            // herself. The per-person cooldown is checked here, the one for all callers in
            // StartStreetRequest.
            return type == kNightCallerPedType && p.female != 0 && p.familyRoot == 0 && p.alive != 0 &&
                   p.romanceLevel < kRomanceStandingLimit && p.commitment == 0 &&
                   BuildFamilyView(p)[0].age >= kAdultAge && !TickCooldownAhead(nightCallCooldowns, p.id, now);
    }
}

// The first living, present, outdoor known person 200..1200 m from the player.
bool PickRideDestination(const host::HostVec3& from, host::HostVec3& out) {
    for (const PersonRecord& p : world.persons) {
        if (p.alive == 0 || p.present == 0 || p.area != 0) continue;
        const float dx = p.position[0] - from.x;
        const float dy = p.position[1] - from.y;
        const float planeSq = dx * dx + dy * dy;
        // Squared metres on both sides, so no root is needed: dx 300 and dy 400 give 250000, which
        // is 500 m and lies inside 40000 to 1440000. Height is left out here and tested on its own
        // below.
        if (planeSq <= kRideMinDistanceSq || planeSq >= kRideMaxDistanceSq) continue;
        if (std::fabs(p.position[2] - from.z) >= kRideMaxHeight) continue;
        out = host::HostVec3{p.position[0], p.position[1], p.position[2]};
        return true;
    }
    return false;
}

// Called when the call is offered, not when it is taken, so a call CJ ignores also starts both
// cooldowns.
void NoteNightCall(uint32_t identity, uint32_t now) {
    SetTickCooldown(nightCallCooldowns, identity, now + kNightCallPersonCooldownMs, kMaxNightCallCooldowns);
    nightCallCooldownTick = now + kNightCallGlobalCooldownMs;
}

// A 700 m ride costs 700 / 20 = 35, plus 0 to 90, plus 35: 70 to 160 dollars. The distance part
// stops growing at 2000 m, and a distance of zero or less counts as 0. The tick in the hash lets
// the same person offer different fares at different times.
uint32_t RideFare(float distance, uint32_t now, uint32_t identity) {
    const uint32_t metres = distance > 0.0f ? static_cast<uint32_t>(distance) : 0u;
    return std::min(metres / kFareMetresPerDollar, kFareDistanceCap) + HashMix32(now + identity) % kFareSpread +
           kFareBase;
}

const char* AskKey(uint32_t kind) {
    switch (kind) {
        case HELP_BEGGAR:
            return "LIFE_ASK_BEGGAR";
        case HELP_ADDICT:
            return "LIFE_ASK_ADDICT";
        case HELP_RIDE:
            return "LIFE_ASK_RIDE";
        default:
            return "NIGHT_CALL";
    }
}

// Only checks that the given ped is the acting player and has at least 80 dollars; no money is
// taken here.
bool PlayerCanPayVisit(host::HostAddress player) {
    return host::HostActingPlayerPed() == player && host::HostPlayerMoney() >= kVisitPrice;
}

// The gift of a beggar or addict: 10 or 20 dollars from CJ's money to the
// person's cash.
void GiveToAsker(host::HostAddress ped, PersonRecord& person) {
    const bool beggar = lifeOffer.kind == HELP_BEGGAR;
    int32_t money = host::HostPlayerMoney();
    // Negative cash on the ped counts as 0, so the gift is not swallowed by a debt.
    int32_t cash = std::max<int32_t>(host::HostPedCash(ped), 0);
    // The transfer works on the two local amounts; they are written back to the game only after it
    // succeeds. When it fails, the request ends with nothing paid and no credit.
    if (!TransferCashToPed(money, cash, beggar ? kBeggarGift : kAddictGift)) {
        SpeakLine(person, "LIFE_NO_CASH", VOICE_DERIVE);
        CancelLifeOffer();
        return;
    }
    host::HostSetPlayerMoney(money);
    host::HostSetPedCash(ped, static_cast<int16_t>(cash));
    const uint32_t identity = person.id;
    // Read before CreditHelp gets the record, so the choice to add the name rests on what CJ knew
    // before the gift.
    const bool nameKnown = (person.knowledge & kKnowsName) != 0;
    const bool first = CreditHelp(person, lifeOffer.kind);
    const char* thanks = beggar ? "LIFE_THANK_BEGGAR" : "LIFE_THANK_ADDICT";
    std::string line = TextForKey(thanks);
    if (!nameKnown) line += " " + TextWithArgument("LIFE_MY_NAME", BuildFamilyView(person)[0].name);
    // The line is finished text by now and no longer a key, so the voice category is taken from
    // the thanks key instead.
    SpeakLine(person, line, VoiceCategoryForKey(thanks));
    // Honor moves only when CreditHelp reports a first help: up 1 for a beggar, down 1 for an
    // addict. Only the beggar's first gift also schedules later thanks.
    if (first) {
        AdjustHonor(beggar ? +1 : -1);
        if (beggar) ScheduleConsequence(world, identity, LATER_THANKS);
    }
    RecordGoodDeed(person, PedRef{});
    EnsureHousehold(identity);
    if (beggar) ObserveCommunityIncident(identity, INCIDENT_HELP);
    worldDirty = 1;
    phoneRedraw = 1;
    // Must come after the last use of lifeOffer.kind, because the cancel resets the whole record.
    CancelLifeOffer();
    SaveArchiveSoon();
}

// The ride: CJ drives a car standing still with a free seat; the person is
// sent to the door of a reserved seat.
void TakeRideOffer(host::HostAddress player, host::HostAddress ped, PersonRecord& person, uint32_t now) {
    // Without a suitable car the offer stays in OFFER_OFFERED, so CJ can fetch or stop one and
    // greet the person again.
    const host::HostAddress car = PlayerVehicleIfDriver(player);
    if (car == 0 || !IsVehicleStanding(car) || FirstFreePassengerSeat(car) < 0) {
        ShowStatusMessage("LIFE_NEED_CAR");
        return;
    }
    AbortCompanionTask();
    const int32_t seat = ReserveVehicleSeat(lifeOffer.companion.ped, car);
    // Only seats 0 to 2 are accepted. Any other result leaves the state at OFFER_OFFERED and no
    // vehicle is recorded.
    if (seat < 0 || seat > 2) {
        ShowStatusMessage("ACT_DRIVE_DOOR_BLOCKED");
        return;
    }
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    const host::HostAddress task = manager != 0 ? host::HostNewEnterPassengerTask(car, PassengerDoorForSeat(seat)) : 0;
    if (task == 0) {
        CancelLifeOffer();
        return;
    }
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    // The companion reference must name the enter task from here on; it still held the earlier
    // wait task, and later aborts work through this reference.
    lifeOffer.companion.task = task;
    lifeOffer.vehicle = RefOfLiveVehicle(host::HostVehiclePool(), car).value_or(VehicleRef{});
    lifeOffer.state = OFFER_ACCEPTED;
    lifeOffer.rideStage = RIDE_BOARDING;
    PlaceHomeVisitBlip(lifeOffer.destination, kRideBlipSprite);
    PlayCjVoiceKind(CJ_COME_INTO_RIDE, now);
    SpeakLine(person, "LIFE_BOARDING", VOICE_DERIVE);
}

// A visit: the house door (and the one inside it) opened, the person leads
// CJ home.
void TakeVisitOffer(host::HostAddress player, PersonRecord& person, uint32_t now) {
    const host::HostAddress door = EntranceRefAddress(lifeOffer.entrance);
    // A partner's home visit costs nothing, so only the other visits need the 80 dollars. A
    // refusal here changes nothing and leaves the offer open.
    if ((lifeOffer.homeVisit == 0 && !PlayerCanPayVisit(player)) || door == 0) {
        ShowStatusMessage("LIFE_VISIT_UNAVAILABLE");
        return;
    }
    const uint16_t flags = host::HostEntranceFlags(door);
    // Remembers whether the access bit was clear before, so that the cancel closes only what this
    // request opened. Flags 0x0004 become 0x4004 with entranceOpened 1; a door already at 0x4004
    // gives 0 and stays open afterwards. The inner door follows the same rule.
    lifeOffer.entranceOpened = (flags & kEntranceAccessBit) == 0 ? 1 : 0;
    host::HostSetEntranceFlags(door, flags | kEntranceAccessBit);
    // A door without a live linked entrance is accepted; innerOpened then stays 0 and nothing is
    // queued for relocking.
    const std::optional<EntranceRef> inner = RefOfLiveEntrance(host::HostEntranceLink(door));
    if (inner) {
        const host::HostAddress link = EntranceRefAddress(*inner);
        lifeOffer.innerEntrance = *inner;
        const uint16_t innerFlags = host::HostEntranceFlags(link);
        lifeOffer.innerOpened = (innerFlags & kEntranceAccessBit) == 0 ? 1 : 0;
        host::HostSetEntranceFlags(link, innerFlags | kEntranceAccessBit);
    }
    AbortCompanionTask();
    lifeOffer.state = OFFER_ACCEPTED;
    PlaceHomeVisitBlip(lifeOffer.destination, kHouseBlipSprite);
    PlayCjVoiceKind(CJ_FLIRT, now);
    SpeakLine(person, "LIFE_WALK_HOME", VOICE_DERIVE);
    ShowStatusMessage("LIFE_HOME_MARKER");
}

void TakeNightCall(host::HostAddress player, uint32_t now) {
    // CJ must be on foot, outdoors and able to pay; one message serves all three refusals, and the
    // offer stays open.
    if (host::HostPedInVehicle(player) || host::HostPedArea(player) != 0 || !PlayerCanPayVisit(player)) {
        ShowStatusMessage("NIGHT_NO_CASH");
        return;
    }
    AbortCompanionTask();
    lifeOffer.state = OFFER_NIGHT;
    lifeOffer.stateTick = now;
    // Recorded along with the fade so that CancelLifeOffer knows it has to bring the picture back.
    lifeOffer.faded = 1;
    ClosePhone();
    FadeScreen(true);
}
}  // namespace

// Moving the ticks by the pause keeps paused time out of the elapsed time. An offer made at 1000
// with a pause of 500 gets start 1500, so at tick 2000 it is 500 ms old.
void ShiftLifeOfferTimers(uint32_t pausedMs) {
    if (lifeOffer.identity == 0) return;
    lifeOffer.startTick += pausedMs;
    lifeOffer.stateTick += pausedMs;
}

// Chooses the person first, then the destination, then gives the wait task. lifeOffer is written
// only when all three have succeeded, so a false return leaves no half-filled request behind.
bool StartStreetRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind, uint32_t only) {
    if (kind < HELP_BEGGAR || kind > HELP_VISIT || lifeOffer.identity != 0 || !IsHostPoolUsable(pool) || player == 0) {
        return false;
    }
    const uint32_t now = host::OsTickCount();
    const host::HostAddress car = PlayerVehicleIfDriver(player);
    // A ride seeker needs CJ at the wheel with a free seat, though the car may still be moving;
    // TakeRideOffer asks for a standing one. The other kinds need him on foot.
    if (kind == HELP_RIDE) {
        if (car == 0 || FirstFreePassengerSeat(car) < 0) return false;
    } else if (host::HostPedInVehicle(player)) {
        return false;
    }
    if (kind == HELP_VISIT) {
        uint8_t hour = 0;
        uint8_t minute = 0;
        host::HostClockHourMinute(hour, minute);
        if (!NightHour(hour) || !IsTickReached(now, nightCallCooldownTick)) return false;
    }
    const bool night = kind == HELP_VISIT;
    // Starts at the 25 m limit and shrinks to each better match, so one comparison serves both
    // radius and nearest. At equal distance the later pool slot wins.
    float bestSq = kOfferRadiusSq;
    PedRef best;
    uint32_t bestId = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        BoundPed bound;
        if (!BoundPedAt(pool, i, bound)) continue;
        const host::HostAddress ped = bound.ped;
        const PedRef ref = bound.ref;
        const uint32_t identity = bound.identity;
        if (only != 0 && identity != only) continue;
        const float d = EntityDistanceSq(ped, player);
        // The cheap distance test comes before the candidate checks. Peds closer than 3 m are
        // passed over except for a night call, which also skips the on-screen test below.
        if (d > bestSq || (!night && d < kOfferMinDistanceSq)) continue;
        // Identities are 1-based positions in world.persons, with 0 for nobody, hence the minus 1.
        if (!IsRequestCandidate(ped, player, world.persons[identity - 1], kind, now)) continue;
        if (!night && !IsPedVisibleOnScreen(ped)) continue;
        bestSq = d;
        best = ref;
        bestId = identity;
    }
    if (bestId == 0) return false;
    const host::HostVec3 from = GetEntityPosition(player);
    host::HostVec3 destination{};
    EntranceRef entrance;
    // Looked up only for the chosen person. If no house or ride destination fits, the request
    // fails; the next nearest person is not tried.
    if (night && !PickNightCallInterior(from, entrance, destination)) return false;
    if (kind == HELP_RIDE && !PickRideDestination(from, destination)) return false;
    const host::HostAddress ped = PedRefAddress(pool, best);
    const host::HostAddress task = GivePedWaitTask(ped, static_cast<int32_t>(kOfferWaitMs));
    if (task == 0) return false;
    // A fresh record clears the flags of the last request; a leftover entranceOpened or faded
    // would make the cancel undo something this request never did.
    lifeOffer = LifeOfferState{};
    lifeOffer.identity = bestId;
    lifeOffer.kind = kind;
    lifeOffer.companion = PedTaskRef{best, task};
    lifeOffer.destination = destination;
    lifeOffer.entrance = entrance;
    lifeOffer.startTick = now;
    lifeOffer.night = night ? 1 : 0;
    if (night) NoteNightCall(bestId, now);
    // The fare uses the straight-line distance including height, unlike the ground-plane test that
    // picked the destination.
    if (kind == HELP_RIDE) lifeOffer.fare = RideFare(std::sqrt(SquaredDistance(from, destination)), now, bestId);
    SpeakLine(world.persons[bestId - 1], AskKey(kind), VOICE_DERIVE);
    ShowStatusMessage(night ? "NIGHT_HINT" : "LIFE_NEARBY");
    return true;
}

// Returns false with both outputs untouched when the pool is unusable or too large, or no house is
// in range.
bool PickNightCallInterior(const host::HostVec3& point, EntranceRef& entrance, host::HostVec3& door) {
    const host::HostPool pool = host::HostEntryExitPool();
    if (!IsHostPoolUsable(pool) || pool.size > kMaxEntranceIndex) return false;
    // Counted first, then the picked one found again: no list is kept.
    const auto forEachCandidate = [&](auto visit) {
        // The visitor returns true to stop the walk. Both passes must share these filters, or the
        // count would not match what the second pass finds.
        for (int32_t index = 0; index < pool.size; ++index) {
            const uint8_t flag = host::HostPoolFlag(pool, index);
            if (flag & kPoolSlotFree) continue;
            host::HostVec3 centre;
            if (!HouseEntranceCentre(PoolObjectAddress(pool, index, host::kEntranceObjectSize), centre)) continue;
            if (SquaredDistance(point, centre) > kNightCallHouseRadiusSq) continue;
            if (visit(EntranceRef{index, flag, 0}, centre)) return;
        }
    };
    uint32_t count = 0;
    forEachCandidate([&count](const EntranceRef&, const host::HostVec3&) {
        ++count;
        return false;
    });
    if (count == 0) return false;
    uint32_t pick = HashMix32(host::OsTickCount()) % count;
    forEachCandidate([&](const EntranceRef& ref, const host::HostVec3& centre) {
        // pick is in 0 to count - 1, and counts down to the chosen door: with 5 doors and pick 2,
        // two are skipped and the third is stored. The walk ends there, so the wrap of pick below
        // 0 does no harm.
        if (pick-- != 0) return false;
        entrance = ref;
        door = centre;
        return true;
    });
    return true;
}

void PlaceHomeVisitBlip(const host::HostVec3& position, int32_t sprite) {
    // The old blip goes first, as its handle is overwritten below and could not be removed later.
    if (lifeOffer.marker != -1) host::HostRemoveBlip(lifeOffer.marker);
    const int32_t display = lifeOffer.homeVisit ? kHomeVisitBlipDisplay : kRequestBlipDisplay;
    lifeOffer.marker = host::HostAddCoordBlip(position, display);
    host::HostSetBlipSprite(lifeOffer.marker, sprite);
    host::HostSetBlipDisplay(lifeOffer.marker, 1);
}

bool IsLifeOfferPerson(uint32_t identityId) { return identityId != 0 && lifeOffer.identity == identityId; }

bool LifeOfferActive() { return lifeOffer.identity != 0; }

// Turns false as soon as CJ takes the call, because the state then leaves OFFER_OFFERED.
bool IsActiveNightCall(uint32_t identityId) {
    return IsLifeOfferPerson(identityId) && lifeOffer.night != 0 && lifeOffer.state == OFFER_OFFERED;
}

// Does nothing when no request runs, so it may be called twice. Each step reads lifeOffer, so the
// reset has to stay last.
void CancelLifeOffer() {
    if (lifeOffer.identity == 0) return;
    AbortCompanionTask();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress ped = IsHostPoolUsable(pool) ? PedRefAddress(pool, lifeOffer.companion.ped) : 0;
    // A passenger already in a car after accepting is told to get out. This comes after the
    // companion task is aborted, and a ped with another primary task, or one reserved or
    // unavailable, is left alone.
    if (lifeOffer.kind == HELP_RIDE && lifeOffer.state != OFFER_OFFERED && ped != 0 && host::HostPedInVehicle(ped)) {
        const host::HostAddress car = host::HostPedVehicle(ped);
        if (car != 0 && host::HostPedCreator(ped) == host::kPedCreatorAmbient && !IsHostReservedPed(ped) &&
            !IsPedUnavailable(ped) && !PedHasPrimaryTask(ped)) {
            const host::HostAddress task = host::HostNewLeaveVehicleTask(car);
            if (task != 0) GivePedTrackedTask(ped, task, kLeaveVehicleTaskMs, false);
        }
    }
    if (lifeOffer.marker != -1) host::HostRemoveBlip(lifeOffer.marker);
    if (lifeOffer.entranceOpened) {
        if (const host::HostAddress door = EntranceRefAddress(lifeOffer.entrance)) {
            host::HostSetEntranceFlags(door, host::HostEntranceFlags(door) & ~kEntranceAccessBit);
        }
    }
    // The inner door is only queued, not locked at once: CJ may still be inside and need it to get
    // out.
    if (lifeOffer.innerOpened && EntranceRefAddress(lifeOffer.innerEntrance) != 0) {
        entrancesToRelock.push_back(lifeOffer.innerEntrance);
    }
    if (lifeOffer.faded) FadeScreen(false);
    lifeOffer = LifeOfferState{};
}

// Greeting anyone but the asking person returns false, so the greeting is free for other use. Once
// past the checks it returns true even when CJ lacks the money or the car.
bool AcceptLifeOffer(host::HostAddress player) {
    const uint32_t identity = lifeOffer.identity;
    if (identity == 0 || identity != focusTarget.identity || lifeOffer.state != OFFER_OFFERED) return false;
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress ped = IsHostPoolUsable(pool) ? PedRefAddress(pool, lifeOffer.companion.ped) : 0;
    if (ped == 0 || identity > world.persons.size()) {
        CancelLifeOffer();
        return false;
    }
    const uint32_t now = host::OsTickCount();
    // Set before the outcome is known, so a refused attempt also has to wait 2800 ms.
    interactionCooldownTick = now + kGreetCooldownMs;
    PersonRecord& person = world.persons[identity - 1];
    // A night call shares HELP_VISIT with the other visits, so its flag must be tested first; the
    // last branch takes the visits without it.
    if (lifeOffer.kind == HELP_VISIT && lifeOffer.night) {
        TakeNightCall(player, now);
    } else if (lifeOffer.kind == HELP_BEGGAR || lifeOffer.kind == HELP_ADDICT) {
        GiveToAsker(ped, person);
    } else if (lifeOffer.kind == HELP_RIDE) {
        TakeRideOffer(player, ped, person, now);
    } else {
        TakeVisitOffer(player, person, now);
    }
    return true;
}

bool OfferedLifeOfferPed(PedRef& out) {
    if (lifeOffer.identity == 0 || lifeOffer.state != OFFER_OFFERED) return false;
    out = lifeOffer.companion.ped;
    return true;
}

// Points into the global record: a write through it changes the running request, and a cancel
// resets what it points to.
PedTaskRef* LifeOfferCompanionTask() { return lifeOffer.identity != 0 ? &lifeOffer.companion : nullptr; }

// Does not check where CJ is; the caller must. References that no longer resolve are dropped with
// the rest when the list is cleared.
void RelockEntrances() {
    if (entrancesToRelock.empty()) return;
    for (const EntranceRef& ref : entrancesToRelock) {
        if (const host::HostAddress door = EntranceRefAddress(ref)) {
            host::HostSetEntranceFlags(door, host::HostEntranceFlags(door) & ~kEntranceAccessBit);
        }
    }
    entrancesToRelock.clear();
}

// Leaves the state at OFFER_OFFERED with night 0, so the partner's visit goes through
// AcceptLifeOffer into TakeVisitOffer, where homeVisit waives the price. The task must already
// have been given; it is only recorded here.
bool StartRomanceHomeVisit(uint32_t identityId, const PedRef& ped, const EntranceRef& entrance,
                           const host::HostVec3& door, host::HostAddress task) {
    if (identityId == 0 || lifeOffer.identity != 0) return false;
    lifeOffer = LifeOfferState{};
    lifeOffer.identity = identityId;
    lifeOffer.kind = HELP_VISIT;
    lifeOffer.homeVisit = 1;
    lifeOffer.companion = PedTaskRef{ped, task};
    lifeOffer.entrance = entrance;
    lifeOffer.destination = door;
    lifeOffer.startTick = host::OsTickCount();
    return true;
}

uint32_t LifeOfferKind() { return lifeOffer.identity != 0 ? lifeOffer.kind : 0; }

// Also gives 0 when no request runs, so check LifeOfferKind first to tell that from a plain visit.
uint32_t LifeOfferVisitVariant() {
    if (lifeOffer.night) return 1;
    return lifeOffer.homeVisit ? 2 : 0;
}

bool LifeOfferPersonPed(PedRef& out) {
    if (lifeOffer.identity == 0) return false;
    out = lifeOffer.companion.ped;
    return true;
}

void UpdateDropOffList(const host::HostPool& pool) {
    const uint32_t now = host::OsTickCount();
    for (size_t i = 0; i < dropOffList.size();) {
        DropOffEntry& entry = dropOffList[i];
        const host::HostAddress ped = IsHostPoolUsable(pool) ? PedRefAddress(pool, entry.ped) : 0;
        // An untilTick of 0 counts as expired, not as unlimited.
        if (ped == 0 || !host::HostPedInVehicle(ped) || entry.untilTick == 0 || IsTickReached(now, entry.untilTick)) {
            // Copied before the erase, which leaves entry referring to an element that is gone.
            // The index is not advanced, since the next entry moves into this place.
            const uint32_t identity = entry.identity;
            dropOffList.erase(dropOffList.begin() + static_cast<std::ptrdiff_t>(i));
            ReleasePedHoldsOf(identity);
            continue;
        }
        const host::HostAddress car = host::HostPedVehicle(ped);
        if (car != 0 && IsVehicleStanding(car) && !IsPedUnavailable(ped) && !IsHostReservedPed(ped) &&
            (entry.nextTaskTick == 0 || IsTickReached(now, entry.nextTaskTick))) {
            const host::HostAddress task = host::HostNewLeaveVehicleTask(car);
            if (task != 0) GivePedTrackedTask(ped, task, kDropOffTaskMs, false);
            // Moved on even when no task could be created, so a failure also waits 15 s. A
            // nextTaskTick of 0 allows the first try at once.
            entry.nextTaskTick = now + kDropOffTaskMs;
        }
        ++i;
    }
}

// Clears only the cooldowns; a running request and the doors waiting to be relocked are not
// touched.
void ResetNightCalls() {
    nightCallCooldownTick = 0;
    nightCallCooldowns.clear();
}
