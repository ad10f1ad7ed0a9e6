/*
 * Turns the player's deeds toward known people into honor, affinity and witness reports. Hurting
 * or killing someone is judged by who did it and whether the victim is an active offender, while
 * help is credited once per kind and a good deed reopens the street conversation with that person.
 * Changes to the saved world mark it dirty.
 */
#include "street/honor.h"

#include <algorithm>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/voice_player.h"
#include "world/encounters.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "phone/activities.h"
#include "street/robbery.h"
#include "street/street_actions.h"
#include "street/street_encounters.h"

namespace {
constexpr uint32_t kHelpKindBusFare = 2;
constexpr int32_t kHelpAffinity = 16;
constexpr int32_t kBusFareAffinity = 18;
constexpr uint32_t kHelpFamiliarity = 3;
constexpr uint32_t kHelpInteraction = 8;
constexpr uint32_t kBusFareInteraction = 9;
constexpr uint32_t kWitnessGoodDeed = 0;
// Witness deeds as the activity partner and the community see them.
constexpr uint32_t kDeedHelp = 0;
constexpr uint32_t kDeedHurt = 2;
constexpr uint32_t kDeedKilled = 3;

bool IsPlayerOrPlayersVehicle(host::HostAddress entity) {
    if (entity == 0) return false;
    if (entity == host::HostGetPlayerPed()) return true;
    host::HostAddress vehicle = host::HostGetPlayerVehicle();
    return vehicle != 0 && entity == vehicle;
}
}  // namespace

void AdjustHonor(int32_t step) {
    if (step == 0) return;
    int32_t points = step > 0 ? kHonorPointsPerGoodStep * step : kHonorPointsPerBadStep * step;
    int32_t next = std::clamp(world.honor + points, kMinHonor, kMaxHonor);
    // At either limit a further step in the same direction changes nothing, so it plays no sound
    // and does not mark the world dirty.
    if (next == world.honor) return;
    world.honor = next;
    PushHonorSound(step > 0 ? +1 : -1);
    worldDirty = 1;
}

void RecordGoodDeed(PersonRecord& person, const PedRef& ped) {
    StreetEncounter& encounter = StreetEncounterFor(person.id);
    encounter.identity = person.id;
    encounter.talkCount = std::max<uint32_t>(encounter.talkCount, 1);  // the next Greet is no first greeting
    encounter.talkClosed = 0;
    encounter.busySaid = 0;
    encounter.mustGo = 0;
    encounter.mustGoCount = 0;
    PedRef found;
    // A reference with a negative pool index counts as not given, and the ped is then looked up by
    // identity; if that fails too, the encounter keeps an empty reference.
    encounter.ped = ped.poolIndex >= 0 ? ped : FindPedForIdentity(person.id, found) ? found : PedRef{};
    encounter.stale = 0;
    encounter.lastTick = host::OsTickCount();
    if (person.helped) person.flags |= kMemoryHelpedSaid;
    if (person.outings) person.flags |= kMemoryOutingSaid;
    if (person.newsKind == kGoodNews) person.newsKind = 0;
    worldDirty = 1;
    OnActivityWitness(person.id, kWitnessGoodDeed);
}

bool CreditHelp(PersonRecord& person, uint32_t helpKind) {
    uint32_t bit = 1u << helpKind;
    // Each kind has one bit, so bus fare (kind 2) uses 1 << 2 = 4. A second credit of the same
    // kind returns before the person is touched.
    if ((person.helpBits & bit) != 0) return false;
    person.knowledge |= kKnowsName;
    person.helpBits |= bit;
    int32_t gain = helpKind == kHelpKindBusFare ? kBusFareAffinity : kHelpAffinity;
    // Capped at 100: from 90, a bus fare's 18 gives 100, not 108.
    person.affinity = std::min(person.affinity + gain, 100);
    person.encounters = SaturatingAdd(person.encounters, 1);
    RecordEncounter(person, kHelpFamiliarity, helpKind == kHelpKindBusFare ? kBusFareInteraction : kHelpInteraction);
    worldDirty = 1;
    return true;
}

void JudgePersonHurt(const PersonHurt& hurt) {
    const uint32_t id = hurt.record.id;
    uint32_t now = host::OsTickCount();
    bool activeOffender = IsActiveOffender(id, now);
    if (hurt.damaged && !IsStoryActive() && hurt.damager != 0 && IsPlayerOrPlayersVehicle(hurt.damager)) {
        if (!activeOffender) {
            OnActivityWitness(id, hurt.diedNow ? kDeedKilled : kDeedHurt);
        } else if (hurt.health <= kOffenderStoppedHealth && paidOffenders.insert(id).second) {
            AdjustHonor(+1);
            OnActivityWitness(id, kDeedHelp);
            AppendLogLine("HONOR stopped active offender identity=" + std::to_string(id));
        }
    }
    // Stands outside the block above, so a killing costs honor during a story as well. An unknown
    // damager of 0 is not the player and costs nothing.
    if (hurt.diedNow && IsPlayerOrPlayersVehicle(hurt.damager) && !activeOffender) AdjustHonor(-4);
}
