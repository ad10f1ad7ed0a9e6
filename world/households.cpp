#include "world/households.h"

void LoadPedGenderTable(const std::string*) {
    // Will parse the peds section of peds.ide for each model's sex.
}
