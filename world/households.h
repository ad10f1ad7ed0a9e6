// Households and identities.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t kMaxPedModel = 311;

// The sex of each ped model as peds.ide gives it: 1 female, 0 male, -1 unset.
extern std::array<int8_t, kMaxPedModel + 1> femaleByModel;

// Fills femaleByModel from peds.ide's text; null leaves every model unset.
void LoadPedGenderTable(const std::string* pedsIde);
// peds.ide's answer for a model, else the game's own.
uint8_t FemaleForModel(int32_t model);
void ResetHouseholdsForNewProcess();
