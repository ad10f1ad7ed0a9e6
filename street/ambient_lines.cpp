/*
 * Lets a nearby person the registry knows say a short remark to the player, or walk over first,
 * while the street is otherwise quiet. On each update the running approach, the outfit watch and
 * the solicitation sweep are served first; then the nearest suitable ped is found, a text key is
 * chosen from the person's record and the moment, and the key must pass the memory of recent lines
 * before it is spoken. A spoken line sets the cooldowns that hold back the next one. Separately,
 * yes/no prompts of dealers are blanked, with their old state kept so that it can be written back.
 */
#include "street/ambient_lines.h"

#include <algorithm>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/ped_types.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/person_voice.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/phone_state.h"
#include "society/routines.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/side_events.h"

// An identity of 0 means nobody is walking over. While it is set, StreetQuietForAmbient keeps
// other ambient lines from starting.
RecognitionApproach recognitionApproach;
// Two memories side by side: what each person said, keyed by identity, and what was said in the
// street by whoever it was. A line has to be absent from both to be picked.
RecentLines recentLines;
AmbientState ambientState;

namespace {
constexpr uint32_t kOutfitHashBasis = 0x811C9DC5u;
constexpr uint32_t kOutfitHashPrime = 16777619u;
constexpr float kRainAbove = 0.15f;
constexpr float kFogAbove = 0.3f;
constexpr float kWindAbove = 0.65f;
constexpr float kSunAbove = 0.15f;
constexpr uint32_t kFirstSunHour = 7;
constexpr uint32_t kLastSunHour = 19;
constexpr uint32_t kNightFromHour = 23;
constexpr uint32_t kNightUntilHour = 4;
// Inclusive: a person with anger 19 may still speak, one with 20 stays silent.
constexpr uint32_t kMaxAmbientAnger = 19;
// Meets kGrudgeLineMin without a gap: at 29 a friend may still walk over, from 30 on the grudge
// line takes the place of every other remark.
constexpr uint32_t kMaxApproachGrudge = 29;
constexpr uint32_t kGrudgeLineMin = 30;
constexpr int32_t kApproachAffinity = 15;
constexpr float kHurtPlayerHealth = 35.0f;
constexpr int32_t kWaryHonor = -40;  // the clothes remark turns wary at or below it
constexpr int32_t kLowHonor = -39;   // below it honor is low
constexpr int32_t kHighHonor = 40;
// The test is "less than", so -10 is the first wary opinion, matching 10 as the first warm one.
// From -9 to 9 the opinion gives no line.
constexpr int32_t kWaryCommunity = -9;
constexpr int32_t kWarmCommunity = 10;
constexpr uint32_t kSpouseCommitment = 3;
constexpr uint32_t kSpouseRomance = 3;
constexpr int32_t kSpouseAffinity = 40;
constexpr uint32_t kSpouseGrievance = 25;
constexpr int32_t kFirstArmedWeapon = 22;
constexpr int32_t kLastArmedWeapon = 38;
constexpr int32_t kFirstWaryType = 4;
constexpr int32_t kLastWaryType = 6;
constexpr uint32_t kDealerType = 17;
constexpr uint32_t kStoryStance = 1;
constexpr uint32_t kLifeJobHunt = 2;
constexpr uint32_t kLifeWork = 3;
constexpr uint32_t kLifeSick = 1;

// The game's yes/no prompts the plug-in silenced, by prompt slot.
struct DealerPromptSave {
    // Pool index, generation and model together tell whether the prompt slot still belongs to the
    // ped whose state was saved.
    PedRef ped;
    uint8_t saved = 0;
    uint8_t savedState = 0;
};
// Indexed by prompt slot, not by ped, in step with the array read from the game.
std::array<DealerPromptSave, host::kYesNoSlotCount> dealerPromptSaves{};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Newest lines sit at the back and the surplus goes from the front: with a cap of 3, pushing a
// fourth line erases the first.
void PushCapped(std::vector<std::string>& lines, const std::string& line, size_t cap) {
    lines.push_back(line);
    if (lines.size() > cap) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(cap));
}

