// Street actions: greet, provoke, defuse, rob.
#pragma once

#include <cstdint>

// Marks a person as an offender against the player until `untilTick`.
void MarkActiveOffender(uint32_t identityId, uint32_t untilTick);
