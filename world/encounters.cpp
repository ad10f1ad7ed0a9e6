/*
 * Updates a person's record after dealings with CJ and judges from it who is a close friend and
 * who enters the journal. RecordEncounter raises familiarity before it runs the journal rule, so
 * the rule sees the new value. RecordHelpDeed takes an id instead of a record and does not run
 * that rule.
 */
#include "world/encounters.h"

#include "runtime/hash.h"
#include "world/consequence_queue.h"
#include "world/person_sets.h"
#include "world/week_stats.h"

namespace {
constexpr int32_t kCloseFriendAffinity = 55;
constexpr uint32_t kCloseFriendEncounters = 3;
constexpr uint32_t kCloseFriendFamiliarity = 8;
constexpr uint32_t kCloseFriendMaxAnger = 44;
constexpr uint32_t kCloseFriendMaxGrievance = 39;
// Help deeds: a liked person may answer with a gift instead of thanks.
constexpr int32_t kGiftAffinity = 30;
constexpr uint32_t kGiftSalt = 977;
constexpr uint32_t kStoryScheduledFlag = 1u << 0;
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
    // A helped person skips these three minimums but not the checks above: anger 20 still keeps
    // them out.
    if (p.helped != 0 ||
        (p.encounters >= encountersNeeded && p.familiarity >= kJournalFamiliarity && p.affinity >= kJournalAffinity)) {
        p.journal = 1;
        NotePersonChanged(world, p.id);  // when `p` is a record of the live World
    }
}

void RecordEncounter(PersonRecord& p, uint32_t weight, uint32_t kind) {
    p.familiarity = SaturatingAdd(p.familiarity, weight);
    p.lastInteraction = kind;
    // `encounters` is not raised here; the rule judges the count as it stands at the call.
    ApplyJournalRule(p);
}

uint32_t RecordHelpDeed(World& w, uint32_t id) {
    if (id == 0 || id > w.persons.size()) return 0;
    CountWeeklyLifeEvent(w, WEEK_HELPED);
    PersonRecord& p = w.persons[id - 1];
    // The roll depends only on the id and `encounters`, so it repeats until that count changes.
    const uint32_t kind = p.affinity >= kGiftAffinity && HashMix32(id * kGiftSalt + p.encounters) % 3 == 0
                              ? kConsequenceGift
                              : kConsequenceThanks;
    const bool scheduled = ScheduleConsequence(w, id, kind);
    // The flag is set only when the story was accepted, so a refused one is asked for again at the
    // next deed.
    if ((p.flags & kStoryScheduledFlag) == 0 && ScheduleConsequence(w, id, kConsequenceStory)) {
        p.flags |= kStoryScheduledFlag;
    }
    return scheduled ? kind : 0;
}