// Age is the unsigned tick difference read as signed, so the order survives the tick counter
// wrapping: 0x10 minus 0xFFFFFFF0 is 0x20, which counts as later. This holds while the ticks
// compared lie less than 2^31 ms apart.
void RemoveOldestPerson() {
    auto oldest = recentLines.persons.end();
    for (auto it = recentLines.persons.begin(); it != recentLines.persons.end(); ++it) {
        // Two lines of the same tick: the smaller identity goes, whatever
        // order the map keeps.
        const int32_t age = oldest == recentLines.persons.end()
                                ? -1
                                : static_cast<int32_t>(it->second.lastTick - oldest->second.lastTick);
        // The -1 given while nothing is chosen yet makes the first entry the starting choice.
        if (age < 0 || (age == 0 && it->first < oldest->first)) oldest = it;
    }
    if (oldest != recentLines.persons.end()) recentLines.persons.erase(oldest);
}

// The line PickAmbientLine would give, without remembering it.
const std::string* FindFreshLine(const PersonLines* person, const std::vector<std::string>& candidates, uint32_t seed,
                                 uint32_t now) {
    // The result points into `candidates`, so it must not outlive that vector. Null covers three
    // cases: no candidates, a person still in the quiet time, or every candidate said recently.
    if (candidates.empty()) return nullptr;
    // A person with no remembered lines has not spoken yet, so the quiet time does not apply and
    // lastTick is not looked at.
    if (person != nullptr && !person->lines.empty() && now - person->lastTick < kPersonLineQuietMs) return nullptr;
    const size_t n = candidates.size();
    for (size_t i = 0; i < n; ++i) {
        // The seed sets the starting point and the search wraps round: with 3 candidates and seed
        // 7 the order is 1, 2, 0. Each candidate is tried once.
        const std::string& candidate = candidates[(seed + i) % n];
        if ((person == nullptr || !Contains(person->lines, candidate)) && !Contains(recentLines.street, candidate)) {
            return &candidate;
        }
    }
    return nullptr;
}

// Asks without side effects: an unknown person gets no entry in the map, and only the street
// memory can then refuse the line. The local vector is no problem, since the returned pointer is
// merely compared with null.
bool MayPickAmbientLine(uint32_t identity, const std::string& line, uint32_t now) {
    if (identity == 0) return false;
    auto found = recentLines.persons.find(identity);
    const std::vector<std::string> one{line};
    return FindFreshLine(found == recentLines.persons.end() ? nullptr : &found->second, one, 0, now) != nullptr;
}

std::string Numbered(const char* stem, uint32_t index) { return std::string(stem) + std::to_string(index); }
// "AMBIENT_KNOWN", "AMBIENT_KNOWN_1" .. "_9": the first has no number.
std::string NumberedFromOne(const char* stem, uint32_t index) {
    return index == 0 ? std::string(stem) : std::string(stem) + "_" + std::to_string(index);
}

// A failed read leaves the last known outfit in place, so it cannot pass for a change of clothes.
void WatchOutfit(host::HostAddress player, uint32_t now) {
    std::array<uint32_t, host::kClothesWords> words{};
    if (!host::HostPedClothesWords(player, words)) return;
    const uint32_t hash = OutfitHash(words);
    // The first reading after a reset only sets the baseline; without outfitSeen it would count as
    // a change against the cleared hash.
    if (hash != 0 && ambientState.outfitSeen && hash != ambientState.outfitHash) ambientState.outfitChangeTick = now;
    ambientState.outfitHash = hash;
    ambientState.outfitSeen = 1;
}

