/*
 * Runs one street encounter around CJ at a time: a theft from him, an attack on a passer-by, an
 * attack on him, or a lost wallet. StartAmbush refuses while one runs, then hands over to a
 * starter that picks its people through FindAmbushCandidates and fills ambushState.
 * UpdateAmbushOutcome has to be called repeatedly after that; it looks the people up again from
 * their references, measures time and distance, and lets the matching settle function pay out.
 * Each ending goes through ResetAmbushState, so whatever an ending still needs from ambushState
 * has to be read before that call.
 */
#include "street/ambushes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/person_queries.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "street/cj_voice.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/robbery.h"
#include "street/street_actions.h"

// The kind decides whether anything runs; with AMBUSH_NONE the other fields hold their defaults.
// Starters replace the whole struct, so they may only run while it is idle, or the blip number of
// the running ambush would be lost.
AmbushState ambushState;
uint32_t ambushAvenger = 0;

namespace {
constexpr int32_t kMinPickpocketMoney = 10;
// The stolen sum is hash % 51 + 10, so 10 to 60, and never more than CJ carries.
constexpr uint32_t kPickpocketSpread = 51;
constexpr int32_t kPickpocketBase = 10;
// Gives a reward of 20 to 80.
constexpr uint32_t kMuggingRewardSpread = 61;
constexpr int32_t kMuggingRewardBase = 20;
// Gives a finder's reward of 20 to 50.
constexpr uint32_t kWalletRewardSpread = 31;
constexpr int32_t kWalletRewardBase = 20;
// Added to the tick before hashing, so the reward does not come from the plain hash of the tick
// that the other sums use.
constexpr uint32_t kWalletRewardSalt = 7;
// Gives a wallet holding 40 to 150.
constexpr uint32_t kWalletSpread = 111;
constexpr int32_t kWalletBase = 40;
// Mugger and victim may stand at most 8 m apart.
constexpr float kMuggingPairSq = 64.0f;
constexpr int32_t kMuggingTaskMs = 45000;
constexpr int32_t kHotheadTaskMs = 15000;
constexpr int32_t kWalletTaskMs = 90000;
constexpr int32_t kAmbusherColour = 0;
constexpr int32_t kWalletOwnerColour = 4;
constexpr int32_t kMuggingAffinity = 15;
constexpr int32_t kWalletAffinity = 10;
// Stands in for the distance when the ambusher or the player cannot be found. It is larger than
// every range limit here, so the range tests fail without a special case.
constexpr float kLostDistanceSq = 1.0e9f;

// A ped without an identity counts as a stranger, while an identity beyond the person list does
// not. For a known record a single trace of earlier dealings is enough to rule the person out, as
// is an active appointment or being busy past the world clock.
bool IsStrangerToCj(const PedRef& ref) {
    const uint32_t id = PersonIdForPed(ref);
    if (id == 0) return true;
    if (id > world.persons.size()) return false;
    const PersonRecord& p = std::as_const(world.persons)[id - 1];
    return p.knowledge == 0 && p.journal == 0 && p.encounters == 0 && p.streetTalks == 0 && p.helped == 0 &&
           p.romanceLevel == 0 && p.feud == 0 && p.robbed == 0 && p.blocked == 0 && p.provocations == 0 &&
           p.familiarity == 0 && p.helpBits == 0 && p.anger == 0 && p.grievance == 0 && p.affinity == 0 &&
           p.meetings == 0 && p.outings == 0 && !HasActiveAppointment(world, id) && p.busyUntil <= world.clock;
}

// Free for a task of ours: available, a task manager and slot 3 empty.
bool CanTakeTask(host::HostAddress ped) { return !IsPedUnavailable(ped) && !PedHasPrimaryTask(ped); }

// The player's money grows by `amount`, up to the cap (money already at or
// above it stays as it is). For money given back or earned by stopping an
// offender.
void PayPlayer(host::HostAddress player, int32_t amount) {
    if (host::HostActingPlayerPed() != player) return;
    const int32_t money = host::HostPlayerMoney();
    if (money >= kMaxPlayerMoney) return;
    // The sum is formed in 64 bits so that it cannot overflow before it is cut to the cap. A debt
    // is simply reduced: -50 plus 30 leaves -20.
    host::HostSetPlayerMoney(
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(money) + amount, kMaxPlayerMoney)));
}

