/*
 * Keeps one sighting for each ordered pair of persons: a call refreshes the pair's entry or adds
 * one, and a full list gives up its oldest. A refused call returns false and leaves the list as it
 * was.
 */
#include "world/sightings.h"

#include <algorithm>
#include <utility>

#include "world/archive.h"
#include "world/connections.h"
#include "world/social_predicates.h"

bool RecordSighting(World& w, uint32_t a, uint32_t b, float x, float y, float z) {
    const size_t count = w.persons.size();
    if (a == 0 || b == 0 || a == b || a > count || b > count || !IsValidWorldPosition(x, y, z)) return false;
    const PersonRecord& seer = std::as_const(w.persons)[a - 1];
    const PersonRecord& seen = std::as_const(w.persons)[b - 1];
    if (!IsNamedContact(seer) || !IsNamedContact(seen) || !seer.alive || !seen.alive) return false;
    const uint32_t bond = FindConnection(w, a, b);
    // FindConnection's result is a connection kind plus one, 0 for none, so rivals are turned away
    // here.
    if (bond == 0 || bond == CONN_RIVAL + 1) return false;
    for (Sighting& s : w.sightings) {
        if (s.personA != a || s.personB != b) continue;
        // A second sighting in the same game minute keeps the first position.
        if (s.minute == w.clock) return false;
        s.minute = w.clock;
        s.x = x;
        s.y = y;
        s.z = z;
        return true;
    }
    if (w.sightings.size() >= kMaxSightings) {
        auto oldest = std::min_element(w.sightings.begin(), w.sightings.end(),
                                       [](const Sighting& l, const Sighting& r) { return l.minute < r.minute; });
        w.sightings.erase(oldest);
    }
    w.sightings.push_back(Sighting{a, b, w.clock, x, y, z, 0});
    return true;
}
