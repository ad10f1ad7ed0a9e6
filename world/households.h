// Households and identities.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host/game.h"
#include "world/world.h"

constexpr int32_t kMaxPedModel = 311;

// The sex of each ped model as peds.ide gives it: 1 female, 0 male, -1 unset.
extern std::array<int8_t, kMaxPedModel + 1> femaleByModel;

// Fills femaleByModel from peds.ide's text; null leaves every model unset.
void LoadPedGenderTable(const std::string* pedsIde);
// peds.ide's answer for a model, else the game's own.
uint8_t FemaleForModel(int32_t model);
void ResetHouseholdsForNewProcess();

// One member of a person's generated family. Member ids are family-local
// (familyId * 8 + slot); the relation fields hold such ids, 0 = none.
struct FamilyMember {
    uint32_t id = 0;
    std::string name;
    int32_t age = 0;
    std::string job;
    uint32_t mother = 0;
    uint32_t father = 0;
    uint32_t spouse = 0;
    std::vector<uint32_t> siblings;
    std::vector<uint32_t> children;
    bool operator==(const FamilyMember&) const = default;
};
// Slot 0 the person, 1 mother, 2 father, 3 spouse, 4 sibling, 5 child.
using FamilyView = std::array<FamilyMember, 6>;

// Relatives created for a known person: roles and who they are to the root.
enum FamilyRole : uint32_t { ROLE_MOTHER = 1, ROLE_FATHER = 2, ROLE_SPOUSE = 3, ROLE_SIBLING = 4, ROLE_CHILD = 5 };
// Household kinds: 1 single, 2 married with children, 3 CJ's partner.
constexpr uint32_t kSingleHousehold = 1;
constexpr uint32_t kPartnerHousehold = 3;

// The family generated from the person's own id, sex and household kind.
// Throws "Invalid family ID" for id 0 or above 32768.
FamilyView GenerateFamily(const PersonRecord& person);
// The person's family as the rest of the system sees it; a generated relative
// is its root family's member. Throws "Invalid family origin" when the
// record's family root or role is impossible.
FamilyView BuildFamilyView(const PersonRecord& person);
// The person's generated name when CJ has learned it, else "Yabanci".
std::string PersonDisplayName(const PersonRecord& person);
// The same written over `out`, reusing its storage (a list drawn every frame).
void AssignPersonDisplayName(std::string& out, const PersonRecord& person);
// BuildFamilyView(person)[0].name (known to CJ or not) written over `out`.
void AssignGeneratedName(std::string& out, const PersonRecord& person);
// The name of the child CJ has with the person.
std::string FallbackName(const PersonRecord& person);
// Creates the relatives a named, present, outdoor person still lacks near it,
// links the relatives among themselves, and gives the person a friend or a
// rival nearby.
void GenerateHousehold(World& world, uint32_t identityId);
// GenerateHousehold on the World, then files the new records in the spatial
// index and marks the World dirty.
void EnsureHousehold(uint32_t identityId);
// After a load: the missing households of every named independent record,
// in id order, visiting the records added on the way.
void RebuildHouseholds(World& world);

// Home, work and evening spot of a journal person, set once.
void AssignRoutinePlaces(PersonRecord& person, host::HostAddress playerPed);
// Where the person should be at this minute of the game's day.
Vec3f PersonRoutinePosition(const PersonRecord& person, uint32_t minuteOfDay, uint64_t clock);
