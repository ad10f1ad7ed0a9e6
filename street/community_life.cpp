/*
 * Runs small scenes between people in the street: witnesses who react to an incident, two
 * connected persons who talk, and a relative who joins a walk. UpdateCommunityLife steps what is
 * already running on every call, then scans for something new every two seconds. A talk or walk
 * encounter that runs out clears its stored identities before calling ReleaseIdentityIfIdle, so
 * IsCommunitySceneIdentity no longer reports them for that scene. Connections and person records
 * come from the shared world, where identity n is stored at index n - 1 and 0 means nobody.
 */
#include "street/community_life.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/placement.h"
#include "runtime/settings.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/phone_state.h"
#include "society/community_memory.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "street/focus.h"
#include "street/rescue.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_actions.h"

PairTalk pairTalk;
WalkEncounter walkEncounter;
CommunityTimers communityTimers;

namespace {
constexpr uint32_t kScanIntervalMs = 2000;
constexpr uint32_t kPairTalkCooldownMs = 180000;
constexpr uint32_t kPairTalkOpenMs = 6500;
constexpr uint32_t kPairReplyMs = 6000;
constexpr uint32_t kWalkEncounterIntervalMs = 180000;
constexpr uint32_t kWalkEncounterStayMs = 30000;
constexpr uint32_t kDefenderWaitMs = 4000;
constexpr float kDefenderHealthDrop = 0.5f;
constexpr float kDefenderRangeSq = 100.0f;         // 10 m
constexpr float kPairRangeSq = 64.0f;              // 8 m
constexpr float kPairTalkNearPlayerSq = 400.0f;    // 20 m
constexpr float kWalkRelativeRangeSq = 250000.0f;  // 500 m
constexpr int32_t kReportedWantedLevel = 2;
constexpr int32_t kRivalTalkMood = -2;
constexpr uint32_t kRivalTalkSpace = 5;
constexpr uint32_t kMaxSpace = 100;

bool SubtitleShowing(uint32_t now) { return subtitle.endTick != 0 && !IsTickReached(now, subtitle.endTick); }

const char* WitnessLine(uint32_t code) {
    switch (code) {
        case WITNESS_HELP:
            return "WIT_HELP";
        case WITNESS_REPORT:
            return "WIT_REPORT";
        case WITNESS_DEFEND:
            return "WIT_DEFEND";
        default:
            return "WIT_STOP";
    }
}

// The record of the victim of the incident the witness remembers, null when
// it names nobody.
const PersonRecord* IncidentVictimOf(uint32_t witness) {
    if (witness == 0 || witness > world.persons.size()) return nullptr;
    const uint32_t victim = world.persons[witness - 1].incidentVictim;
    if (victim == 0 || victim > world.persons.size()) return nullptr;
    return &world.persons[victim - 1];
}

// The identity is copied out before the erase destroys the entry. Afterwards i stands at the next
// entry, so the caller must not advance it.
void DropWitness(size_t& i) {
    const uint32_t identity = witnessReactions[i].identity;
    witnessReactions.erase(witnessReactions.begin() + static_cast<std::ptrdiff_t>(i));
    ReleaseIdentityIfIdle(identity);
}

// The defender stands up to CJ when the victim got hurt after its first line.
void DefenderMayAttack(const WitnessReaction& entry, host::HostAddress ped, host::HostAddress player) {
    const PersonRecord* victim = IncidentVictimOf(entry.identity);
    // The victim must have lost more than half a point since the defender's first line: from 80 it
    // has to be below 79.5. A player who is armed, 10 m or more away or out of sight is not
    // attacked.
    if (victim == nullptr || !(victim->health < entry.victimHealth - kDefenderHealthDrop) || PedHasWeapon(player) ||
        !(EntityDistanceSq(ped, player) < kDefenderRangeSq) || !HasLineOfSightToPoint(ped, GetEntityPosition(player))) {
        return;
    }
    host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return;
    // The plug-in slot is emptied first so that a task left there does not count against the ped
    // in the checks below; when they refuse, the slot stays empty.
    host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
    if (!IsUnarmedCivilian(ped) || IsPedUnavailable(ped) || PedHasPrimaryTask(ped)) return;
    GivePedTrackedTask(ped, host::HostNewAttackTask(player, static_cast<int32_t>(kAttackTaskMs)), kAttackTaskMs, true);
}

void PlayWitnesses(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    for (size_t i = 0; i < witnessReactions.size();) {
        WitnessReaction& entry = witnessReactions[i];
        host::HostAddress ped = PedRefAddress(pool, entry.ped);
        if (ped == 0 || IsTickReached(now, entry.expiryTick) || entry.identity == 0 ||
            entry.identity > world.persons.size()) {
            DropWitness(i);
            continue;
        }
        // A reaction that cannot play yet stays in the list and is tried again on later calls
        // until its expiry tick.
        if ((entry.actFromTick != 0 && !IsTickReached(now, entry.actFromTick)) || !IsEligibleAmbientPed(ped, player) ||
            IsHostReservedPed(ped) || host::HostPedInVehicle(ped) || !IsPedIdle(ped)) {
            ++i;
            continue;
        }
        const PersonRecord& witness = std::as_const(world.persons)[entry.identity - 1];
        if (entry.code == WITNESS_STOP_AND_FLEE) {
            MakePedFleeFrom(ped, player);
        } else if (entry.code == WITNESS_REPORT) {
            // Raises the level to 2 but leaves a higher one, such as 3, as it is.
            if (host::HostPlayerWantedLevel() < kReportedWantedLevel)
                host::HostSetPlayerWantedLevel(kReportedWantedLevel);
        } else if (entry.code == WITNESS_DEFEND && !entry.flag) {
            // The first of two stages: once the subtitle is free the defender speaks, the victim's
            // health is noted and the entry waits 4 seconds. A later call finds the flag set and
            // goes to DefenderMayAttack, which gets one chance before the entry is dropped.
            if (!SubtitleShowing(now)) {
                SpeakLine(witness, "WIT_DEFEND", VOICE_DERIVE);
                entry.flag = 1;
                entry.actFromTick = now + kDefenderWaitMs;
                const PersonRecord* victim = IncidentVictimOf(entry.identity);
                entry.victimHealth = victim != nullptr ? victim->health : 0.0f;
            }
            ++i;
            continue;
        } else if (entry.code == WITNESS_DEFEND) {
            DefenderMayAttack(entry, ped, player);
        }
        // Must come before the drop, which invalidates entry. A line blocked by a subtitle or the
        // open phone is lost, though the reaction above has already run.
        if (!SubtitleShowing(now) && !phoneOpen) SpeakLine(witness, WitnessLine(entry.code), VOICE_DERIVE);
        DropWitness(i);
    }
}

void EndPairTalk() {
    const uint32_t a = pairTalk.a, b = pairTalk.b;
    pairTalk = PairTalk{};
    ReleaseIdentityIfIdle(a);
    ReleaseIdentityIfIdle(b);
}

void StepPairTalk(const host::HostPool& pool, uint32_t now) {
    if (pairTalk.a == 0 || !IsTickReached(now, pairTalk.nextStepTick)) return;
    host::HostAddress pedB = PedRefAddress(pool, pairTalk.pedB);
    // The first time the tick is reached the reply is spoken and both are held 6 seconds more; the
    // second time replied is set and the talk ends. If the replier is gone or unavailable, it ends
    // without a reply.
    if (!pairTalk.replied && pedB != 0 && !IsPedUnavailable(pedB)) {
        pairTalk.replied = 1;
        pairTalk.nextStepTick = now + kPairReplyMs;
        const bool rivals = FindConnection(world, pairTalk.a, pairTalk.b) == CONN_RIVAL + 1;
        SpeakLine(std::as_const(world.persons)[pairTalk.b - 1], rivals ? "PAIR_REPLY_RIVAL" : "PAIR_REPLY",
                  VOICE_HELLO);
        HoldPedForStreetTalk(pool, pairTalk.a, pairTalk.pedA, now + kPairReplyMs);
        HoldPedForStreetTalk(pool, pairTalk.b, pairTalk.pedB, now + kPairReplyMs);
        return;
    }
    EndPairTalk();
}

const char* PairOpeningKey(uint32_t kind) {
    if (kind == CONN_RIVAL) return "PAIR_RIVAL";
    if (kind == CONN_SIBLING) return "PAIR_SIBLING";
    // Relies on the numeric order of the kinds: what lies from CONN_MOTHER up counts as family,
    // apart from the kinds caught above.
    if (kind >= CONN_MOTHER) return "PAIR_FAMILY";
    return "PAIR_KNOWN";
}

// A live, bound, eligible ped of the person.
host::HostAddress LivePedOf(const host::HostPool& pool, host::HostAddress player, uint32_t id, PedRef& ref) {
    if (!FindPedForIdentity(id, ref)) return 0;
    host::HostAddress ped = PedRefAddress(pool, ref);
    return ped != 0 && IsEligibleAmbientPed(ped, player) ? ped : 0;
}

bool TryStartPairTalk(const host::HostPool& pool, host::HostAddress player, const Connection& c, host::HostAddress pedA,
                      host::HostAddress pedB, const PedRef& refA, const PedRef& refB, uint32_t now) {
    const uint32_t partner = ActivityPartnerIdentity();
    // One of the two must be the activity partner. The distance to the player is measured from
    // pedA alone; as the caller passes pairs at most 8 m apart, the other can stand up to 28 m
    // away.
    if (!IsTickReached(now, communityTimers.pairTalkTick) || host::HostPedInVehicle(pedA) ||
        host::HostPedInVehicle(pedB) || !IsPedIdleOrPartner(pedA, c.a) || !IsPedIdleOrPartner(pedB, c.b) ||
        partner == 0 || (partner != c.a && partner != c.b) || EntityDistanceSq(pedA, player) > kPairTalkNearPlayerSq) {
        return false;
    }
    // Earlier tasks and routines are ended before the new holds are given, so they do not compete
    // for the same peds.
    AbortPartnerTask();
    ReleaseRoutineWalker(c.a);
    ReleaseRoutineWalker(c.b);
    pairTalk = PairTalk{c.a, c.b, refA, refB, now + kPairTalkOpenMs, 0};
    HoldPedForStreetTalk(pool, c.a, refA, now + kPairTalkOpenMs);
    HoldPedForStreetTalk(pool, c.b, refB, now + kPairTalkOpenMs);
    PersonRecord& speaker = world.persons[partner - 1];
    PersonRecord& subject = world.persons[(partner == c.a ? c.b : c.a) - 1];
    // Set before the line is built, so the name already counts as known when PersonDisplayName is
    // asked for it.
    subject.knowledge |= kKnowsName;
    SpeakLine(speaker, TextWithArgument(PairOpeningKey(c.kind), PersonDisplayName(subject)), VOICE_DERIVE);
    if (c.kind == CONN_RIVAL) {
        ChangeActivityMood(kRivalTalkMood);
        speaker.space = std::min(speaker.space + kRivalTalkSpace, kMaxSpace);
    }
    GivePedSecondaryTask(pool, refA.poolIndex, refA.generation, refA.modelId, kChatGesture);
    GivePedSecondaryTask(pool, refB.poolIndex, refB.generation, refB.modelId, kChatGesture);
    worldDirty = 1;
    communityTimers.pairTalkTick = now + kPairTalkCooldownMs;
    return true;
}

// One bit per identity whose ped stands in the street this scan, so the
// walk over their connections skips the pairs that cannot meet without a
// lookup.
std::array<uint64_t, kMaxPersons / 64 + 1> streetBits{};

// Marks the street's identities and lists them.
const std::vector<uint32_t>& MarkStreetIdentities(const host::HostPool& pool, host::HostAddress player) {
    static std::vector<uint32_t> ids;
    ids.clear();
    streetBits.fill(0);
    for (int32_t i = 0; i < pool.size; ++i) {
        host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref) continue;
        const uint32_t id = PersonIdForPed(*ref);
        // A person without connections meets nobody.
        if (id == 0 || id > kMaxPersons || CountConnections(world, id) == 0 || !IsEligibleAmbientPed(ped, player)) {
            continue;
        }
        // Identity 130 lands in word 2, bit 2. The check against kMaxPersons above keeps the word
        // inside the array.
        streetBits[id / 64] |= uint64_t{1} << (id % 64);
        ids.push_back(id);
    }
    return ids;
}