// All three ticks must have passed: the subtitle on screen, the cooldown shared with other
// interactions, and the ambient timer of this code.
bool StreetQuietForAmbient(host::HostAddress player, uint32_t now) {
    return !host::HostPedInVehicle(player) && !phoneOpen && !focusActive && ActivityPartnerIdentity() == 0 &&
           recognitionApproach.identity == 0 && !AnyHelpInteractionActive() && !GangStandoffActive() &&
           IsTickReached(now, subtitle.endTick) && IsTickReached(now, interactionCooldownTick) &&
           IsTickReached(now, ambientState.nextAmbientTick);
}

// Identity 0 means that no ped qualified.
struct AmbientCandidate {
    uint32_t identity = 0;
    PedRef ped;
    host::HostAddress address = 0;
    float distanceSq = 0.0f;
};

// The game's task of a street worker soliciting the player, and the prompt it
// prints.
constexpr int32_t kSolicitPlayerTaskType = 1309;
constexpr const char* kSolicitPrompt = "PROS_04";

// While the game's own solicitation is switched off, a street worker the game
// had already set on the player drops that task and its prompt. The game
// starts none while the switch stays off, so the pool is walked in the first
// frame after the switch (the end of a story mission, the start of play) and
// then every 250 ms for anything else that set one, not in every frame.
void ClearNativeSolicitations(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (!solicitationGuardOn || !IsHostPoolUsable(pool)) return;
    // The count of times the guard was switched on is compared, not just the flag, so a switch off
    // and on again between two calls still brings a sweep at once instead of waiting for the
    // timer.
    if (ambientState.solicitationGuardTurnsSwept == solicitationGuardTurnsOn &&
        !IsTickReached(now, ambientState.nextSolicitationSweepTick)) {
        return;
    }
    ambientState.solicitationGuardTurnsSwept = solicitationGuardTurnsOn;
    ambientState.nextSolicitationSweepTick = now + kSolicitationSweepMs;
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        // Peds not created as ambient and peds the host has reserved keep their tasks.
        if (host::HostPedType(ped) != kStreetWorkerType || host::HostPedCreator(ped) != host::kPedCreatorAmbient ||
            IsHostReservedPed(ped)) {
            continue;
        }
        const host::HostAddress manager = host::HostPedTaskManager(ped);
        if (manager == 0) continue;
        for (int32_t slot = 0; slot < kPrimaryTaskSlots; ++slot) {
            const host::HostAddress task = host::HostPrimaryTask(manager, slot);
            // The target must be the player; the same task aimed at someone else is left running.
            if (task == 0 || host::HostTaskType(task) != kSolicitPlayerTaskType ||
                host::HostTaskTarget(task) != player) {
                continue;
            }
            host::HostSetPedTask(manager, 0, slot);
            host::HostRemoveShownGameText(kSolicitPrompt);
        }
    }
}

AmbientCandidate NearestAmbientCandidate(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    AmbientCandidate best;
    if (!IsHostPoolUsable(pool)) return best;
    const uint8_t area = host::HostPedArea(player);
    // Starting at the squared range makes one comparison serve both as range limit and as search
    // for the nearest. A ped exactly at the range is left out.
    float bestSq = kAmbientRangeSq;
    for (int32_t i = 0; i < pool.size; ++i) {
        BoundPed bound;
        if (!BoundPedAt(pool, i, bound)) continue;
        const host::HostAddress ped = bound.ped;
        const PedRef ref = bound.ref;
        const uint32_t identity = bound.identity;
        // Only a ped nearer than the best so far can be chosen: the distance first.
        const float d = EntityDistanceSq(ped, player);
        if (d >= bestSq) continue;
        // The health test is written as a negated "greater than", so a value that is not a number
        // is refused as well.
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != area ||
            IsPedUnavailable(ped) || InHostConversation(ped) || !(host::HostPedHealth(ped) > 0.0f) ||
            HasActiveAppointment(world, identity)) {
            continue;
        }
        auto cooldown = ambientState.cooldowns.find(identity);
        if (cooldown != ambientState.cooldowns.end() && !IsTickReached(now, cooldown->second)) continue;
        // The best distance shrinks only after the last test has passed. Done earlier, a refused
        // nearby ped would hide a suitable one farther away.
        if (!IsPedVisibleOnScreen(ped)) continue;
        bestSq = d;
        best = AmbientCandidate{identity, ref, ped, d};
    }
    return best;
}

