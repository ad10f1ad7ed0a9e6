// Honor and good deeds.
#pragma once

#include <cstdint>

// Moves CJ's honor by a step of the honor table.
void AdjustHonor(int32_t step);
