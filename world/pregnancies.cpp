/*
 * Keeps one list of person ids, and each time step advances those records' pregnancies and drops
 * ids that gave birth or no longer match.
 */
#include "world/pregnancies.h"

#include <algorithm>
#include <vector>

#include "runtime/status_banner.h"
#include "world/profiles.h"

namespace {
std::vector<uint32_t> expecting;  // identities, in the order they were filed
}  // namespace

void NoteExpectingPerson(uint32_t id) {
    // Zero must stay out: the step reads persons[id - 1], which would run out of bounds.
    if (id != 0 && std::find(expecting.begin(), expecting.end(), id) == expecting.end()) expecting.push_back(id);
}

void ClearExpectingPersons() { expecting.clear(); }

void AdvancePregnancies(World& w, uint32_t minutes) {
    auto gone = std::remove_if(expecting.begin(), expecting.end(), [&w, minutes](uint32_t id) {
        // A record reset or replaced since it was filed is no longer expecting.
        if (id > w.persons.size() || w.persons[id - 1].pregnancy != 1) return true;
        PersonRecord& person = w.persons[id - 1];
        worldDirty = 1;
        // The dead stay filed with their count frozen.
        if (!person.alive) return false;
        // With 10070 stored and 30 passing, min(30, 10) stops the count at exactly 10080.
        person.pregnancyMinutes += std::min(minutes, kPregnancyMinutes - person.pregnancyMinutes);
        if (person.pregnancyMinutes < kPregnancyMinutes) return false;
        person.pregnancy = 2;
        ShowStatusMessage("ROMANCE_BIRTH");
        return true;
    });
    expecting.erase(gone, expecting.end());
}