// A wallet's money (its reward, or what CJ keeps) is added only while CJ owes
// nothing and the sum stays below the cap; otherwise his money stays as it is.
void PayWalletMoney(host::HostAddress player, int32_t amount) {
    if (host::HostActingPlayerPed() != player) return;
    const int32_t money = host::HostPlayerMoney();
    // Comparing with the cap minus the amount avoids adding first, and it also refuses a sum that
    // would land exactly on the cap. Nothing is paid in part.
    if (money < 0 || money >= kMaxPlayerMoney - amount) return;
    host::HostSetPlayerMoney(money + amount);
}

// Someone without a record gets no praise, and the caller's own payment stands regardless.
// Affinity stops at 100, so 90 plus 15 gives 100. The spoken thanks are optional because the
// mugging shows its own message instead.
void PraiseHelpedStranger(uint32_t id, const PedRef& ped, int32_t affinity, bool thanks) {
    if (id == 0 || id > world.persons.size()) return;
    PersonRecord& person = world.persons[id - 1];
    person.knowledge |= kKnowsName;
    person.affinity = std::min(person.affinity + affinity, 100);
    if (thanks) SpeakLine(person, "AMB_WALLET_THANKS_LINE", VOICE_DERIVE);
    RecordHelpDeed(world, id);
    RecordGoodDeed(person, ped);
    worldDirty = 1;
}

// A caught offender earns honor the first time only.
void PayOffender(const PedRef& ped) {
    const uint32_t id = PersonIdForPed(ped);
    // The insert both tests and records: it reports true only for an identity that was not yet in
    // the set. A ped without an identity earns nothing, since a second catch could not be told
    // from the first.
    if (id != 0 && paidOffenders.insert(id).second) AdjustHonor(+1);
}

// Only the nearest candidate is tried, from 1.5 to 9 m away. Money is taken after the ped has
// accepted the flight, so a refusal leaves CJ's money and ambushState as they were.
bool StartPickpocket(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (host::HostActingPlayerPed() != player || host::HostPlayerMoney() < kMinPickpocketMoney) return false;
    const std::vector<PedRef> candidates = FindAmbushCandidates(pool, player, 1.5f, 9.0f, false);
    if (candidates.empty() || !MakePedFleeFrom(PedRefAddress(pool, candidates.front()), player)) return false;
    const int32_t money = host::HostPlayerMoney();
    // With 25 in his pocket and a rolled sum of 40, CJ loses 25. The amount kept in the state is
    // therefore what was really taken, and a catch gives back that much.
    const int32_t amount = std::min(static_cast<int32_t>(HashMix32(now) % kPickpocketSpread) + kPickpocketBase, money);
    // The state has to be filled before PlaceAmbusherBlip, which reads the kind from it and writes
    // the blip into it.
    ambushState = AmbushState{AMBUSH_PICKPOCKET, candidates.front(), PedRef{}, now, amount, -1};
    host::HostSetPlayerMoney(money - amount);
    PlaceAmbusherBlip(pool, candidates.front(), kAmbusherColour);
    PlayCjVoiceKind(CJ_SURPRISE, now);
    ShowStatusMessage(TextWithArgument("AMB_PICKPOCKET", std::to_string(amount)));
    AppendLogLine("AMBUSH pickpocket stole=" + std::to_string(amount));
    return true;
}

// Tries pairs in order of distance from CJ: for each possible mugger, every other candidate within
// reach is offered as the victim until one attack task is accepted. The mugger must pass the
// unarmed civilian test, which the candidate search was not asked to apply; the victim need not.
bool StartMugging(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const std::vector<PedRef> candidates = FindAmbushCandidates(pool, player, 10.0f, 40.0f, false);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const host::HostAddress mugger = PedRefAddress(pool, candidates[i]);
        if (!IsUnarmedCivilian(mugger) || !CanTakeTask(mugger)) continue;
        for (size_t j = 0; j < candidates.size(); ++j) {
            if (j == i) continue;
            const host::HostAddress victim = PedRefAddress(pool, candidates[j]);
            if (EntityDistanceSq(mugger, victim) > kMuggingPairSq) continue;
            const host::HostAddress task = host::HostNewAttackTask(victim, kMuggingTaskMs);
            // A failed task or a refused hand-over moves on to the next victim, and ambushState is
            // still untouched at this point.
            if (task == 0 || !GivePedTrackedTask(mugger, task, kMuggingTaskMs, true)) continue;
            ambushState = AmbushState{AMBUSH_MUGGING, candidates[i], candidates[j], now, 0, -1};
            PlaceAmbusherBlip(pool, candidates[i], kAmbusherColour);
            ShowStatusMessage("AMB_MUGGING");
            AppendLogLine("AMBUSH mugging started");
            return true;
        }
    }
    return false;
}

