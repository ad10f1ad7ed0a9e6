#include "world/encounters.h"

namespace {
constexpr int32_t kCloseFriendAffinity = 55;
constexpr uint32_t kCloseFriendEncounters = 3;
constexpr uint32_t kCloseFriendFamiliarity = 8;
constexpr uint32_t kCloseFriendMaxAnger = 44;
constexpr uint32_t kCloseFriendMaxGrievance = 39;
}  // namespace

bool IsCloseFriend(const PersonRecord& p) {
    return p.affinity >= kCloseFriendAffinity && p.encounters >= kCloseFriendEncounters &&
           p.familiarity >= kCloseFriendFamiliarity && p.anger <= kCloseFriendMaxAnger &&
           p.grievance <= kCloseFriendMaxGrievance;
}

void ApplyJournalRule(PersonRecord& p) {
    if (p.blocked || p.robbed || p.feud || p.anger > kJournalMaxAnger || p.grievance > kJournalMaxGrievance ||
        (p.knowledge & kKnowsName) == 0) {
        return;
    }
    uint32_t encountersNeeded = PersonVariant4(p) == 0 ? kJournalEncounters - 1 : kJournalEncounters;
    if (p.helped != 0 ||
        (p.encounters >= encountersNeeded && p.familiarity >= kJournalFamiliarity && p.affinity >= kJournalAffinity)) {
        p.journal = 1;
    }
}

void RecordEncounter(PersonRecord& p, uint32_t weight, uint32_t kind) {
    p.familiarity = SaturatingAdd(p.familiarity, weight);
    p.lastInteraction = kind;
    ApplyJournalRule(p);
}

bool IsNamedContact(const PersonRecord&) {
    // Will tell a journal person whose name CJ learned.
    return false;
}

uint32_t CountConnections(const World&, uint32_t) {
    // Will count the person's connections.
    return 0;
}
