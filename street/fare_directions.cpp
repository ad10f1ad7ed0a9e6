/*
 * Runs one street request at a time, in which a nearby pedestrian stops and asks CJ for the way or
 * for bus money. OfferSideRequest picks the ped, gives it a wait task and fills the shared
 * sideRequest record, whose nonzero asker means that a request runs. ContinueSideRequest has to be
 * called regularly after that, since it drops the request once its conditions fail.
 * CompleteSideRequest handles the player's greeting while the focus rests on the asker. Success,
 * refusal and timeout end in CancelSideRequest, which stops the task and blanks the record for the
 * next offer.
 */
#include "street/fare_directions.h"

#include <algorithm>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/hash.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "street/cj_voice.h"
#include "street/focus.h"
#include "street/honor.h"

SideRequest sideRequest;

namespace {
constexpr int32_t kSanFierro = 2;
// A standing of 3 or more rules a person out; RomanceStanding gives 3 for a commitment whatever
// the romance level says.
constexpr uint32_t kRomanceStandingLimit = 3;
// Stricter at the offer than while running: a person at anger 35 is not picked, but a request
// already running goes on until anger reaches 40.
constexpr uint32_t kOfferMaxAnger = 30;
constexpr uint32_t kKeepMaxAnger = 40;
// 32747 + 20 = 32767, the largest int16 value.
constexpr int32_t kMaxAskerCashBeforeFare = 32747;  // the fare must still fit the ped's int16 cash
constexpr uint32_t kAnswerCooldownMs = 2800;

// The opening lines by HashMix32(asker) mod 3.
constexpr const char* kFareOpenings[3] = {
    "Dostum, cuzdanimi evde unutmusum. Otobus icin 20 dolar verebilir misin?",
    "Vardiyaya yetismem lazim ama yol param eksik. 20 dolar yardim eder misin?",
    "Eve donmem gerekiyor. Bilet icin 20 dolarim eksik, el atar misin?",
};
constexpr const char* kDirectionsOpenings[3] = {
    "Hey dostum, buraya yabanciyim. Bir yer sorabilir miyim?",
    "Bir dakikani alabilir miyim? Yolumu kaybettim galiba.",
    "Buralari biliyor musun? Bir yere nasil gidecegimi soracaktim.",
};
constexpr const char* kOfferNotice = "Yakininda yardim isteyen biri var. ALT ile odaklan, G ile konus.";
constexpr const char* kSanFierroQuestion = "San Fierro'ya yeni geldim. Tabelalari takip edersem ana yola cikar miyim?";
constexpr const char* kQuestion = "Ana yola cikmam gerekiyor. Su tabelalari takip etsem olur mu?";
constexpr const char* kFarePaidNotice = "Yol parasi icin 20 dolar verdin.";
constexpr const char* kFareDeclinedLine = "Sorun degil dostum. Belki baska biri yardimci olur.";

uint32_t RomanceStanding(const PersonRecord& p) { return p.commitment != 0 ? 3u : p.romanceLevel; }

bool IsAskerCandidate(host::HostAddress ped, host::HostAddress player, const PersonRecord& p, uint32_t kind) {
    if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
        IsPedUnavailable(ped) || PedHasPrimaryTask(ped) || PedHasWeapon(ped) || !IsUnarmedCivilian(ped)) {
        return false;
    }
    // The kind is a bit index, so directions test the value 2 and the bus fare tests 4. A person
    // ruled out for one kind can still ask for the other.
    return !HasActiveAppointment(world, p.id) && p.busyUntil <= world.clock &&
           RomanceStanding(p) < kRomanceStandingLimit && p.anger < kOfferMaxAnger && !p.robbed && !p.blocked &&
           (p.helpBits & (1u << kind)) == 0;
}

// The asker's cash as the fare sees it: what the ped holds, never below 0.
int32_t AskerCash(host::HostAddress ped) { return std::max<int32_t>(host::HostPedCash(ped), 0); }

