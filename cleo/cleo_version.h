// Which CLEO library versions the CLEO build of the plug-in runs under.
//
// CLEO reports its version as one 32-bit number with the major version in the
// top byte (0x05000000 = 5.0.0). The plug-in relies on CLEO 5's callback
// registration, which later major versions are not known to keep.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCleoMinimumVersion = 0x05000000;  // 5.0.0, first accepted
inline constexpr uint32_t kCleoVersionLimit = 0x06000000;    // 6.0.0, first refused

// `readVersion` is CLEO's version query. It is asked once for the lower bound
// and, only when that passes, once more for the upper bound, exactly as the
// library's entry does.
template <typename ReadVersion>
bool CleoVersionAccepted(ReadVersion&& readVersion) {
    if (readVersion() < kCleoMinimumVersion) return false;
    return readVersion() < kCleoVersionLimit;
}