bool StartHothead(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const std::vector<PedRef> candidates = FindAmbushCandidates(pool, player, 4.0f, 15.0f, true);
    for (const PedRef& ref : candidates) {
        const host::HostAddress ped = PedRefAddress(pool, ref);
        if (!IsUnarmedCivilian(ped) || !CanTakeTask(ped)) continue;
        const host::HostAddress task = host::HostNewAttackTask(player, kHotheadTaskMs);
        if (task == 0 || !GivePedTrackedTask(ped, task, kHotheadTaskMs, true)) continue;
        // The victim stays empty because the target is CJ himself.
        ambushState = AmbushState{AMBUSH_HOTHEAD, ref, PedRef{}, now, 0, -1};
        PlaceAmbusherBlip(pool, ref, kAmbusherColour);
        std::string name;
        // The name stays empty without a valid avenger, and that alone selects the plain hothead
        // texts over the revenge texts, both in the spoken line and in the banner.
        if (ambushAvenger != 0 && ambushAvenger <= world.persons.size()) {
            name = TextForKey(PersonDisplayName(world.persons[ambushAvenger - 1]));
        }
        const uint32_t id = PersonIdForPed(ref);
        // The attack goes ahead even for a ped without a record; only the spoken line is left out.
        if (id != 0 && id <= world.persons.size()) {
            SpeakLine(world.persons[id - 1],
                      name.empty() ? TextForKey("AMB_HOTHEAD_LINE") : TextWithArgument("AMB_REVENGE_LINE", name),
                      VOICE_DERIVE);
        }
        ShowStatusMessage(name.empty() ? TextForKey("AMB_HOTHEAD") : TextWithArgument("LATER_REVENGE", name));
        PlayCjVoiceKind(CJ_FIGHT, now);
        AppendLogLine("AMBUSH hothead started identity=" + std::to_string(id));
        return true;
    }
    return false;
}

// The owner is picked 15 to 45 m away, well outside the 2.5 m that count as handing the wallet
// back, so CJ has to walk over to him.
bool StartWallet(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const std::vector<PedRef> candidates = FindAmbushCandidates(pool, player, 15.0f, 45.0f, false);
    for (const PedRef& ref : candidates) {
        const host::HostAddress ped = PedRefAddress(pool, ref);
        if (!CanTakeTask(ped)) continue;  // the hand-over would refuse it
        const host::HostAddress task = host::HostNewAttendTask(kWalletTaskMs);
        // Failing to create the task ends the whole attempt, whereas a ped that refuses it only
        // passes the turn to the next candidate.
        if (task == 0) return false;
        if (!GivePedTrackedTask(ped, task, kWalletTaskMs, false)) continue;
        const int32_t amount = static_cast<int32_t>(HashMix32(now) % kWalletSpread) + kWalletBase;
        ambushState = AmbushState{AMBUSH_WALLET, ref, PedRef{}, now, amount, -1};
        // Kept so that ReleaseWalletOwner can name exactly this task when the business is over.
        ambushState.task = task;
        PlaceAmbusherBlip(pool, ref, kWalletOwnerColour);
        ShowStatusMessage(TextWithArgument("AMB_WALLET", std::to_string(amount)));
        AppendLogLine("AMBUSH wallet started");
        return true;
    }
    return false;
}

void SettlePickpocket(host::HostAddress player, bool live, bool dead, bool close, float d2, uint32_t elapsed) {
    // A dead thief pays back at once and at any distance. A live one needs the delay because he
    // may start 1.5 m from CJ, already inside the 2.5 m catch radius, and would otherwise be
    // caught on the next update.
    if (dead || (live && close && elapsed >= kPickpocketCatchDelayMs)) {
        PayPlayer(player, ambushState.amount);
        ShowStatusMessage(TextWithArgument("AMB_PICKPOCKET_CAUGHT", std::to_string(ambushState.amount)));
        // Must come before the reset, which clears the ambusher.
        PayOffender(ambushState.ambusher);
        ResetAmbushState();
    } else if (!(live && d2 <= kPickpocketRangeSq && elapsed <= kPickpocketRunMs)) {
        // Reached when the thief is gone from the pool, is more than 150 m away or has run for
        // over 35 s. The money stays lost.
        ShowStatusMessage("AMB_PICKPOCKET_LOST");
        ResetAmbushState();
    }
}

