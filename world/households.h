// Households and identities.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PersonRecord;
struct World;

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
};
// Slot 0 the person, 1 mother, 2 father, 3 spouse, 4 sibling, 5 child.
using FamilyView = std::array<FamilyMember, 6>;

// The person's family as the rest of the system sees it.
FamilyView BuildFamilyView(const PersonRecord& person);
// Creates the relatives and links a known person still lacks.
void EnsureHousehold(uint32_t identityId);
// Creates the relatives and links still missing of an independent person.
void GenerateHousehold(World& world, uint32_t identityId);
// Where the person should be now by the routine; minuteOfDay is the game's
// own time of day, clock the World's.
std::array<float, 3> PersonRoutinePosition(const PersonRecord& person, uint32_t minuteOfDay, uint64_t clock);
