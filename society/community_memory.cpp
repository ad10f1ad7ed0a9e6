/*
 * Turns what the player does to people into memories, moods and messages. ObserveCommunityIncident
 * gives an incident an id, applies it to a living victim and to peds who saw it, and may queue
 * reactions for those witnesses. SpreadCommunityNews hands a memory on to a connected person
 * through the same ApplyCommunityMemory, weaker at each step. Separately, ApplyReplyMood applies
 * the tone of a reply and passes rudeness on through PropagateNetworkReaction. Person ids start at
 * 1, so id p is persons[p - 1].
 */
#include "society/community_memory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_types.h"
#include "runtime/settings.h"
#include "runtime/world_queries.h"
#include "world/connections.h"
#include "world/districts.h"
#include "world/encounters.h"
#include "world/mailbox.h"
#include "world/person_sets.h"
#include "world/profiles.h"
#include "world/reference_index.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "phone/activities.h"
#include "society/consequences.h"
#include "street/side_events.h"

// Filled by CollectWitnesses, held to kMaxWitnessReactions by MayReact and emptied by
// ResetCommunityIncidents.
std::vector<WitnessReaction> witnessReactions;
TickCooldownList incidentCooldowns;

namespace {
// Opinion change of an incident seen at first hand, by kind 1..4.
constexpr std::array<int32_t, 4> kIncidentDelta = {5, -10, -7, -18};
// Help to the same person counts again after five minutes, harm of the same kind after 15 seconds.
constexpr uint32_t kHelpCooldownMs = 300000;
constexpr uint32_t kIncidentCooldownMs = 15000;
constexpr size_t kMaxWitnesses = 6;
constexpr float kWitnessDistanceSq = 35.0f * 35.0f;
constexpr uint32_t kWitnessActDelayMs = 1200;
constexpr uint32_t kWitnessExpiryMs = 12000;
constexpr uint32_t kWitnessSalt = 317;
constexpr int32_t kFondWitnessAffinity = 30;
constexpr int32_t kHelpDistrictMood = 3;
constexpr int32_t kIncidentDistrictMood = -6;
// News spread only while fresh (two game days) and at most once an hour per teller.
constexpr uint32_t kMaxRetellScope = 1;
constexpr uint64_t kNewsFreshMinutes = 2880;
constexpr uint64_t kTellIntervalMinutes = 60;
// Network reactions.
constexpr int32_t kGoodNetworkDelta = 6;
constexpr int32_t kBadNetworkDelta = -8;
constexpr int32_t kSevereNetworkDelta = -25;
constexpr uint32_t kBadNetworkAnger = 4;
constexpr uint32_t kSevereNetworkAnger = 18;
constexpr uint64_t kNetworkMailGapMinutes = 30;
// Reply moods.
constexpr uint64_t kReplyEffectGapMinutes = 30;
// The three reply tables are indexed by code - REPLY_RUDE, so rude comes first and insulting
// second.
constexpr std::array<int32_t, 2> kReplyAffinity = {-6, -12};
constexpr std::array<uint32_t, 2> kReplyAnger = {12, 22};
constexpr std::array<uint32_t, 2> kReplyGrievance = {8, 14};
constexpr uint32_t kMaxProvocations = 255;
constexpr uint32_t kBlockingProvocations = 2;  // more than this blocks
constexpr uint32_t kSoothingAngerCut = 8;
constexpr uint32_t kSoothingMaxGrievance = 55;  // below
constexpr uint32_t kMaxMood = 100;

int32_t ClampMood(int32_t v) { return std::clamp(v, -100, 100); }
// Caps at the top only; it works on unsigned values, so lowering a mood needs its own guard
// against wrapping.
uint32_t CapAdd(uint32_t v, uint32_t add) { return std::min(v + add, kMaxMood); }

bool Valid(const World& w, uint32_t id) { return id != 0 && id <= w.persons.size(); }

bool PlayerArmed(host::HostAddress player) {
    const int32_t weapon = PedCurrentWeaponType(player);
    return weapon >= kFirstWeapon && weapon <= kLastArmingWeapon;
}

uint32_t StoryKindOfIncident(uint32_t kind) {
    if (kind == INCIDENT_HELP) return NEWS_HELPED;
    if (kind == INCIDENT_ROBBERY) return NEWS_ROBBED;
    return NEWS_HURT;
}

// The order of the tests matters: help and police are settled first, then the bond with the
// victim. The roll g is a hash of the witness id, so the same person has the same temper at each
// incident.
uint32_t WitnessReactionCodeFor(const World& w, uint32_t witness, uint32_t victim, uint32_t kind, bool armed) {
    if (kind == INCIDENT_HELP) return WITNESS_HELP;
    const PersonRecord& record = w.persons[witness - 1];
    if (record.pedType == kPoliceType) return WITNESS_REPORT;
    const uint32_t g = HashMix32(witness + kWitnessSalt) % 100;
    const uint32_t bond = FindConnection(w, witness, victim);
    // FindConnection gives the kind plus one, with 0 for no connection, hence CONN_RIVAL + 1. With
    // g = 72 and no weapon in sight, a stranger to the victim stops, while a friend with affinity
    // 10 defends a robbed victim.
    if (armed || bond == 0 || bond == CONN_RIVAL + 1 || record.affinity >= kFondWitnessAffinity || g < 70) {
        if (g < 45 || armed) return WITNESS_STOP_AND_FLEE;
        return g < 75 ? WITNESS_STOP : WITNESS_REPORT;
    }
    // An unarmed CJ whom a friend of the victim does not like: it stands up to him.
    if (kind == INCIDENT_KILLED) return g < 75 ? WITNESS_STOP : WITNESS_REPORT;
    return WITNESS_DEFEND;
}

// Limits who acts, not who remembers: people busy in a scene, an activity or an appointment keep
// the memory but queue no reaction.
bool MayReact(const World& w, uint32_t witness) {
    return witnessReactions.size() < kMaxWitnessReactions && !IsInSceneEvent(witness) &&
           witness != ActivityPartnerIdentity() && !HasActiveAppointment(w, witness);
}

// Walks the ped pool in slot order; returns the witnesses counted.
uint32_t CollectWitnesses(const host::HostPool& pool, host::HostAddress player, uint32_t victim, uint32_t kind,
                          uint32_t incidentId, uint32_t now) {
    // The scene is the victim's recorded position and area, copied before the loop writes to other
    // people's records.
    const PersonRecord victimRecord = world.persons[victim - 1];
    const host::HostVec3 scene{victimRecord.position[0], victimRecord.position[1], victimRecord.position[2]};
    uint32_t counted = 0;
    for (int32_t i = 0; i < pool.size && counted < kMaxWitnesses; ++i) {
        host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref) continue;
        const uint32_t w = PersonIdForPed(*ref);
        if (w == 0 || w == victim || w > world.persons.size() || !IsEligibleAmbientPed(ped, player) ||
            host::HostPedArea(ped) != victimRecord.area || !(host::HostPedHealth(ped) > 0.0f))
            continue;
        host::HostVec3 at = GetEntityPosition(ped);
        float dx = at.x - scene.x, dy = at.y - scene.y, dz = at.z - scene.z;
        // The cheap distance test comes first, so line of sight is asked only for peds within 35
        // m.
        if (dx * dx + dy * dy + dz * dz > kWitnessDistanceSq || !HasLineOfSightToPoint(ped, scene)) continue;
        // Refused for someone who already holds this incident or a later one; such a ped is not
        // counted as a witness.
        if (!ApplyCommunityMemory(world, w, victim, kind, incidentId, 0, 0)) continue;
        ++counted;
        if (!MayReact(world, w)) continue;
        WitnessReaction reaction;
        reaction.identity = w;
        reaction.ped = *ref;
        reaction.code = WitnessReactionCodeFor(world, w, victim, kind, PedHasWeapon(player));
        // The reaction may start 1.2 seconds after the incident and lapses 12 seconds after it.
        reaction.actFromTick = now + kWitnessActDelayMs;
        reaction.expiryTick = now + kWitnessExpiryMs;
        witnessReactions.push_back(reaction);
    }
    return counted;
}