// Commitment alone is not enough: affinity below 40, a grievance of 25 or more, or a block ends
// the spouse lines although the commitment is unchanged.
bool IsSpouse(const PersonRecord& p) {
    return p.commitment == kSpouseCommitment && p.romanceLevel >= kSpouseRomance && p.affinity >= kSpouseAffinity &&
           p.grievance < kSpouseGrievance && !p.blocked;
}

// Even when all conditions hold, the person walks over for one hash in three; otherwise
// ChooseAmbientLine decides. The minimum distance rules out those already standing close to the
// player.
bool MayWalkOver(const PersonRecord& p, uint32_t playerArea, float distanceSq, uint32_t h) {
    return p.grudge <= kMaxApproachGrudge && p.journal && (p.knowledge & kKnowsName) && IsApproachable(p) &&
           p.affinity >= kApproachAffinity && p.area == playerArea && distanceSq >= kApproachMinSq &&
           distanceSq <= kAmbientRangeSq && world.clock >= p.busyUntil && h % 3 == 0;
}

// What the moment gives the person to say; empty when it says nothing.
// `outfitRemark` tells that the line is the remark on CJ's clothes.
std::string ChooseAmbientLine(const PersonRecord& p, host::HostAddress ped, host::HostAddress player, uint32_t h,
                              bool recentOutfit, bool& outfitRemark) {
    const uint8_t area = host::HostPedArea(player);
    const int32_t pedType = host::HostPedType(ped);
    const int32_t honor = world.honor;
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    // The checks run in order of priority and the first that returns wins, so moving one changes
    // which remark hides which. A grudge outranks everything, even illness.
    if (p.grudge >= kGrudgeLineMin) return p.stance == kStoryStance ? "ST_STREET_AVOID" : "ST_STREET_REMEMBER";
    if (IsLifeStateBlocking(world, p)) return p.lifeState == kLifeSick ? "ST_SAY_SICK" : "ST_SAY_FAMILY";
    // Other life states that have not run out fall through to the ordinary remarks.
    if (world.clock < p.lifeUntil && h % 3 == 0) {
        if (p.lifeState == kLifeJobHunt) return "ST_SAY_JOB";
        if (p.lifeState == kLifeWork) return "ST_SAY_WORK";
    }
    // Inside an interior the choice ends here, so clothes, weapons, weather and the hour are not
    // remarked on there.
    if (area != 0) return Numbered("INSIDE_HELLO_", PickFreshVariant(ambientState.greeting, 4, h));
    // The parity test leaves all three variants reachable: h = 6 gives 0, h = 4 gives 1 and h = 8
    // gives 2.
    if (host::HostPedHealth(player) < kHurtPlayerHealth && h % 2 == 0) return Numbered("WORLD_HURT_", h % 3);
    if (recentOutfit) {
        // Only marks the line; UpdateAmbientLines uses up the outfit change once the line has
        // really been accepted.
        outfitRemark = true;
        return honor > kWaryHonor ? "AMBIENT_CLOTHES" : "AMBIENT_CLOTHES_WARY";
    }
    if (IsSpouse(p)) return Numbered("REL_AMBIENT_", h & 3u);
    const int32_t weapon = PedCurrentWeaponType(player);
    if (weapon >= kFirstArmedWeapon && weapon <= kLastArmedWeapon && pedType >= kFirstWaryType &&
        pedType <= kLastWaryType) {
        return Numbered("BRAIN_ARMED_", h % 3);
    }
    // The helped and night lines take their variant from h / 3, which the
    // h % 3 test that chose the situation leaves free.
    if (p.helped != 0 && h % 3 == 0) return Numbered("BRAIN_HELPED_", (h / 3) % 3);
    // Both outcomes return, so a ped of this type gets no further than here: community opinion,
    // weather and night lines are for the others.
    if (pedType == kGroveType) {
        return honor < kLowHonor ? "AMBIENT_GROVE_WARY"
                                 : Numbered("AMBIENT_GROVE_", PickFreshVariant(ambientState.grove, 16, h));
    }
    // No hash test here, so a strong opinion in either direction takes precedence over honor,
    // weather and greetings each time.
    if (p.communityOpinion < kWaryCommunity) return "COMMUNITY_WARY";
    if (p.communityOpinion >= kWarmCommunity) return "COMMUNITY_WARM";
    if (honor < kLowHonor && h % 3 == 0) return "AMBIENT_HONOR_LOW";
    if (honor >= kHighHonor && h % 3 == 0) return "AMBIENT_HONOR_HIGH";
    // With no notable weather the switch falls out and the night and greeting checks still get
    // their turn.
    if (h % 3 == 0) {
        switch (CurrentWeatherKind(host::HostCurrentWeather(), hour)) {
            case WEATHER_RAIN:
                return Numbered("AMBIENT_RAIN_", PickFreshVariant(ambientState.rain, 3, h));
            case WEATHER_FOG:
                return Numbered("AMBIENT_FOG_", PickFreshVariant(ambientState.fog, 2, h));
            case WEATHER_SUN:
                return Numbered("AMBIENT_SUN_", PickFreshVariant(ambientState.sun, 2, h));
            case WEATHER_WIND:
                return "AMBIENT_WIND";
            default:
                break;
        }
    }
    // The span crosses midnight, hence "or": hours 23 and 0 to 4 count, up to 4:59. For h = 12 the
    // first test holds and (12 / 3) % 3 picks variant 1, where h % 3 could give nothing but 0.
    if ((hour >= kNightFromHour || hour <= kNightUntilHour) && h % 3 == 0) return Numbered("WORLD_NIGHT_", (h / 3) % 3);
    // Someone who knows the player's name has a line whatever the hash; a stranger greets for one
    // hash in three.
    if (p.knowledge & kKnowsName) return NumberedFromOne("AMBIENT_KNOWN", PickFreshVariant(ambientState.known, 10, h));
    if (h % 3 == 0) return NumberedFromOne("AMBIENT_HELLO", PickFreshVariant(ambientState.greeting, 10, h));
    return std::string();
}