void SettleMugging(const host::HostPool& pool, host::HostAddress player, bool live, bool dead, float d2,
                   uint32_t elapsed, uint32_t now) {
    const bool victimValid = IsPedRefValid(pool, ambushState.victim);
    // Tested before the mugger's death, so when both have died the help came too late and nothing
    // is paid.
    if (victimValid && !(host::HostPedHealth(PedRefAddress(pool, ambushState.victim)) > 0.0f)) {
        ShowStatusMessage("AMB_MUGGING_LATE");
        ResetAmbushState();
    } else if (dead && victimValid) {
        // The reward needs a dead mugger and a victim who is still there and alive.
        const int32_t reward = static_cast<int32_t>(HashMix32(now) % kMuggingRewardSpread) + kMuggingRewardBase;
        PayPlayer(player, reward);
        PraiseHelpedStranger(PersonIdForPed(ambushState.victim), ambushState.victim, kMuggingAffinity, false);
        PayOffender(ambushState.ambusher);
        PlayCjVoiceKind(CJ_WHATS_UP, now);
        ShowStatusMessage(TextWithArgument("AMB_MUGGING_THANKS", std::to_string(reward)));
        ResetAmbushState();
    } else if (!(live && !dead && victimValid && d2 <= kMuggingRangeSq && elapsed <= kMuggingMs)) {
        // Ends without a message: the mugger or the victim has left the pool, CJ is more than 120
        // m away, or 60 s have passed.
        ResetAmbushState();
    }
}

// The owner's attend task ends with the wallet's business (it would keep him
// by CJ for the rest of its 90 s).
void ReleaseWalletOwner(const host::HostPool& pool) {
    // This is a reference into ambushState, so the task has to be stopped before the reset empties
    // it.
    const PedRef& owner = ambushState.ambusher;
    if (ambushState.task != 0) {
        StopPedTaskIfCurrent(pool, owner.poolIndex, owner.generation, owner.modelId, ambushState.task);
    }
    ResetAmbushState();
}

void SettleWallet(const host::HostPool& pool, host::HostAddress player, bool live, bool dead, bool close,
                  uint32_t elapsed, uint32_t now) {
    // Coming close on foot is the whole hand-over; no key is asked for. Distance alone never ends
    // the wallet, only the owner's loss or death or the 90 s do.
    if (live && !dead && close) {
        const int32_t reward =
            static_cast<int32_t>(HashMix32(now + kWalletRewardSalt) % kWalletRewardSpread) + kWalletRewardBase;
        PayWalletMoney(player, reward);
        PraiseHelpedStranger(PersonIdForPed(ambushState.ambusher), ambushState.ambusher, kWalletAffinity, true);
        AdjustHonor(+2);
        PlayCjVoiceKind(CJ_WHATS_UP, now);
        ShowStatusMessage(TextWithArgument("AMB_WALLET_RETURNED", std::to_string(reward)));
        ReleaseWalletOwner(pool);
    } else if (!(live && !dead && elapsed <= kWalletMs)) {
        // Not returning the wallet in time counts as keeping it: CJ gets its full contents and
        // loses one point of honor, even where PayWalletMoney adds nothing.
        PayWalletMoney(player, ambushState.amount);
        AdjustHonor(-1);
        ShowStatusMessage(TextWithArgument("AMB_WALLET_KEPT", std::to_string(ambushState.amount)));
        ReleaseWalletOwner(pool);
    }
}
}  // namespace