// Starts the incident's cooldown; false while the same incident still cools.
bool TakeIncidentCooldown(uint32_t key, uint32_t kind, uint32_t now) {
    if (TickCooldownAhead(incidentCooldowns, key, now)) return false;
    const uint32_t until = now + (kind == INCIDENT_HELP ? kHelpCooldownMs : kIncidentCooldownMs);
    // The list is bounded by kMaxIncidentCooldowns.
    SetTickCooldown(incidentCooldowns, key, until, kMaxIncidentCooldowns);
    return true;
}
}  // namespace

void ResetCommunityIncidents() {
    witnessReactions.clear();
    incidentCooldowns.clear();
}

// Entry point for an incident. The two settings work apart: personal stories handle the victim
// alone, while community life brings in witnesses and the district.
void ObserveCommunityIncident(uint32_t victim, uint32_t kind) {
    if (!freeRoamSettings.communityLife && !freeRoamSettings.personalStories) return;
    if (IsStoryActive() || !Valid(world, victim) || kind < INCIDENT_HELP || kind > INCIDENT_KILLED) return;
    const uint32_t now = host::OsTickCount();
    // Kinds run from 1 to 4, so steps of 8 keep the keys apart: victim 5 with kind 3 gives 43, and
    // no other pair does.
    if (!TakeIncidentCooldown(kind + victim * 8, kind, now)) return;
    const host::HostAddress player = host::HostGetPlayerPed();
    const host::HostPool pool = host::HostPedPool();
    if (player == 0 || !IsHostPoolUsable(pool)) return;

    if (freeRoamSettings.personalStories) {
        const PersonRecord& record = std::as_const(world.persons)[victim - 1];
        // A living victim gets a story event; a dead one leaves news only if killed and a named
        // contact.
        if (record.alive) {
            ApplyPersonalStoryEvent(world, victim, StoryKindOfIncident(kind), PlayerArmed(player));
        } else if (kind == INCIDENT_KILLED && IsNamedContact(record)) {
            AddStoryNews(world, victim, NEWS_DIED, 0);
        }
        worldDirty = 1;
    }
    if (!freeRoamSettings.communityLife) return;
    const uint32_t incidentId = world.nextIncidentId;
    if (incidentId > kIncidentIdCap) return;
    // Has to move on before the memories are applied, because ApplyCommunityMemory refuses an id
    // that is not below nextIncidentId.
    world.nextIncidentId += 1;
    // The victim remembers the incident as its own witness, at scope 0.
    if (std::as_const(world.persons)[victim - 1].alive)
        ApplyCommunityMemory(world, victim, victim, kind, incidentId, 0, 0);
    const uint32_t witnesses = CollectWitnesses(pool, player, victim, kind, incidentId, now);
    if (witnesses > 0) {
        // The district's mood moves once per incident, however many saw it: 3 up for help, 6 down
        // for harm.
        int32_t& mood = world.districtMood[CurrentDistrictId()];
        mood = ClampMood(mood + (kind == INCIDENT_HELP ? kHelpDistrictMood : kIncidentDistrictMood));
    }
    worldDirty = 1;
    AppendLogLine("COMMUNITY observed kind=" + std::to_string(kind) + " victim=" + std::to_string(victim) +
                  " witnesses=" + std::to_string(witnesses));
}