// The friend walks over when its line may be said; the line of the approach,
// or "AMBIENT_KNOWN" when the ped took no task.
std::string StartApproach(const AmbientCandidate& c, host::HostAddress player, uint32_t h, uint32_t now) {
    // The routine's hold is released before the new task is given. The approach is recorded only
    // after the task exists, so a failed attempt leaves nothing to cancel.
    ReleaseRoutineWalker(c.identity);
    const host::HostAddress task = GivePedGoToPointTask(c.address, GetEntityPosition(player));
    if (task == 0) return "AMBIENT_KNOWN";
    // The task heads for where the player stood at this moment; the deadline and the stored area
    // end the approach if that does not work out.
    recognitionApproach = RecognitionApproach{c.identity, c.ped, task, now + kApproachMs, host::HostPedArea(player)};
    // Must follow the same parity rule as `opening` in UpdateAmbientLines, because that key was
    // the one checked against the recent lines.
    return h % 2 == 0 ? "RECOG_APPROACH_0" : "RECOG_APPROACH_1";
}

// False means the approach is over for whatever reason, success included: coming closer than
// kApproachArrivedSq ends it just as the deadline, a vehicle or a conversation does.
bool ApproachMayGoOn(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const RecognitionApproach& a = recognitionApproach;
    const host::HostAddress ped = PedRefAddress(pool, a.ped);
    // Identities count from 1 and the record sits at identity - 1. The caller has already ruled
    // out 0, which would wrap to a huge index.
    if (ped == 0 || player == 0 || a.identity > world.persons.size()) return false;
    const PersonRecord& person = world.persons[a.identity - 1];
    const uint8_t area = host::HostPedArea(player);
    return IsEligibleAmbientPed(ped, player) && area == a.area && host::HostPedArea(ped) == area &&
           !host::HostPedInVehicle(player) && !IsPedUnavailable(ped) && !InHostConversation(player) &&
           !InHostConversation(ped) && !phoneOpen && !focusActive && !AnyHelpInteractionActive() &&
           !HasActiveAppointment(world, a.identity) && host::HostPedHealth(ped) > 0.0f && IsApproachable(person) &&
           !IsTickReached(now, a.deadline) && EntityDistanceSq(ped, player) >= kApproachArrivedSq;
}

