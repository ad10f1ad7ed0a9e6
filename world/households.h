// Households and identities.
#pragma once

#include <string>

// Fills the female-by-model table from peds.ide; null leaves it unknown.
void LoadPedGenderTable(const std::string* pedsIde);
