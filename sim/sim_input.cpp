/*
 * Keeps a table of 256 key states that SetKeyDown fills and OsKeyDown answers from, counting each
 * in-range question in a second table; codes outside 0 to 255 are ignored, read as up and are not
 * counted, and ReleaseAllKeys clears both tables.
 */
#include "sim/sim_input.h"

#include <array>
#include <cstddef>

#include "runtime/host/input.h"

namespace sim {

static std::array<bool, 256> keysDown{};
static std::array<uint32_t, 256> keyReads{};

void SetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) keysDown[static_cast<size_t>(virtualKey)] = down;
}

void ReleaseAllKeys() {
    keysDown.fill(false);
    ClearKeyReads();
}

uint32_t KeyReads(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 ? keyReads[static_cast<size_t>(virtualKey)] : 0;
}

uint32_t AllKeyReads() {
    uint32_t total = 0;
    for (uint32_t reads : keyReads) total += reads;
    return total;
}

void ClearKeyReads() { keyReads.fill(0); }

}  // namespace sim

namespace host {

bool OsKeyDown(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256) return false;
    ++sim::keyReads[static_cast<size_t>(virtualKey)];
    return sim::keysDown[static_cast<size_t>(virtualKey)];
}

}  // namespace host