// Does nothing until the map outgrows the limit, then drops just the cooldowns that have run out.
// Running ones stay even if the map remains over the limit, since removing them would let those
// persons speak too early.
void PruneCooldowns(uint32_t now) {
    if (ambientState.cooldowns.size() <= kRecentLinePersons) return;
    for (auto it = ambientState.cooldowns.begin(); it != ambientState.cooldowns.end();) {
        it = IsTickReached(now, it->second) ? ambientState.cooldowns.erase(it) : std::next(it);
    }
}
}  // namespace

// The order settles mixed weather: rain 0.2 with fog 0.5 is rain. Sun comes last and needs
// daytime, hours 7 to 19 inclusive.
WeatherKind CurrentWeatherKind(const host::HostWeather& w, uint32_t hour) {
    if (w.rain > kRainAbove) return WEATHER_RAIN;
    if (w.fog > kFogAbove) return WEATHER_FOG;
    if (w.wind > kWindAbove) return WEATHER_WIND;
    if (hour >= kFirstSunHour && hour <= kLastSunHour && std::max(w.sunA, w.sunB) > kSunAbove) return WEATHER_SUN;
    return WEATHER_NONE;
}

// An FNV-1a style step taken per 32-bit word, not per byte. The order of the words matters, and
// unsigned overflow simply wraps. Two outfits with the same hash would count as no change.
uint32_t OutfitHash(const std::array<uint32_t, host::kClothesWords>& words) {
    uint32_t h = kOutfitHashBasis;
    for (uint32_t word : words) h = (h ^ word) * kOutfitHashPrime;
    return h;
}

// Picks a line and remembers it as said, so call it only when the line will be spoken;
// MayPickAmbientLine is the way to ask beforehand. An empty result means stay silent.
std::string PickAmbientLine(uint32_t identity, const std::vector<std::string>& candidates, uint32_t seed,
                            uint32_t now) {
    if (identity == 0 || candidates.empty()) return std::string();
    auto found = recentLines.persons.find(identity);
    if (found == recentLines.persons.end()) {
        // Room is made before the insertion, so the entry `found` refers to cannot be the one
        // evicted.
        if (recentLines.persons.size() >= kRecentLinePersons) RemoveOldestPerson();
        found = recentLines.persons.emplace(identity, PersonLines{}).first;
    }
    const std::string* line = FindFreshLine(&found->second, candidates, seed, now);
    if (line == nullptr) return std::string();
    std::string chosen = *line;
    PushCapped(found->second.lines, chosen, kRecentPersonLines);
    // Set only when a line is given: it starts the person's quiet time and makes the entry the
    // newest for eviction.
    found->second.lastTick = now;
    // Keeps a second person from repeating the line until enough later lines have pushed it out.
    PushCapped(recentLines.street, chosen, kRecentStreetLines);
    while (recentLines.persons.size() > kRecentLinePersons) RemoveOldestPerson();
    return chosen;
}