bool InStreet(uint32_t id) { return id <= kMaxPersons && (streetBits[id / 64] >> (id % 64) & 1u) != 0; }

// Connected persons who meet pass on news; with the activity partner they talk.
void MeetConnectedPersons(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    // The connections of the persons in the street, in the order they were
    // made.
    static std::vector<uint32_t> indexes, ofOne;
    indexes.clear();
    for (uint32_t id : MarkStreetIdentities(pool, player)) {
        ConnectionIndicesOf(world, id, ofOne);
        indexes.insert(indexes.end(), ofOne.begin(), ofOne.end());
    }
    // A connection between two people in the street is collected from both ends, so 4, 9, 4
    // becomes 4, 9 here. Without this the pair would be handled twice in a scan.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (uint32_t i : indexes) {
        const Connection& c = world.connections[i];
        if (!InStreet(c.a) || !InStreet(c.b)) continue;
        PedRef refA, refB;
        host::HostAddress pedA = LivePedOf(pool, player, c.a, refA);
        if (pedA == 0) continue;
        host::HostAddress pedB = LivePedOf(pool, player, c.b, refB);
        if (pedB == 0 || host::HostPedArea(pedA) != host::HostPedArea(pedB) ||
            EntityDistanceSq(pedA, pedB) > kPairRangeSq || !HasLineOfSightToPoint(pedA, GetEntityPosition(pedB))) {
            continue;
        }
        // The second direction is tried only when the first returns false, so news that spreads
        // one way leaves the other for a later scan.
        if (SpreadCommunityNews(world, c.a, c.b) || SpreadCommunityNews(world, c.b, c.a)) worldDirty = 1;
        // A started talk ends the scan; the remaining pairs wait for the next one.
        if (TryStartPairTalk(pool, player, c, pedA, pedB, refA, refB, now)) return;
    }
}

