/*
 * Turns a greeting, calming attempt or provocation towards a person into a spoken line, a reaction
 * and flags for the caller, and updates the person's lasting record and the state of the current
 * encounter. BuildStreetReply is the entry: it turns away closed talks and blocked persons,
 * derives a hash from the counters and hands over to one builder per action. Greetings run from a
 * first hello through facts about the person to small talk, until a reply budget is spent. Mood
 * changes from greeting and provoking go through ApplyStreetMood, which ties anger to grievance.
 * The hello choosers are shared by all persons and live until ResetStreetRepliesForNewProcess.
 */
#include "street/street_replies.h"

#include <algorithm>
#include <array>

#include "runtime/fresh_variant.h"
#include "runtime/hash.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_types.h"
#include "world/encounters.h"
#include "world/households.h"
#include "street/street_lines.h"

namespace {
constexpr uint32_t kPartnerRomance = 3;
constexpr uint32_t kMaxProvocations = 255;
constexpr uint32_t kMaxGrievance = 100;

// Defuse: it works below this grievance; anger falls by 24 - grievance / 6.
constexpr uint32_t kDefuseCutBase = 24;
constexpr uint32_t kDefuseCutGrievanceDivisor = 6;
constexpr uint32_t kCalmedAnger = 45;

// Provoke: grievance and mood steps, then who fights.
constexpr uint32_t kProvokeGrievance = 14;
constexpr uint32_t kProvokeAfterDefuseGrievance = 36;
constexpr int32_t kProvokeAffinity = -16;
constexpr int32_t kProvokeAnger = 25;
constexpr int32_t kProvokeAfterDefuseAnger = 15;
constexpr uint32_t kFightAnger = 65;
// Provoking someone who was just calmed lowers the anger needed for a fight from 65 to 50.
constexpr uint32_t kFightAfterDefuseAnger = 50;
constexpr uint32_t kFightBraveAnger = 25;
constexpr uint32_t kBraveVariant = 3;
constexpr uint32_t kLastWordsAnger = 50;  // at this anger the talk ends
constexpr uint32_t kProvokeInteraction = 6;
// Provocations after which a person blocks CJ: base by tone, one more for a
// timid person (variant 0) and for one of every two persons, one fewer for a
// brave one; police always at 3.
constexpr std::array<int32_t, kStreetToneCount> kBlockBase = {3, 3, 2, 4, 4};
constexpr uint32_t kPoliceBlockThreshold = 3;
constexpr int32_t kMinBlockThreshold = 2;
constexpr int32_t kMaxBlockThreshold = 5;

// Greet: the budget of replies, the mood of a first greeting, and what a
// person needs before it tells a fact.
constexpr uint32_t kBaseBudget = 2;
constexpr uint32_t kBudgetEncounterSalt = 17;
constexpr uint32_t kExcuseGrievance = 50;
// Indexed by PersonVariant4: variant 0 is the most approachable, variant 3 the least.
constexpr std::array<int32_t, 4> kMoodBase = {25, 10, -6, -18};
constexpr int32_t kMoodOffset = 10;
constexpr uint32_t kMoodHashRange = 31;
constexpr int32_t kColdMood = -15;
constexpr int32_t kWarmMood = 5;
constexpr int32_t kFirstHelloAffinity = 7;
constexpr int32_t kFirstHelloAnger = -8;
constexpr int32_t kLaterHelloAffinity = 5;
constexpr int32_t kLaterHelloAnger = -5;
constexpr uint32_t kHelloInteraction = 1;
constexpr uint32_t kFactMaxAnger = 19;
constexpr uint32_t kFactMaxGrievance = 19;
constexpr int32_t kNameAffinity = 10;
constexpr int32_t kGangNameAffinity = 24;
constexpr int32_t kNameAffinityPerVariant = 4;
constexpr int32_t kJobAffinity = 24;
// Added to kJobAffinity, so a gang member needs 24 + 16 = 40.
constexpr int32_t kGangJobAffinity = 16;  // more on top for a gang member
constexpr uint32_t kJobHashSalt = 0xAC731;
constexpr uint32_t kFamilyEncounters = 3;
constexpr int32_t kFamilyAffinity = 40;
constexpr uint32_t kAgeEncounters = 4;
constexpr int32_t kAgeAffinity = 45;
constexpr uint32_t kFactWeight = 2;
constexpr uint32_t kJobInteraction = 2;
constexpr uint32_t kFamilyInteraction = 3;
constexpr uint32_t kAgeInteraction = 1;

// Hello choosers of the strangers' tables, one per tone, and the Grove lines'.
std::array<FreshVariantState, kStreetToneCount> helloChoosers;
FreshVariantState groveChooser;

// Unsigned subtraction would wrap below zero: 10 - 24 would become a huge anger instead of 0.
uint32_t ClampedSub(uint32_t value, uint32_t amount) { return value > amount ? value - amount : 0; }

bool GangLike(int32_t pedType) { return pedType == 7 || (pedType >= 9 && pedType <= 16); }

bool CalmEnoughForFacts(const PersonRecord& p) {
    return !p.blocked && !p.robbed && !p.feud && p.anger <= kFactMaxAnger && p.grievance <= kFactMaxGrievance;
}

// The flag limits this gain to one step of familiarity per encounter, however many lines are
// exchanged. The journal rule runs last so that it sees the new count.
void CountTalkOnce(PersonRecord& person, StreetEncounter& encounter) {
    if (encounter.toldFlags & kToldFamiliarity) return;
    encounter.toldFlags |= kToldFamiliarity;
    person.lastInteraction = kHelloInteraction;
    person.familiarity = SaturatingAdd(person.familiarity, 1);
    ApplyJournalRule(person);
}

std::string LeavingLine(const PersonRecord& person, uint32_t h) {
    return person.romanceLevel < kPartnerRomance ? ExcuseLine(h) : kRomanceGoodbyeKey;
}

void BuildDefuseReply(PersonRecord& person, StreetEncounter& encounter, uint32_t h, bool hasTrackedTask,
                      StreetReply& reply) {
    reply.lineKind = kLineKindDefuse;
    // Calming works once per encounter and not after it has been spoiled by a provocation. This
    // exit leaves both person and encounter unchanged.
    if (encounter.defused || encounter.provokedAfterDefuse || person.grievance >= kDefuseMaxGrievance || person.feud) {
        reply.text = kDefuseDisbeliefLine;
        reply.reaction = REACTION_COLD;
        return;
    }
    if (person.anger == 0 && !hasTrackedTask) {
        reply.text = kNothingToDefuseLine;
        // The talk stays open, and one that had been closed opens again, although the reaction is
        // the same as after a successful calming.
        reply.endsTalk = 0;
        encounter.talkClosed = 0;
    } else {
        encounter.defused = 1;
        // A larger grievance weakens the effect; for grievances up to 100 the cut stays at 8 or
        // more, so it cannot wrap. With grievance 12 and anger 60 the cut is 24 - 2 = 22 and anger
        // falls to 38, above the floor of 12 * 3 / 5 = 7 and low enough to count as calmed.
        uint32_t cut = kDefuseCutBase - person.grievance / kDefuseCutGrievanceDivisor;
        person.anger = std::max(person.grievance * 3 / 5, ClampedSub(person.anger, cut));
        reply.calmed = person.anger <= kCalmedAnger ? 1 : 0;
        reply.text = kCalmLines[h & 3];
        reply.endsTalk = 1;
        encounter.talkClosed = 1;
    }
    reply.reaction = REACTION_LEAVING;
    person.lastReaction = REACTION_LEAVING;
}

void BuildProvokeReply(PersonRecord& person, StreetEncounter& encounter, bool unarmedCivilian, uint32_t tone,
                       uint32_t h, StreetReply& reply) {
    // Both values are taken before anything changes, because blocking further down sets blocked
    // and wipes knowledge, and the choice of line still needs the earlier state.
    bool knewName = (person.knowledge & kKnowsName) != 0;
    bool wasBlocked = person.blocked != 0;
    // The mark stays set for the encounter, so each later provocation in it gets the harsher steps
    // as well.
    if (encounter.defused) encounter.provokedAfterDefuse = 1;
    bool afterDefuse = encounter.provokedAfterDefuse != 0;

    person.romanceLevel = 0;
    person.provocations = std::min(person.provocations + 1, kMaxProvocations);
    // Grievance is raised first because the mood steps below are computed from the new value. From
    // 0 it becomes 14, which gives affinity -16 - 1 = -17 and anger 25 + 2 = +27; right after a
    // calming it becomes 36, with -19 and +47.
    person.grievance =
        std::min(person.grievance + (afterDefuse ? kProvokeAfterDefuseGrievance : kProvokeGrievance), kMaxGrievance);
    ApplyStreetMood(
        person, kProvokeAffinity - static_cast<int32_t>(person.grievance / 10),
        kProvokeAnger + (afterDefuse ? kProvokeAfterDefuseAnger : 0) + static_cast<int32_t>(person.grievance / 5));
    person.lastInteraction = kProvokeInteraction;
    encounter.mustGo = 1;
    encounter.mustGoCount = 1;

    uint32_t variant = PersonVariant4(person);
    // Armed persons and non-civilians never fight here. A brave person starting from anger 0
    // reaches 27 with the first provocation and so fights at once, while others need 65, or 50
    // after a calming.
    bool fight =
        unarmedCivilian && (person.anger >= kFightAnger || (afterDefuse && person.anger >= kFightAfterDefuseAnger) ||
                            (variant == kBraveVariant && person.anger >= kFightBraveAnger));
    // The counter has already been raised, so 1 means this very provocation. Someone who has given
    // their name lets the first one pass without a fight.
    bool firstFromKnown = knewName && !wasBlocked && person.provocations == 1;
    if (firstFromKnown) fight = false;
    reply.reaction = fight ? REACTION_FIGHT : REACTION_COLD;

    bool blockNow = false;
    if (!wasBlocked) {
        int32_t threshold = static_cast<int32_t>(kPoliceBlockThreshold);
        if (tone != TONE_POLICE) {
            // The hash bit depends on the id alone, so a person's limit does not change from talk
            // to talk. A timid person with base 4 and the bit set gets 4 + 1 + 1 = 6, cut to 5; a
            // brave one with base 2 and the bit clear gets 1, raised to 2.
            threshold = std::clamp(kBlockBase[tone] + static_cast<int32_t>(HashMix32(person.id * 7 + 3) & 1) +
                                       (variant == 0 ? 1 : 0) - (variant == kBraveVariant ? 1 : 0),
                                   kMinBlockThreshold, kMaxBlockThreshold);
        }
        blockNow = person.provocations >= static_cast<uint32_t>(threshold);
    }
    // An arrest takes the place of a fight. It happens only at the moment of blocking, since
    // blockNow stays false for someone who was blocked before.
    if (tone == TONE_POLICE && blockNow) {
        reply.arrest = 1;
        fight = false;
        reply.reaction = REACTION_COLD;
    }
    if (blockNow) {
        person.blocked = 1;
        if (knewName) {
            person.knowledge = 0;  // everything learned is forgotten
            person.journal = 0;
            reply.contactRemoved = 1;
        }
    }

    // The order matters because several conditions can hold at once: an arrest is also a block, so
    // it is tested first, and a person who blocks and fights says the blocking line while the
    // reaction stays a fight.
    if (reply.arrest) {
        reply.text = kArrestLine;
    } else if (wasBlocked) {
        reply.text = fight ? kFightLines[h % 3] : RefusalLine(tone, h);
    } else if (blockNow) {
        reply.text = BlockingLine(tone, h);
    } else if (fight) {
        reply.text = kFightLines[h % 3];
    } else if (firstFromKnown) {
        reply.text = FirstProvocationLine(tone, h);
    } else if (tone == TONE_POLICE) {
        reply.text = kPoliceWarningLines[h & 1];
    } else if (tone == TONE_GANG) {
        reply.text = kGangWarningLines[h & 1];
    } else {
        reply.text = person.anger < kLastWordsAnger ? kAnnoyedLines[h % 6] : kLastWarningLine;
    }
    // Uses the raised anger, so one provocation can end the talk by itself. A fight closes the
    // encounter even without endsTalk: a brave person at anger 27 has endsTalk 0 but talkClosed 1.
    reply.endsTalk = blockNow || wasBlocked || reply.arrest || person.anger >= kLastWordsAnger ? 1 : 0;
    encounter.talkClosed = reply.endsTalk || fight ? 1 : 0;
}

void BuildFirstGreeting(PersonRecord& person, int32_t pedType, uint32_t tone, int32_t standing, uint32_t h,
                        StreetReply& reply, StreetEncounter& encounter) {
    // Below -15 the person is cold, from -15 to 4 it makes an excuse, and from 5 on it greets
    // back. With standing, space, anger and affinity at 0, variant 0 scores 35 to 65 and always
    // greets, while variant 3 scores -8 to 22 and needs a hash part of at least 13.
    int32_t mood = standing / 4 + static_cast<int32_t>(h % kMoodHashRange) - static_cast<int32_t>(person.space / 3) +
                   kMoodBase[PersonVariant4(person)] - static_cast<int32_t>(person.anger / 2) + person.affinity / 3 +
                   kMoodOffset;
    if (mood < kWarmMood) {
        reply.text = mood < kColdMood ? std::string(kColdGreetingLine) : LeavingLine(person, h);
        reply.reaction = mood < kColdMood ? REACTION_COLD : REACTION_LEAVING;
        // A rejected greeting closes the talk but counts as neither an encounter nor a meeting,
        // and leaves affinity and anger as they were.
        reply.endsTalk = 1;
        encounter.talkClosed = 1;
        encounter.mustGo = 1;
        return;
    }
    ApplyStreetMood(person, kFirstHelloAffinity, kFirstHelloAnger);
    // The fact thresholds in BuildLaterGreeting compare with this count, which already includes
    // the current encounter.
    person.encounters = SaturatingAdd(person.encounters, 1);
    person.meetings = SaturatingAdd(person.meetings, 1);
    person.lastInteraction = kHelloInteraction;
    ApplyJournalRule(person);
    reply.reaction = REACTION_FRIENDLY;
    reply.lineKind = kLineKindFirstHello;

    uint32_t index = PickFreshVariant(helloChoosers[tone], StrangerHelloCount(tone), h);
    // A known name is tested before the ped type, so an acquaintance from Grove gets a personal
    // hello instead of the line for strangers.
    if (person.knowledge & kKnowsName) {
        if (person.romanceLevel >= kPartnerRomance) {
            reply.text = kPartnerHelloLines[h % 3];
        } else if (IsCloseFriend(person)) {
            reply.text = kFriendHelloLines[h & 3];
        } else {
            reply.text = kKnownHelloLines[h & 3];
        }
    } else if (pedType == kGroveType) {
        reply.text = kGroveStrangerLines[PickFreshVariant(groveChooser, kGroveStrangerLines.size(), h)];
    } else {
        reply.text = StrangerHelloLine(tone, index);
    }
}

struct Relative {
    // The slot also serves as the index into the FamilyView, where entry 0 is the person itself.
    RelativeSlot slot;
    uint32_t bit;
};
// The order in which relatives are told.
constexpr Relative kRelativeOrder[] = {{REL_CHILD, kKnowsChild},
                                       {REL_SPOUSE, kKnowsSpouse},
                                       {REL_SIBLING, kKnowsSibling},
                                       {REL_MOTHER, kKnowsMother},
                                       {REL_FATHER, kKnowsFather}};

// The next relative the person has not told of, skipping a spouse or child
// it does not have; null when every one is told.
const Relative* NextUntoldRelative(const PersonRecord& person, const FamilyView& family) {
    for (const Relative& relative : kRelativeOrder) {
        if (person.knowledge & relative.bit) continue;
        // Only spouse and child can be absent; siblings and parents are told without such a test.
        if (relative.slot == REL_SPOUSE && family[0].spouse == 0) continue;
        if (relative.slot == REL_CHILD && family[0].children.empty()) continue;
        return &relative;
    }
    return nullptr;
}

void BuildSmallTalk(PersonRecord& person, StreetEncounter& encounter, uint32_t tone, uint32_t h, StreetReply& reply) {
    uint32_t index = PickFreshVariant(encounter.lineVariants, kSmallTalkLines.size(), h);
    // Only a close friend asks for a favour; for anyone else a fixed substitute line takes its
    // place.
    if (index == kFavourSmallTalk && !IsCloseFriend(person)) index = kFavourStandIn;
    reply.text = kSmallTalkLines[index].text;
    const char* flavour = nullptr;
    if (tone == TONE_POLICE) flavour = kPoliceTalkLines[h % 5];
    if (tone == TONE_GANG) flavour = kGangTalkLines[h % 5];
    if (tone == TONE_STREET) flavour = kStreetTalkLines[h & 3];
    // A line typical of the tone replaces the picked one only for even indexes, so general small
    // talk still comes up with police, gang and street people. The line kind is cleared because it
    // belongs to the table line that was replaced.
    if (flavour != nullptr && index % 2 == 0) {
        reply.text = flavour;
        reply.lineKind = 0;
    } else {
        reply.lineKind = kSmallTalkLines[index].lineKind;
    }
    CountTalkOnce(person, encounter);
}

void BuildLaterGreeting(PersonRecord& person, StreetEncounter& encounter, int32_t pedType, uint32_t tone, uint32_t h,
                        StreetReply& reply) {
    // Applied before the checks below, so the affinity they compare already includes this
    // greeting's +5 and the anger its -5.
    ApplyStreetMood(person, kLaterHelloAffinity, kLaterHelloAnger);
    reply.reaction = REACTION_FRIENDLY;
    const bool gangLike = GangLike(pedType);
    const uint32_t variant = PersonVariant4(person);
    const bool calm = CalmEnoughForFacts(person);
    // At most one fact is told per encounter; each branch that tells one sets factTold.
    const bool factFree = !encounter.factTold;

    if ((person.knowledge & kKnowsName) == 0) {
        // A non-gang person of variant 0 gives its name in the first encounter at affinity 10; a
        // gang member of variant 3 needs 1 + 1 + 1 = 3 encounters and 24 + 4 * 3 = 36.
        uint32_t encountersNeeded = 1 + (gangLike ? 1 : 0) + (variant != 0 ? 1 : 0);
        int32_t affinityNeeded =
            (gangLike ? kGangNameAffinity : kNameAffinity) + kNameAffinityPerVariant * static_cast<int32_t>(variant);
        if (calm && factFree && person.encounters >= encountersNeeded && person.affinity >= affinityNeeded) {
            person.knowledge |= kKnowsName;
            encounter.factTold = 1;
            reply.text = TextWithArgument(kIntroNameKeys[h % 3], BuildFamilyView(person)[0].name);
            person.lastInteraction = kHelloInteraction;
            person.familiarity = SaturatingAdd(person.familiarity, 1);
            ApplyJournalRule(person);
        } else {
            reply.text = kIntroBoundaryKeys[PickFreshVariant(encounter.lineVariants, kIntroBoundaryKeys.size(), h)];
            reply.lineKind = 0;
            CountTalkOnce(person, encounter);
        }
        // Without a name the talk goes no further, so job, relatives and age are reached only by
        // someone who is already known.
        return;
    }
    const FamilyView family = BuildFamilyView(person);
    // Two to four encounters: one more for a gang member and one more for persons whose salted id
    // hash has the tested bit set, which is fixed for each person.
    uint32_t jobEncounters = 2 + (gangLike ? 1 : 0) + ((HashMix32(person.id ^ kJobHashSalt) >> 1) & 1);
    if ((person.knowledge & kKnowsJob) == 0 && calm && factFree && person.encounters >= jobEncounters &&
        person.affinity >= kJobAffinity + (gangLike ? kGangJobAffinity : 0)) {
        person.knowledge |= kKnowsJob;
        encounter.factTold = 1;
        reply.text = JobLine(family[0].job);
        RecordEncounter(person, kFactWeight, kJobInteraction);
        return;
    }
    // With every relative told the step only says so once the age is known
    // too, so that it does not stand in the age's way.
    const Relative* relative = NextUntoldRelative(person, family);
    if ((encounter.toldFlags & kToldFamilyStep) == 0 && calm && factFree && person.encounters >= kFamilyEncounters &&
        person.affinity >= kFamilyAffinity && (relative != nullptr || (person.knowledge & kKnowsHomeTown))) {
        // Marked before the two outcomes split, so the remark that everyone has been told also
        // comes once per encounter and uses up its fact.
        encounter.toldFlags |= kToldFamilyStep;
        encounter.factTold = 1;
        if (relative == nullptr) {
            reply.text = kWholeFamilyToldLine;
            return;
        }
        person.knowledge |= relative->bit;
        reply.text = RelativeLine(relative->slot, family[relative->slot].name);
        RecordEncounter(person, kFactWeight, kFamilyInteraction);
        return;
    }
    if ((person.knowledge & kKnowsHomeTown) == 0 && factFree && person.encounters >= kAgeEncounters &&
        person.affinity >= kAgeAffinity) {
        encounter.factTold = 1;
        // Both bits are set together; the family step above tests the home town bit to see that
        // the age has been told.
        person.knowledge |= kKnowsAge | kKnowsHomeTown;
        reply.text = AgeLine(family[0].age);
        RecordEncounter(person, kFactWeight, kAgeInteraction);
        return;
    }
    BuildSmallTalk(person, encounter, tone, h, reply);
}
}  // namespace