// Runs over the prompt slots, blanking those of eligible dealers while `enabled` is true and
// writing the saved state back once a dealer no longer qualifies or the switch is off.
void SuppressNativeDealerPrompt(const host::HostPool& pool, host::HostAddress player, bool enabled) {
    bool interrupted = false;
    std::array<host::HostYesNoSlot, host::kYesNoSlotCount> slots;
    host::HostReadYesNoSlots(slots);
    for (int32_t s = 0; s < host::kYesNoSlotCount; ++s) {
        DealerPromptSave& save = dealerPromptSaves[static_cast<size_t>(s)];
        const host::HostYesNoSlot& slot = slots[static_cast<size_t>(s)];
        // An empty slot with nothing of ours held in it (nearly every slot
        // of nearly every frame): nothing to silence or give back.
        if (slot.ped == 0 && !save.saved) continue;
        const int32_t index = PedPoolIndexOf(pool, slot.ped);
        std::optional<PedRef> ref;
        if (index >= 0 && slot.ped != 0) ref = RefOfLivePed(pool, slot.ped);
        // The slot has passed to another ped or emptied. The save is dropped unwritten, since
        // restoring it would put one ped's prompt state on another.
        if (save.saved && (!ref || ref->poolIndex != save.ped.poolIndex || ref->generation != save.ped.generation ||
                           ref->modelId != save.ped.modelId)) {
            save = DealerPromptSave{};
        }
        if (!ref) continue;
        const uint32_t identity = PersonIdForPed(*ref);
        // Dealers without an identity, reserved ones, and those neither ambient nor held keep
        // their prompts.
        const bool suppress = enabled && identity != 0 && slot.ped != player &&
                              (host::HostPedCreator(slot.ped) == host::kPedCreatorAmbient || IsHeldPed(slot.ped)) &&
                              !IsHostReservedPed(slot.ped) &&
                              host::HostPedType(slot.ped) == static_cast<int32_t>(kDealerType);
        if (!suppress) {
            if (save.saved) {
                // The pending value now in the slot is kept; only the state goes back to what was
                // saved.
                host::HostWriteYesNoSlot(s, slot.pending, save.savedState);
                save = DealerPromptSave{};
            }
            continue;
        }
        // Saved only on the first pass. Later the slot may hold the zeros written below: a state
        // of 1 is saved as 1, reads as 0 next time, and saving again would lose the 1.
        if (!save.saved) save = DealerPromptSave{*ref, 1, slot.state};
        host::HostWriteYesNoSlot(s, 0, 0);
        // `slot` is the copy read before the write, so it still shows whether a question was open.
        if (slot.pending != 0) {
            AppendLogLine("NATIVE dealer scripted Y/N interrupted identity=" + std::to_string(identity));
            interrupted = true;
        }
    }
    // Done once after the loop, however many slots were interrupted.
    if (interrupted) host::HostResetSpeechPrompt();
}

void UpdateRecognitionApproach(const host::HostPool& pool, host::HostAddress player) {
    if (recognitionApproach.identity == 0) return;
    if (!ApproachMayGoOn(pool, player, host::OsTickCount())) CancelRecognitionApproach();
}

void CancelRecognitionApproach() {
    // `a` refers to the global itself, so the reset has to come after the task is stopped;
    // earlier, it would wipe the ped and task needed for that.
    const RecognitionApproach& a = recognitionApproach;
    if (a.task != 0) {
        StopPedTaskIfCurrent(host::HostPedPool(), a.ped.poolIndex, a.ped.generation, a.ped.modelId, a.task);
    }
    recognitionApproach = RecognitionApproach{};
}

bool IsRecognitionApproachPerson(uint32_t identityId) {
    // Without the test for 0, identity 0 would match the idle approach, whose identity is also 0.
    return identityId != 0 && recognitionApproach.identity == identityId;
}

