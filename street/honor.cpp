#include "street/honor.h"

#include <algorithm>

#include "phone/activities.h"
#include "runtime/host/os.h"
#include "runtime/voice_player.h"
#include "street/street_encounters.h"
#include "world/encounters.h"
#include "world/profiles.h"
#include "world/registry.h"

namespace {
constexpr uint32_t kHelpKindBusFare = 2;
constexpr int32_t kHelpAffinity = 16;
constexpr int32_t kBusFareAffinity = 18;
constexpr uint32_t kHelpFamiliarity = 3;
constexpr uint32_t kHelpInteraction = 8;
constexpr uint32_t kBusFareInteraction = 9;
constexpr uint32_t kWitnessGoodDeed = 0;
}  // namespace

void AdjustHonor(int32_t step) {
    if (step == 0) return;
    int32_t points = step > 0 ? kHonorPointsPerGoodStep * step : kHonorPointsPerBadStep * step;
    int32_t next = std::clamp(world.honor + points, kMinHonor, kMaxHonor);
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
    if ((person.helpBits & bit) != 0) return false;
    person.knowledge |= kKnowsName;
    person.helpBits |= bit;
    int32_t gain = helpKind == kHelpKindBusFare ? kBusFareAffinity : kHelpAffinity;
    person.affinity = std::min(person.affinity + gain, 100);
    person.encounters = SaturatingAdd(person.encounters, 1);
    RecordEncounter(person, kHelpFamiliarity, helpKind == kHelpKindBusFare ? kBusFareInteraction : kHelpInteraction);
    worldDirty = 1;
    return true;
}
