// The shared deterministic hash behind every choice that looks random.
#pragma once

#include <cstdint>

// lowbias32: an integer mix with good avalanche; 0 maps to 0.
constexpr uint32_t HashMix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