// Defined by exclusion: a new kind added to the enum counts as a relative unless it is listed
// here.
bool IsRelativeKind(uint32_t kind) { return kind != CONN_FRIEND && kind != CONN_RIVAL; }

// During a walk a relative of the partner comes along now and then.
void BringWalkRelative(host::HostAddress player, uint32_t now) {
    const uint32_t partner = ActivityPartnerIdentity();
    if (partner == 0 || !IsActivityKindRunning(ACTIVITY_WALK) || walkEncounter.person != 0 || SpawnRequestPending() ||
        !IsTickReached(now, communityTimers.walkEncounterTick)) {
        return;
    }
    // Set before the search, so when no relative fits the next try also waits three minutes
    // instead of coming with the next scan.
    communityTimers.walkEncounterTick = now + kWalkEncounterIntervalMs;
    const host::HostVec3 playerAt = GetEntityPosition(player);
    static std::vector<uint32_t> indexes;
    ConnectionIndicesOf(world, partner, indexes);
    for (uint32_t i : indexes) {
        const Connection& c = world.connections[i];
        if (!IsRelativeKind(c.kind)) continue;
        const uint32_t other = c.a == partner ? c.b : c.a;
        const PersonRecord& person = std::as_const(world.persons)[other - 1];
        const host::HostVec3 stored{person.position[0], person.position[1], person.position[2]};
        host::HostVec3 point;
        // The relative must be alive and outdoors, have no ped bound now and a stored position
        // within 500 m. The arrival point comes last, so that search runs only for somebody who
        // fits.
        if (IsIdentityBound(other) || !person.alive || person.area != 0 ||
            SquaredDistance(stored, playerAt) > kWalkRelativeRangeSq ||
            !FindSafeArrivalPoint(playerAt.x, playerAt.y, playerAt.z, player, point, false)) {
            continue;
        }
        RequestPersonSpawn(other, point, false, SPAWN_FOR_SCENE);
        // The 30 seconds run from the request, not from the moment the person appears.
        walkEncounter = WalkEncounter{other, now + kWalkEncounterStayMs};
        return;
    }
}
}  // namespace

