/*
 * Keeps the talk state of each person in one shared map; an entry holds identity 0 until
 * RestartStreetEncounter resets and stamps it.
 */
#include "street/street_encounters.h"

std::unordered_map<uint32_t, StreetEncounter> streetEncounters;

StreetEncounter& StreetEncounterFor(uint32_t identity) { return streetEncounters[identity]; }

void RestartStreetEncounter(StreetEncounter& encounter, uint32_t identity) {
    encounter = StreetEncounter{};
    encounter.identity = identity;
}

bool CanContinueTalk(const StreetEncounter& encounter) {
    return !encounter.busySaid && !(encounter.mustGo && encounter.mustGoCount >= 1);
}
