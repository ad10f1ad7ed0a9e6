// Encounters with CJ: the weight they leave on a person, the rule by which a
// person joins CJ's journal, and the close-friend test.
#pragma once

#include <cstdint>

#include "world/world.h"

// What CJ knows of a person (`knowledge` bits).
constexpr uint32_t kKnowsName = 1u << 0;
constexpr uint32_t kKnowsJob = 1u << 1;
constexpr uint32_t kKnowsAge = 1u << 2;
constexpr uint32_t kKnowsMother = 1u << 3;
constexpr uint32_t kKnowsFather = 1u << 4;
constexpr uint32_t kKnowsSpouse = 1u << 5;
constexpr uint32_t kKnowsSibling = 1u << 6;
constexpr uint32_t kKnowsChild = 1u << 7;
constexpr uint32_t kKnowsHomeTown = 1u << 8;
// `flags` bits: the person argued with CJ or felt let down, and the memory
// lines it has said once (about help, a robbery, a let-down, an outing).
constexpr uint32_t kFlagArgued = 1u << 1;
constexpr uint32_t kMemoryHelpedSaid = 0x10;
constexpr uint32_t kMemoryRobbedSaid = 0x20;
constexpr uint32_t kMemoryLetDownSaid = 0x40;
constexpr uint32_t kMemoryOutingSaid = 0x80;
// `newsKind` of good news.
constexpr uint32_t kGoodNews = 2;

// Kinds of consequence a help deed schedules: a thanks mail, a gift or
// thanks, the start of the person's own story.
constexpr uint32_t kConsequenceThanks = 1;
constexpr uint32_t kConsequenceGift = 2;
constexpr uint32_t kConsequenceStory = 6;

// Below these a person is calm enough to be written into the journal.
constexpr uint32_t kJournalMaxAnger = 19;
constexpr uint32_t kJournalMaxGrievance = 19;
// Without a good deed the journal wants this many encounters (one fewer for a
// person of temperament 0), this familiarity and this affinity.
constexpr uint32_t kJournalEncounters = 3;
constexpr uint32_t kJournalFamiliarity = 5;
constexpr int32_t kJournalAffinity = 32;

// affinity >= 55, encounters >= 3, familiarity >= 8, anger <= 44, grievance
// <= 39.
bool IsCloseFriend(const PersonRecord& person);
// Sets `journal` when the person is not blocked, robbed or at feud, calm, known
// by name, and helped or met often and liked enough. Never clears it.
void ApplyJournalRule(PersonRecord& person);
// familiarity += weight (saturating), lastInteraction := kind, then the
// journal rule.
void RecordEncounter(PersonRecord& person, uint32_t weight, uint32_t kind);
// CJ completed a help for the person: the week's count, a thanks or gift
// scheduled (its kind, 0 when none was) and once the person's own story.
uint32_t RecordHelpDeed(World& world, uint32_t identityId);