// Every check comes before the first write, so money moves on both sides or on neither. With CJ at
// 50 dollars and the ped at 10, both end at 30; with CJ at 19 nothing changes and the result is
// false. HostPlayerMoney takes no ped, so the acting player must be the one passed in.
bool PayFare(host::HostAddress player, host::HostAddress ped) {
    if (ped == 0 || host::HostActingPlayerPed() != player) return false;
    const int32_t money = host::HostPlayerMoney();
    const int32_t cash = AskerCash(ped);
    if (money < kBusFare || cash > kMaxAskerCashBeforeFare) return false;
    host::HostSetPlayerMoney(money - kBusFare);
    host::HostSetPedCash(ped, static_cast<int16_t>(cash + kBusFare));
    return true;
}

// The kind is read from sideRequest for both the credit and the thanks, so CancelSideRequest,
// which blanks it, must stay behind them.
void FinishSideRequest(PersonRecord& person, uint32_t now) {
    const uint32_t identity = person.id;
    const bool first = CreditHelp(person, sideRequest.kind);
    PlayCjVoiceKind(CJ_WHATS_UP, now);
    const std::string name = BuildFamilyView(person)[0].name;
    SpeakLine(person,
              sideRequest.kind == kSideRequestBusFare
                  ? "Cok sag ol CJ! Ben " + name + ". Yetismemi sagladin."
                  : "Tabelalari takip edecegim. Ben " + name + ". Sag ol CJ, iyi ki sordum.",
              VOICE_DERIVE);
    // Honor and the help deed depend on the CreditHelp result, while RecordGoodDeed below runs on
    // each completion.
    if (first) {
        AdjustHonor(+1);
        RecordHelpDeed(world, identity);
    }
    RecordGoodDeed(person, PedRef{});
    worldDirty = 1;
    phoneRedraw = 1;
    CancelSideRequest();
    SaveArchiveSoon();
    AppendLogLine("SIDE completed identity=" + std::to_string(identity));
}
}  // namespace

// Nothing is written to sideRequest until a person is found and the wait task exists, so a false
// return leaves both the record and the peds unchanged.
bool OfferSideRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind) {
    if (!IsHostPoolUsable(pool) || player == 0 || sideRequest.asker != 0) return false;
    if (kind != kSideRequestDirections && kind != kSideRequestBusFare) return false;
    float bestSq = 0.0f;
    PedRef best;
    uint32_t bestId = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        BoundPed bound;
        if (!BoundPedAt(pool, i, bound)) continue;
        const host::HostAddress ped = bound.ped;
        const PedRef ref = bound.ref;
        const uint32_t identity = bound.identity;
        const float d = EntityDistanceSq(ped, player);
        // Distance is tested first, so the longer checks run only for a ped that would beat the
        // best so far. bestSq means nothing while bestId is 0, and at equal distance the lower
        // slot stays.
        if (d < kSideRequestMinSq || d > kSideRequestMaxSq || (bestId != 0 && d >= bestSq)) continue;
        // Identity 0 means nobody, so identity n is stored at index n - 1.
        if (!IsAskerCandidate(ped, player, world.persons[identity - 1], kind) || !IsPedVisibleOnScreen(ped)) continue;
        bestSq = d;
        best = ref;
        bestId = identity;
    }
    if (bestId == 0) return false;
    const host::HostAddress ped = PedRefAddress(pool, best);
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    const host::HostAddress task = host::HostNewAttendTask(static_cast<int32_t>(kSideRequestMs));
    if (task == 0) return false;
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    const uint32_t now = host::OsTickCount();
    sideRequest = SideRequest{};
    sideRequest.asker = bestId;
    sideRequest.ped = best;
    sideRequest.task = task;
    sideRequest.startTick = now;
    sideRequest.kind = kind;
    // Stored now so that the later question fits the place of the offer, even if the player has
    // left the city by then.
    sideRequest.inSanFierro = host::HostCityAt(GetEntityPosition(player)) == kSanFierro ? 1 : 0;
    // Only the identity goes into the hash, so a person keeps the same opening for a kind. A hash
    // of 7 gives index 1, the second line.
    const uint32_t opening = HashMix32(bestId) % 3;
    SpeakLine(world.persons[bestId - 1],
              kind == kSideRequestBusFare ? kFareOpenings[opening] : kDirectionsOpenings[opening], VOICE_HELP);
    ShowStatusMessage(kOfferNotice);
    AppendLogLine("SIDE offered kind=" + std::to_string(kind) + " identity=" + std::to_string(bestId));
    return true;
}