// Gives person p the memory of kind k done to v. Scope 0 is first hand, 1 and 2 are hearsay, and
// source names the teller. On false nothing has changed; on true the caller has to set worldDirty.
bool ApplyCommunityMemory(World& w, uint32_t p, uint32_t v, uint32_t k, uint32_t incidentId, uint32_t source,
                          uint32_t scope) {
    if (!Valid(w, p) || !Valid(w, v) || incidentId == 0 || incidentId >= w.nextIncidentId || scope > 2 ||
        source > w.persons.size() || k < INCIDENT_HELP || k > INCIDENT_KILLED)
        return false;
    // Ids grow with time, so a person keeps the newest incident, and hearing the same one again
    // has no effect.
    if (!std::as_const(w.persons)[p - 1].alive || std::as_const(w.persons)[p - 1].incidentId >= incidentId)
        return false;
    PersonRecord& person = w.persons[p - 1];
    // Hearsay weighs less: a killing is -18 seen, -9 at scope 1 and -6 at scope 2. The cast
    // matters, since dividing by an unsigned value would turn a negative delta into a huge number.
    int32_t delta = kIncidentDelta[k - 1] / static_cast<int32_t>(scope + 1);
    const uint32_t bond = FindConnection(w, p, v);
    // A rival of the victim feels half as much the other way, so -18 becomes 9.
    if (bond == CONN_RIVAL + 1) delta = delta / -2;

    person.incidentId = incidentId;
    person.incidentKind = k;
    person.incidentVictim = v;
    person.incidentScope = scope;
    person.incidentSource = source != 0 ? source : p;
    NoteRecordReferences(p);
    person.incidentMinute = static_cast<uint32_t>(w.clock);
    // Clearing this lets the new incident be told at once, whatever was told before.
    person.lastTold = 0;
    person.communityOpinion = ClampMood(person.communityOpinion + delta);
    // People with a journal also change towards the player by half: -18 lowers affinity by 9 and
    // raises grievance by 9.
    if (person.journal) {
        person.affinity = ClampMood(person.affinity + delta / 2);
        if (delta < 0) person.grievance = CapAdd(person.grievance, static_cast<uint32_t>(-delta) / 2);
    }
    // Family of someone killed turn hostile for good measure of scope, even by hearsay; these
    // values override the gentler changes above.
    if (k == INCIDENT_KILLED && bond != 0 && IsFamilyConnectionKind(bond - 1)) {
        person.feud = 1;
        person.blocked = 1;
        person.affinity = -100;
        person.anger = kMaxMood;
        person.grievance = kMaxMood;
        NotePersonChanged(w, p);
    }
    return true;
}

