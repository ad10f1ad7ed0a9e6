// The archive's number tokens as text (the 32-bit integers are in the header,
// to be inlined into the writer's lines). Floats give printf's "%.9g" exactly
// through integer arithmetic for the magnitudes a World holds.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "world/archive_codec.h"

namespace archive_codec {

namespace {
constexpr uint32_t kTenToEight = 100000000;
constexpr uint32_t kTenToNine = 1000000000;
constexpr uint64_t kPowersOfTen64[] = {1ull,           10ull,           100ull,          1000ull,      10000ull,
                                       100000ull,      1000000ull,      10000000ull,     100000000ull, 1000000000ull,
                                       10000000000ull, 100000000000ull, 1000000000000ull};

// Magnitudes whose "%.9g" is plain (not exponent) notation whatever the
// rounding: the format switches at decimal exponents -4 and 9.
constexpr float kPlainLow = 2e-4f;
constexpr float kIntegerHigh = 1e9f;
// 1233 / 4096 is log10(2) to four places: floor(e2 * 1233 / 4096) is
// floor(log10(2^e2)) or one below it for the exponents of a float.
constexpr int kLog10Of2Times4096 = 1233;

constexpr uint64_t kAsciiZeros = 0x3030303030303030ull;

// The eight decimal digits of n < 10^8 as the bytes of one word, the first
// digit in the lowest byte (the first in memory on this little-endian
// target), each byte 0..9. Splits into two halves of four digits, each into
// two pairs, each pair into two digits, all lanes at once in one word; every
// step is a multiplication by a reciprocal that is exact in this range.
uint64_t EightDigitValues(uint32_t n) {
    const uint64_t halves = (n / 10000) | (uint64_t{n % 10000} << 32);
    const uint64_t hundreds = ((halves * 10486) >> 20) & ((0x7Full << 32) | 0x7F);
    const uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
    uint64_t tens = ((pairs * 103) >> 10) & ((0xFull << 48) | (0xFull << 32) | (0xFull << 16) | 0xF);
    return tens + ((pairs - 10 * tens) << 8);
}

}  // namespace

char* WriteU64Wide(char* out, uint64_t value) { return std::to_chars(out, out + 20, value).ptr; }

char* WriteFloat9(char* out, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t biased = (bits >> 23) & 0xFF;
    const float magnitude = std::fabs(value);
    if (magnitude == 0.0f) {
        if (bits >> 31) *out++ = '-';
        *out++ = '0';
        return out;
    }
    // Whole numbers below 1e9 print as their digits.
    if (magnitude < kIntegerHigh && magnitude == std::floor(magnitude)) {
        if (bits >> 31) *out++ = '-';
        return WriteU32(out, static_cast<uint32_t>(magnitude));
    }
    if (biased == 0 || biased == 0xFF || magnitude < kPlainLow || magnitude >= kIntegerHigh) {
        return std::to_chars(out, out + kFloatTextMax, value, std::chars_format::general, 9).ptr;
    }
    // Not whole and below 2^23, so value = m * 2^-shift with shift >= 1
    // (37 at most in this range).
    const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int shift = 150 - static_cast<int>(biased);
    // k = floor(log10(value)), -4..6 here. The estimate from the binary
    // exponent is k or k - 1: with it, m * 10^(8 - estimate) / 2^shift has
    // nine digits when the estimate is right and ten when it is one low.
    const int estimate = ((static_cast<int>(biased) - 127) * kLog10Of2Times4096) >> 12;
    const uint64_t high = m * kPowersOfTen64[8 - estimate];
    const bool low = (high >> shift) >= kTenToNine;
    const int k = estimate + (low ? 1 : 0);
    // m * 10^(8 - k), at most 2^24 * 10^12 < 2^64, exact.
    const uint64_t scaled = low ? m * kPowersOfTen64[7 - estimate] : high;
    uint64_t digits = scaled >> shift;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    // Round to nearest, ties to even, as printf does on the exact value.
    if (remainder > half || (remainder == half && (digits & 1) != 0)) ++digits;
    int point = k;  // decimal exponent of the first digit after rounding
    if (digits == kTenToNine) {
        digits = kTenToEight;
        ++point;
    }
    if (bits >> 31) *out++ = '-';
    // The first digit, and the other eight as bytes of one word, so that the
    // text is placed with whole-word stores.
    const uint32_t nine = static_cast<uint32_t>(digits);
    const char first = static_cast<char>('0' + nine / kTenToEight);
    const uint64_t rest = EightDigitValues(nine % kTenToEight);
    const uint64_t restText = rest + kAsciiZeros;
    // Significant digits: nine less the trailing zeros (the last digits are
    // the word's high bytes).
    const int width = rest == 0 ? 1 : 9 - std::countl_zero(rest) / 8;
    if (point >= 0) {
        // point + 1 digits before the point ("2491.37012"); none after it
        // when the rest were zeros.
        *out = first;
        std::memcpy(out + 1, &restText, 8);
        if (width <= point + 1) return out + point + 1;
        out[point + 1] = '.';
        const uint64_t fraction = restText >> (8 * point);
        std::memcpy(out + point + 2, &fraction, 8);
        return out + width + 1;
    }
    // "0.", -point - 1 zeros, the digits: "0.000123000005".
    std::memcpy(out, "0.000", 5);
    out += 1 - point;
    *out = first;
    std::memcpy(out + 1, &restText, 8);
    return out + width;
}

}  // namespace archive_codec
