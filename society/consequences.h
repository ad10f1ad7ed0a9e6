// Personal stories and delayed consequences carried out: the mail, gifts and
// revenge of a due consequence, peace offers and questions about a person.
// The queue itself is the World's (world/consequence_queue.h).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "world/consequence_queue.h"
#include "world/world.h"

// Story event kinds a person lives through.
enum StoryEventKind : uint32_t {
    STORY_ROBBED = 1,
    STORY_HURT = 2,
    STORY_HELPED = 3,
    STORY_PEACE = 4,
    STORY_INSULT = 12,
};

// Grudge stances.
enum GrudgeStanceKind : uint32_t { STANCE_NONE = 0, STANCE_AVOID = 1, STANCE_CONFRONT = 2, STANCE_DEMAND = 3 };

// The person's story step was scheduled, and the help story closed.
constexpr uint32_t kFlagStoryScheduled = 1u << 0;
constexpr uint32_t kFlagStoryClosed = 1u << 3;

// Carries out the first due consequence, every 5 s; revengeAllowed: side
// events may start and the player roams freely.
void ProcessDueConsequences(const host::HostPool& pool, host::HostAddress player, bool revengeAllowed);
// The memory line a known person greets CJ with once: "MEM_ROBBERY",
// "MEM_BATTERY", "MEM_ARGUMENT", "MEM_OUTING", or "" when there is none.
std::string MemoryKindKey(const PersonRecord& person);
// The mail (and gift cash) of a due consequence; false when refused.
bool ApplyConsequence(World& world, const Consequence& consequence, uint32_t& cash);
// A story event of the person (1 robbed, 2 hurt, 3 helped, 12 insulted);
// armed: CJ held a weapon.
bool ApplyPersonalStoryEvent(World& world, uint32_t identityId, uint32_t kind, bool armed);
uint32_t GrudgeStance(const PersonRecord& person);
const char* GrudgeStanceKey(const PersonRecord& person);
// CJ offers peace to a person with a grudge; the text key of its answer.
std::string OfferPeace(World& world, uint32_t identityId, int32_t& money, bool pay, bool confirmed);
// "ST_LIFE_SICK", "ST_LIFE_JOB", "ST_LIFE_WORK", "ST_LIFE_FAMILY" while a
// life period runs, else "ST_LIFE_NORMAL" (defined with the life periods).
std::string LifeStatusKey(const World& world, const PersonRecord& person);
// The phone's peace page: CJ makes peace in person with the selected contact.
void MakePeaceInPerson(host::HostAddress player, bool pay, uint32_t confirmed);
// The phone's ask page: the selected contact is asked where the chosen person is.
void AskContactAboutPerson(host::HostAddress player);
// After a world switch: the due consequences run at the next chance.
void ResetConsequencesAfterLoad();
