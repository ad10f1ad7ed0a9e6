#include "world/consequences.h"

#include "world/encounters.h"

void ProcessDueConsequences(const host::HostPool&, host::HostAddress, bool) {
    // Will carry out the consequences that are due: visits, thanks, gifts and revenge.
}

std::string MemoryKindKey(const PersonRecord& person) {
    if (person.robbed) return "MEM_ROBBERY";
    if (person.helped) return "MEM_BATTERY";
    if (person.flags & kFlagArgued) return "MEM_ARGUMENT";
    if (person.outings) return "MEM_OUTING";
    return {};
}

bool ScheduleConsequence(World&, uint32_t, uint32_t) {
    // Will queue the consequence of the kind for the person, due by the kind's delay.
    return false;
}

bool ApplyPersonalStoryEvent(World&, uint32_t, uint32_t, bool) {
    // Will let the event change the person's grudge, stance and story news.
    return false;
}

std::string OfferPeace(World&, uint32_t, int32_t&, bool, bool) {
    // Will settle or refuse the peace CJ offers and give the person's answer.
    return {};
}

void MakePeaceInPerson(host::HostAddress, bool, uint32_t) {
    // Will offer peace to the selected contact standing by CJ, with or without money.
}

void AskContactAboutPerson(host::HostAddress) {
    // Will ask the selected contact where the person chosen on the ask page was seen.
}

void ResetConsequencesAfterLoad() {
    // Will zero the next-run tick of the due consequences.
}