void ContinueSideRequest(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (sideRequest.asker == 0) return;
    const host::HostAddress ped = PedRefAddress(pool, sideRequest.ped);
    // The tests stop at the first failure, so the ped is resolved before its health and area are
    // read, and the asker is range-checked before it indexes persons. The unsigned age survives a
    // wrap of the tick counter: start 0xFFFFFF00 and now 0x100 give 512 ms. EnsurePedAttendsPlayer
    // comes last and runs only when everything else holds.
    const bool keep = ped != 0 && player != 0 && sideRequest.asker <= world.persons.size() &&
                      now - sideRequest.startTick <= kSideRequestMs && IsEligibleAmbientPed(ped, player) &&
                      host::HostPedHealth(ped) > 0.0f && host::HostPedArea(ped) == host::HostPedArea(player) &&
                      world.persons[sideRequest.asker - 1].anger < kKeepMaxAnger &&
                      EntityDistanceSq(ped, player) <= kSideRequestKeepSq &&
                      EnsurePedAttendsPlayer(ped, sideRequest.task, sideRequest.attendTimer, kSideRequestMs);
    if (!keep) CancelSideRequest();
}

// Without the zero test, identity 0 would match the blank record.
bool IsSideRequestAsker(uint32_t identityId) { return identityId != 0 && sideRequest.asker == identityId; }

// Moving the start forward keeps a pause out of the request's age: 100 s used and then a 60 s
// pause still count as 100 of the 150 s.
void ShiftSideRequestTimers(uint32_t pausedMs) {
    if (sideRequest.asker != 0) sideRequest.startTick += pausedMs;
}

// True means the greeting was handled, which includes a refused fare and a request dropped because
// the help was already credited. The fare is settled by one greeting; directions take two, the
// first for the question and the second to finish.
bool CompleteSideRequest(host::HostAddress player) {
    const uint32_t identity = sideRequest.asker;
    if (identity == 0 || identity != focusTarget.identity || identity > world.persons.size()) return false;
    const uint32_t now = host::OsTickCount();
    interactionCooldownTick = now + kAnswerCooldownMs;
    PersonRecord& person = world.persons[identity - 1];
    // This kind of help was credited after the offer, so the request ends without payment or a
    // second reward.
    if (person.helpBits & (1u << sideRequest.kind)) {
        CancelSideRequest();
        return true;
    }
    if (sideRequest.kind == kSideRequestDirections) {
        // Setting answered makes the next greeting skip this branch and reach FinishSideRequest.
        if (!sideRequest.answered) {
            sideRequest.answered = 1;
            PlayCjVoiceKind(sideRequest.inSanFierro ? CJ_SAN_FIERRO : CJ_PUZZLED, now);
            SpeakLine(person, sideRequest.inSanFierro ? kSanFierroQuestion : kQuestion, VOICE_DERIVE);
            return true;
        }
    } else if (PayFare(player, PedRefAddress(host::HostPedPool(), sideRequest.ped))) {
        ShowStatusMessage(kFarePaidNotice);
    } else {
        // PayFare moved no money, for instance because CJ holds less than 20 dollars. The request
        // ends here and does not wait for another try.
        PlayCjVoiceKind(CJ_RESIGNATION, now);
        SpeakLine(person, kFareDeclinedLine, VOICE_DERIVE);
        CancelSideRequest();
        return true;
    }
    FinishSideRequest(person, now);
    return true;
}

// Does nothing when no request runs. The task is stopped before the record is blanked, because the
// record holds the only ped reference and task address used for that.
void CancelSideRequest() {
    if (sideRequest.asker == 0) return;
    if (sideRequest.task != 0) {
        StopPedTaskIfCurrent(host::HostPedPool(), sideRequest.ped.poolIndex, sideRequest.ped.generation,
                             sideRequest.ped.modelId, sideRequest.task);
    }
    sideRequest = SideRequest{};
}

// Writes out only when a request runs.
bool SideRequestAskerPed(PedRef& out) {
    if (sideRequest.asker == 0) return false;
    out = sideRequest.ped;
    return true;
}

bool SideRequestActive() { return sideRequest.asker != 0; }

bool SideRequestIsFare() { return sideRequest.asker != 0 && sideRequest.kind == kSideRequestBusFare; }

bool SideRequestQuestionAsked() { return sideRequest.asker != 0 && sideRequest.answered != 0; }
