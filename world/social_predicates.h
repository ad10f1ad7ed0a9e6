// Questions about a person's place in the social world, contact fatigue, day
// marks and birthdays.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ped_refs.h"
#include "world/world.h"

// Life states of a personal story.
enum LifeState : uint32_t {
    LIFE_NONE = 0,
    LIFE_SICK = 1,
    LIFE_JOB_HUNT = 2,
    LIFE_FAMILY = 4,
};

// Day marks: kinds of Consequence that only say something was done today.
constexpr uint32_t kDayMarkKindA = 8;
constexpr uint32_t kDayMarkKindB = 9;

// The person has an appointment that is scheduled or due.
bool HasActiveAppointment(const World& world, uint32_t identityId);
// In the journal and known by name.
bool IsNamedContact(const PersonRecord& person);
// In the journal, alive, not blocked, robbed or at feud, anger <= 29 and
// affinity >= minAffinity.
bool IsContactAvailable(const PersonRecord& person, int32_t minAffinity);
// Alive, present, not blocked or robbed, anger <= 29, grievance <= 39.
bool IsApproachable(const PersonRecord& person);
// The identity of the ped when it is a known person friendly enough to side
// with CJ, else 0.
uint32_t FriendlyKnownPersonForPed(const PedRef& ped);
// Sick or with family until lifeUntil.
bool IsLifeStateBlocking(const World& world, const PersonRecord& person);
bool HasChildren(const PersonRecord& person);
bool HasSpouse(const PersonRecord& person);
// The living, unblocked journal person of the highest positive affinity; the
// lowest id wins ties; 0 none.
uint32_t BestFriendId(const World& world);

// How often CJ may bother a person: a text key of the refusal, "" when the
// person is free. Changes the record (the contact is counted).
std::string CheckContactBoundary(PersonRecord& person, uint64_t clock, uint32_t identityId);
// "FAVOR_NO" for an unknown id, else CheckContactBoundary on the World's record.
std::string CheckBoundaryById(World& world, uint32_t identityId);

// A mark that lasts until the start of the next game day; false when the
// consequence list is full. A mark is never dated past the clock's cap: the
// day the clock stops in has no end, and a mark of that day stays pending.
bool AddDayMark(World& world, uint32_t identityId, uint32_t kind);
bool HasDayMark(const World& world, uint32_t identityId, uint32_t kind);
// The consequence, a day mark, still stands at this clock (game minutes).
bool IsDayMarkPending(const Consequence& mark, uint64_t clock);
bool IsRescueAllowedToday(const World& world, uint32_t identityId);
// Every person has one birthday in the 60-day year.
bool IsBirthdayToday(const World& world, const PersonRecord& person);
// The same from the id alone, without reading the record.
bool IsBirthdayTodayOf(const World& world, uint32_t identityId);
// The day of the year (0..59, as GameDayOfCycle counts) of person
// `identityId`'s birthday.
uint32_t BirthdayDayOf(uint32_t identityId);
uint32_t DaysUntilBirthday(const World& world, const PersonRecord& person);
// The named living person CJ stands worst with (a feud counts -200, else
// affinity - grievance; -30 and below only); 0 none.
uint32_t FindWorstEnemy(const World& world);