bool PairTalkRunning() { return pairTalk.a != 0; }

void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player) {
    // While this gate is shut nothing below is stepped or released: a talk or encounter stays
    // stored and goes on by its old ticks afterwards.
    if (!freeRoamSettings.communityLife || IsStoryActive() || player == 0 || !IsHostPoolUsable(pool)) return;
    const uint32_t now = host::OsTickCount();
    ReleaseEndedStreetHolds(pool, player);
    UpdateServiceVisit(pool, player, now);
    UpdateRescueEvent(pool, player, now);
    PlayWitnesses(pool, player, now);
    StepPairTalk(pool, now);
    if (walkEncounter.person != 0 && IsTickReached(now, walkEncounter.releaseTick)) {
        const uint32_t person = walkEncounter.person;
        walkEncounter = WalkEncounter{};
        ReleaseIdentityIfIdle(person);
    }
    if (!IsTickReached(now, communityTimers.scanTick)) return;
    communityTimers.scanTick = now + kScanIntervalMs;
    const bool outdoors = host::HostPedArea(player) == 0;
    // A rescue is offered only to a player without an activity partner, whereas the pair talk and
    // the walk relative below need one.
    if (!RescueRunning() && !ServiceVisitRunning() && ActivityPartnerIdentity() == 0 && !AnyHelpInteractionActive() &&
        outdoors) {
        PromptNearbyRescue(pool, player, now);
    }
    if (outdoors && !phoneOpen && !focusActive && !AnyHelpInteractionActive() && !AnySceneEventActive()) {
        MeetConnectedPersons(pool, player, now);
        BringWalkRelative(player, now);
    }
}

bool IsCommunitySceneIdentity(uint32_t identityId) {
    // Empty fields hold 0, so without this test identity 0 would match an idle scene.
    if (identityId == 0) return false;
    return RescueVictimIdentity() == identityId || walkEncounter.person == identityId || pairTalk.a == identityId ||
           pairTalk.b == identityId;
}

void TakeCommunitySceneIdentities(std::vector<uint32_t>& out) {
    // Hands the identities to the caller without releasing them. The rescue victim, which
    // IsCommunitySceneIdentity also counts, is not collected here.
    for (uint32_t id : {pairTalk.a, pairTalk.b, walkEncounter.person}) {
        if (id != 0) out.push_back(id);
    }
    pairTalk = PairTalk{};
    walkEncounter = WalkEncounter{};
}

// Clears the cooldowns and the scan timer, but a running talk or encounter keeps its own ticks.
void ClearCommunitySceneTimers() {
    ClearRescuePromptCooldowns();
    communityTimers = CommunityTimers{};
}