bool SpreadCommunityNews(World& w, uint32_t t, uint32_t l) {
    if (!Valid(w, t) || !Valid(w, l) || t == l) return false;
    const uint32_t bond = FindConnection(w, t, l);
    if (bond == 0 || bond == CONN_RIVAL + 1) return false;
    const PersonRecord& teller = std::as_const(w.persons)[t - 1];
    // Scope 2 is not told further, so news travels at most two steps from a witness. The check for
    // a later minute also keeps the unsigned subtraction from wrapping.
    if (teller.incidentId == 0 || teller.incidentScope > kMaxRetellScope || teller.incidentMinute > w.clock ||
        w.clock - teller.incidentMinute > kNewsFreshMinutes)
        return false;
    // lastTold holds the minute plus one, so that 0 can mean not told yet. Told at minute 100 it
    // holds 101, and the next telling is allowed from minute 160.
    if (teller.lastTold != 0 && w.clock + 1 < teller.lastTold + kTellIntervalMinutes) return false;
    const uint32_t victim = teller.incidentVictim;
    const uint32_t kind = teller.incidentKind;
    // If the listener already knows, the teller's hour is not used up and another listener can be
    // tried.
    if (!ApplyCommunityMemory(w, l, victim, kind, teller.incidentId, t, teller.incidentScope + 1)) return false;
    w.persons[t - 1].lastTold = static_cast<uint32_t>(std::min<uint64_t>(w.clock + 1, kClockCap));
    const PersonRecord& listener = std::as_const(w.persons)[l - 1];
    if (IsNamedContact(listener)) {
        AddStoryNews(w, victim, kind == INCIDENT_KILLED ? NEWS_DIED : StoryKindOfIncident(kind), t);
    }
    if (listener.journal) {
        AddMessage(w, l, kind == INCIDENT_HELP ? "COMMUNITY_MAIL_GOOD" : "COMMUNITY_MAIL_BAD", false, MSG_NEWS, t,
                   false);
    }
    worldDirty = 1;
    return true;
}