std::vector<PedRef> FindAmbushCandidates(const host::HostPool& pool, host::HostAddress player, float minDistance,
                                         float maxDistance, bool unarmedOnly) {
    std::vector<std::pair<float, PedRef>> kept;
    if (!IsHostPoolUsable(pool) || player == 0) return {};
    const float minSq = minDistance * minDistance;
    const float maxSq = maxDistance * maxDistance;
    for (int32_t i = 0; i < pool.size; ++i) {
        // The same byte tells whether the slot is free and serves as the generation in the PedRef,
        // so a slot reused later no longer matches.
        const uint8_t flag = host::HostPoolFlag(pool, i);
        if (flag & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        if (!IsEligibleAmbientPed(ped, player)) continue;
        // The distance first: it leaves out most of the street at the price
        // of two positions, before the task and weapon slots are read.
        const float d = EntityDistanceSq(ped, player);
        if (d < minSq || d > maxSq) continue;
        if (host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 || IsPedUnavailable(ped) ||
            PedHasPrimaryTask(ped) || PedHasWeapon(ped)) {
            continue;
        }
        const int32_t type = host::HostPedType(ped);
        if (type != 4 && type != 5 && type != kCriminalType && type != kHomelessType) continue;
        // Written as a negated comparison so that a health that is not a number is rejected too.
        if ((unarmedOnly && !IsUnarmedCivilian(ped)) || !(host::HostPedHealth(ped) > 0.0f)) continue;
        const PedRef ref{i, flag, host::HostPedModel(ped)};
        if (!IsStrangerToCj(ref) || !IsPedVisibleOnScreen(ped)) continue;
        kept.emplace_back(d, ref);
    }
    // Compares the squared distance alone; equal distances keep their pool order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PedRef> refs;
    refs.reserve(kept.size());
    for (const auto& entry : kept) refs.push_back(entry.second);
    return refs;
}

bool StartAmbush(const host::HostPool& pool, host::HostAddress player, uint32_t kind) {
    if (ambushState.kind != AMBUSH_NONE || player == 0 || host::HostPedInVehicle(player) ||
        host::HostPedArea(player) != 0) {
        return false;
    }
    // One tick serves as the start time and as the seed of the rolled sums.
    const uint32_t now = host::OsTickCount();
    switch (kind) {
        case AMBUSH_PICKPOCKET:
            return StartPickpocket(pool, player, now);
        case AMBUSH_MUGGING:
            return StartMugging(pool, player, now);
        case AMBUSH_HOTHEAD:
            return StartHothead(pool, player, now);
        case AMBUSH_WALLET:
            return StartWallet(pool, player, now);
        default:
            return false;
    }
}

void PlaceAmbusherBlip(const host::HostPool& pool, const PedRef& ambusher, int32_t colour) {
    // Relies on the kinds 1 to 3 being consecutive and on the wallet being 4, so its owner is not
    // marked as an offender. A new kind changes what this range covers.
    if (ambushState.kind >= AMBUSH_PICKPOCKET && ambushState.kind <= AMBUSH_HOTHEAD) {
        const uint32_t id = PersonIdForPed(ambusher);
        if (id != 0) MarkActiveOffender(id, host::OsTickCount() + kAmbusherOffenderMs);
    }
    const int32_t blip =
        host::HostAddPedBlip(kPedBlipType, PedHandleOf(pool, PedRefAddress(pool, ambusher)), 0, kHelpBlipDisplay);
    // Stored even when it is -1, which ResetAmbushState reads as no blip to remove.
    ambushState.blip = blip;
    if (blip != -1) host::HostSetBlipColour(blip, colour);
}

void UpdateAmbushOutcome(const host::HostPool& pool, host::HostAddress player) {
    if (ambushState.kind == AMBUSH_NONE) return;
    const uint32_t now = host::OsTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 gives
    // 512 ms.
    const uint32_t elapsed = now - ambushState.startTick;
    const host::HostAddress ambusher = PedRefAddress(pool, ambushState.ambusher);
    // Means only that the reference still resolves. A body still in the pool is both live and dead
    // here, which the settle functions depend on.
    const bool live = ambusher != 0;
    const bool dead = live && !(host::HostPedHealth(ambusher) > 0.0f);
    const float d2 = live && player != 0 ? EntityDistanceSq(ambusher, player) : kLostDistanceSq;
    const bool close = d2 < kAmbushCloseSq && player != 0 && !host::HostPedInVehicle(player);
    switch (ambushState.kind) {
        case AMBUSH_PICKPOCKET:
            SettlePickpocket(player, live, dead, close, d2, elapsed);
            break;
        case AMBUSH_MUGGING:
            SettleMugging(pool, player, live, dead, d2, elapsed, now);
            break;
        case AMBUSH_WALLET:
            SettleWallet(pool, player, live, dead, close, elapsed, now);
            break;
        default:
            // The hothead's case. It brings no reward or message and just ends when he is gone or
            // dead, more than 100 m away, or after 45 s.
            if (!(live && !dead && d2 <= kHotheadRangeSq && elapsed <= kHotheadMs)) ResetAmbushState();
            break;
    }
}

bool AmbushActive() { return ambushState.kind != AMBUSH_NONE; }

bool IsHotheadAmbusher(const PedRef& ped) {
    // The kind is tested as well because the same field holds a thief, a mugger or a wallet owner
    // in the other ambushes.
    return ambushState.kind == AMBUSH_HOTHEAD && SamePed(ambushState.ambusher, ped);
}

// The blip goes first, since its number is lost with the state. Tasks are not touched here; the
// wallet owner's is stopped by ReleaseWalletOwner beforehand.
void ResetAmbushState() {
    if (ambushState.blip != -1) host::HostRemoveBlip(ambushState.blip);
    ambushState = AmbushState{};
}
