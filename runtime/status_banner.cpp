/*
 * Holds the single banner as three globals that are overwritten together, so a new text restarts
 * the timing instead of queueing behind the old one.
 */
#include "runtime/status_banner.h"

#include <algorithm>

#include "runtime/host/os.h"

std::string statusMessage;
uint32_t statusStart = 0;
uint32_t statusEnd = 0;

namespace {
constexpr std::string_view kMessagePrefix = "Mirevale: ";
constexpr uint32_t kBannerMsPerByte = 40;
constexpr uint32_t kBannerExtraBytes = 65;
constexpr uint32_t kBannerMinMs = 3000;
constexpr uint32_t kBannerMaxMs = 7500;
}  // namespace

void ShowStatusMessage(std::string_view text) {
    if (text.substr(0, kMessagePrefix.size()) == kMessagePrefix) text.remove_prefix(kMessagePrefix.size());
    statusMessage.assign(text);
    statusStart = host::OsTickCount();
    // 10 bytes or fewer get the 3000 ms floor, 50 bytes get (50 + 65) * 40 = 4600 ms, and 123 or
    // more hit the cap.
    uint32_t duration = std::clamp<uint32_t>(
        static_cast<uint32_t>(statusMessage.size() + kBannerExtraBytes) * kBannerMsPerByte, kBannerMinMs, kBannerMaxMs);
    statusEnd = statusStart + duration;
}

void ResetStatusBannerForNewProcess() {
    statusMessage.clear();
    statusStart = 0;
    statusEnd = 0;
}