void UpdateAmbientLines(const host::HostPool& pool, host::HostAddress player) {
    if (player == 0) return;
    const uint32_t now = host::OsTickCount();
    // These three steps come before the quiet test so that they go on while the player drives or
    // phones. An approach that ends here no longer blocks a new line in the same call.
    UpdateRecognitionApproach(pool, player);
    WatchOutfit(player, now);
    ClearNativeSolicitations(pool, player, now);
    if (!StreetQuietForAmbient(player, now)) return;
    // Set before the search, so an attempt that finds nobody or says nothing also waits the full
    // interval.
    ambientState.nextAmbientTick = now + kAmbientAttemptMs;

    const AmbientCandidate c = NearestAmbientCandidate(pool, player, now);
    if (c.identity == 0) return;
    PersonRecord& person = world.persons[c.identity - 1];
    if (!IsApproachable(person) || person.anger > kMaxAmbientAnger) return;

    // Tick 0 stands for no pending change. The unsigned subtraction stays right when the tick
    // counter wraps.
    const bool recentOutfit =
        ambientState.outfitChangeTick != 0 && now - ambientState.outfitChangeTick < kOutfitRemarkMs;
    // Changes once a second and differs between persons: at 5400 ms identity 7 hashes 5 + 7 = 12.
    // All choices below draw on this one value, so they are not independent of each other.
    const uint32_t h = HashMix32(now / 1000 + c.identity);
    bool outfitRemark = false;
    std::string line;
    if (MayWalkOver(person, host::HostPedArea(player), c.distanceSq, h)) {
        // The friend sets off only when its line may be said.
        const std::string opening = h % 2 == 0 ? "RECOG_APPROACH_0" : "RECOG_APPROACH_1";
        // Gives up this attempt instead of trying another remark. A later second brings a new hash
        // and perhaps another outcome.
        if (!MayPickAmbientLine(c.identity, opening, now)) return;
        line = StartApproach(c, player, h, now);
    } else {
        line = ChooseAmbientLine(person, c.address, player, h, recentOutfit, outfitRemark);
    }
    if (line.empty()) return;
    // Also checks "AMBIENT_KNOWN", which StartApproach returns when no task was given and which
    // the test above did not cover.
    const std::string said = PickAmbientLine(c.identity, {line}, h, now);
    // A refused line costs nothing more: no person cooldown is set and a change of clothes stays
    // open for a later remark.
    if (said.empty()) return;
    if (outfitRemark) ambientState.outfitChangeTick = 0;
    SpeakLine(person, said, VOICE_DERIVE);
    ambientState.cooldowns[c.identity] = now + kAmbientPersonQuietMs;
    PruneCooldowns(now);
    // Replaces the shorter-term attempt tick set above. The hash adds between 0 and
    // kAmbientAfterLineSpreadMs - 1, so lines do not come at a fixed beat.
    ambientState.nextAmbientTick = now + kAmbientAfterLineMs + h % kAmbientAfterLineSpreadMs;
    // Shared beyond this code's own timer, and read back by StreetQuietForAmbient.
    interactionCooldownTick = now + kAmbientLineCooldownMs;
}

// Clears memory and timers but leaves the variant picks in ambientState and the saved dealer
// prompts as they are.
void ResetAmbientLinesForSession() {
    // Goes first and through the cancel function, so that a ped still walking over has its task
    // stopped before the record is lost.
    CancelRecognitionApproach();
    recentLines = RecentLines{};
    ambientState.cooldowns.clear();
    ambientState.nextAmbientTick = 0;
    ambientState.outfitHash = 0;
    // Makes the next reading a baseline, so the clothes worn at the start of a session draw no
    // remark.
    ambientState.outfitSeen = 0;
    ambientState.outfitChangeTick = 0;
    ambientState.nextSolicitationSweepTick = 0;
}

// Overwrites everything without calling CancelRecognitionApproach or writing prompts back, so no
// stored task address or prompt slot is used.
void ResetAmbientLinesForNewProcess() {
    recognitionApproach = RecognitionApproach{};
    recentLines = RecentLines{};
    ambientState = AmbientState{};
    dealerPromptSaves = {};
}
