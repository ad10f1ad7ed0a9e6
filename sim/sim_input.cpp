#include "sim/sim_input.h"

#include <array>
#include <cstddef>

#include "runtime/host/input.h"

namespace sim {

static std::array<bool, 256> keysDown{};

void SetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) keysDown[static_cast<size_t>(virtualKey)] = down;
}

void ReleaseAllKeys() { keysDown.fill(false); }

}  // namespace sim

namespace host {

bool OsKeyDown(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 && sim::keysDown[static_cast<size_t>(virtualKey)];
}

}  // namespace host