// Anger cannot fall below three fifths of the grievance: with grievance 50 it stays at 30 or more
// however friendly the talk. Callers that change the grievance must do so before this call, or the
// floor uses the old value.
void ApplyStreetMood(PersonRecord& person, int32_t affinityDelta, int32_t angerDelta) {
    person.affinity = std::clamp(person.affinity + affinityDelta, -100, 100);
    int32_t anger = std::clamp(static_cast<int32_t>(person.anger) + angerDelta, 0, 100);
    person.anger = std::max(static_cast<uint32_t>(anger), person.grievance * 3 / 5);
}

StreetReply BuildStreetReply(PersonRecord& person, StreetEncounter& encounter, StreetAction action,
                             bool unarmedCivilian, int32_t pedType, int32_t standing, bool hasTrackedTask) {
    StreetReply reply;
    // A greeting into a finished talk returns the default reply and changes nothing.
    if (action == GREET && (encounter.talkClosed || !CanContinueTalk(encounter))) return reply;
    const uint32_t tone = ToneOfPedType(pedType);
    // A blocked person can still be provoked, but greeting and calming get a refusal. No counter
    // moves here, so repeated attempts get the same line.
    if (person.blocked && action != PROVOKE) {
        reply.text = RefusalLine(tone, HashMix32(person.id * 131 + person.streetTalks));
        reply.reaction = REACTION_COLD;
        return reply;
    }

    // Taken before the builders run, so that the end of the function can tell whether this reply
    // made the person a contact or a friend.
    const bool wasContact = person.journal != 0;
    const bool wasFriend = IsCloseFriend(person);
    // Computed before the counters below are raised. The same counters give the same line, and
    // each greeting or provocation that passes this point changes the next hash.
    const uint32_t h =
        HashMix32(encounter.talkCount * 7 + person.encounters * 23 + person.id * 131 + person.streetTalks);

    // Calming raises no counter and so uses up nothing of the reply budget.
    if (action == DEFUSE) {
        BuildDefuseReply(person, encounter, h, hasTrackedTask, reply);
        return reply;
    }

    encounter.talkCount += 1;
    person.streetTalks = SaturatingAdd(person.streetTalks, 1);
    if (action == PROVOKE) {
        BuildProvokeReply(person, encounter, unarmedCivilian, tone, h, reply);
    } else {
        // Zero means not drawn yet, so the budget is fixed at the first greeting of an encounter:
        // 2 to 5 replies, or 4 to 7 for a close friend.
        if (encounter.budget == 0) {
            encounter.budget = kBaseBudget * (1 + (wasFriend ? 1 : 0)) +
                               (HashMix32(person.encounters * kBudgetEncounterSalt + person.id) & 3);
        }
        // Provocations have raised talkCount as well, so they shorten the talk, and a greeting
        // that follows one skips the first hello.
        if (encounter.talkCount > encounter.budget || person.grievance >= kExcuseGrievance) {
            // The budget counts the replies a talk allows: the one past it is the
            // excuse.
            reply.text = LeavingLine(person, h);
            reply.reaction = REACTION_LEAVING;
            reply.endsTalk = 1;
            encounter.talkClosed = 1;
            encounter.mustGo = 1;
        } else if (encounter.talkCount == 1) {
            BuildFirstGreeting(person, pedType, tone, standing, h, reply, encounter);
        } else {
            BuildLaterGreeting(person, encounter, pedType, tone, h, reply);
        }
    }

    person.lastReaction = reply.reaction;
    if (action == GREET && reply.endsTalk) reply.lineKind = kLineKindClosing;
    if (!wasContact) {
        // The contact offer below replaces the chosen line. Holding the contact back here keeps a
        // name or other fact just told from being overwritten.
        if (encounter.factTold) person.journal = 0;  // a contact only in a talk that told nothing new
        if (person.journal) {
            reply.becameContact = 1;
            reply.text = kContactOfferKeys[h % 3];
        }
    }
    // Compared with the state at the start, so the flag is raised only by the reply that crosses
    // the line.
    reply.becameFriend = IsCloseFriend(person) && !wasFriend ? 1 : 0;
    return reply;
}

void ResetStreetRepliesForNewProcess() {
    // Only the shared choosers are reset here; the choosers inside each StreetEncounter belong to
    // that encounter.
    helloChoosers = {};
    groveChooser = FreshVariantState{};
}