// Carries the player's treatment of person id to everyone living who is connected with them.
void PropagateNetworkReaction(World& w, uint32_t id, bool bad, bool severe) {
    // Index loop: AddMessage never touches the connections, but keep no
    // reference across it either way.
    for (size_t i = 0; i < w.connections.size(); ++i) {
        const Connection c = w.connections[i];
        if (c.a != id && c.b != id) continue;
        const uint32_t o = c.a == id ? c.b : c.a;
        if (!Valid(w, o) || !w.persons[o - 1].alive) continue;
        // A rival reacts half as much the other way: good gives 6 or -3, bad -8 or 4, severe -25
        // or 12.
        int32_t f = !bad ? kGoodNetworkDelta : (severe ? kSevereNetworkDelta : kBadNetworkDelta);
        if (c.kind == CONN_RIVAL) f = f / -2;
        PersonRecord& other = w.persons[o - 1];
        other.affinity = ClampMood(other.affinity + f);
        other.newsSource = id;
        NoteRecordReferences(o);
        // The sign of f decides, not `bad`, so a rival of someone treated well takes offence.
        if (f < 0) {
            other.grievance = CapAdd(other.grievance, static_cast<uint32_t>(-f));
            other.anger = CapAdd(other.anger, severe ? kSevereNetworkAnger : kBadNetworkAnger);
            other.newsKind = severe ? NEWS_SEVERE : NEWS_BAD;
        } else if (f > 0) {
            other.newsKind = NEWS_GOOD;
        }
        if (!other.journal) continue;
        // Looks at the newest mail alone: a second one from the same person about the same subject
        // within 30 minutes is dropped, though the mood change stands.
        const bool justTold = !w.mailbox.empty() && w.mailbox.back().personId == o &&
                              w.mailbox.back().subjectId == id && w.mailbox.back().time <= w.clock &&
                              w.clock - w.mailbox.back().time < kNetworkMailGapMinutes;
        if (!justTold) {
            AddMessage(w, o, f < 0 ? "MAIL_NETWORK_WARNING" : "MAIL_NETWORK_THANKS", false, MSG_NEWS, id, false);
        }
    }
    worldDirty = 1;
}

// Returns true for a rude, insulting or soothing reply that was taken in. Someone blocked, or
// reached less than 30 minutes after the last effect, is left as is.
bool ApplyReplyMood(World& w, uint32_t id, uint32_t code) {
    if (!Valid(w, id) || code <= 1) return false;
    PersonRecord& p = w.persons[id - 1];
    // lastReplyEffect holds minute + 1; 0 is "never", which no clock is within.
    if (!p.alive || p.blocked ||
        (p.lastReplyEffect != 0 && w.clock < static_cast<uint64_t>(p.lastReplyEffect) + kReplyEffectGapMinutes))
        return false;
    p.lastReplyEffect = static_cast<uint32_t>(std::min<uint64_t>(w.clock + 1, kClockCap));
    worldDirty = 1;
    if (code == REPLY_RUDE || code == REPLY_INSULTING) {
        const size_t i = code - REPLY_RUDE;
        p.affinity = std::max(p.affinity + kReplyAffinity[i], -100);
        p.anger = CapAdd(p.anger, kReplyAnger[i]);
        p.grievance = CapAdd(p.grievance, kReplyGrievance[i]);
        p.provocations = std::min(p.provocations + 1, kMaxProvocations);
        p.flags |= kFlagArgued;
        // The third provocation blocks the person and ends any romance.
        if (p.provocations > kBlockingProvocations) {
            p.blocked = 1;
            p.romanceLevel = 0;
        }
        // Connections hear of it as bad rather than severe, even when this reply led to the block.
        PropagateNetworkReaction(w, id, true, false);
        return true;
    }
    if (code == REPLY_SOOTHING) {
        if (p.anger != 0 && p.grievance < kSoothingMaxGrievance) {
            // Testing for less than 9 first keeps the unsigned subtraction from wrapping. Anger
            // then stops at three fifths of grievance: with grievance 40 the floor is 24, so anger
            // 50 falls to 42, but 28 falls to 24.
            const uint32_t cut = p.anger < kSoothingAngerCut + 1 ? 0 : p.anger - kSoothingAngerCut;
            // Soothing never raises anger, even where the grievance floor lies above it.
            p.anger = std::min(p.anger, std::max(cut, p.grievance * 3 / 5));
        }
        // Reached also when there was no anger or the grievance was too deep, so the reply still
        // starts the 30-minute gap.
        return true;
    }
    return false;  // an unknown mood only stamps the time
}
