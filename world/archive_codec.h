// What the archive's writer and reader share beyond the public interface: the
// rules of each group of person-line tokens, the float format, and a small
// hash set that keeps the uniqueness checks linear.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace archive_codec {

// Honor, district moods, affinity and opinions lie in -100..100.
constexpr int32_t kScaleLimit = 100;
constexpr uint32_t kMessageKindMax = 6;
constexpr uint32_t kCommitmentMarried = 3;

// The highest consequence kind a version's files may hold (LATER began in
// version 12); files are written with the newest kinds.
constexpr uint32_t HighestConsequenceKind(uint32_t version) {
    return version >= 16 ? 9 : version >= 14 ? 7 : version == 13 ? 5 : 4;
}
constexpr uint32_t kHighestConsequenceKind = HighestConsequenceKind(18);

// Person-line tokens 1-3: the line's own number, the sex flag and the count
// of meetings kept from old archives.
bool IdentityGroupValid(const PersonRecord& person, uint32_t lineNumber);
// Tokens 14-18.
bool SocialGroupValid(const PersonRecord& person);
// Tokens 19-23, without the journal's name rule.
bool JournalGroupValid(const PersonRecord& person);
// A journal entry needs the learned name (knowledge bit 0).
bool JournalHasName(const PersonRecord& person);
// Tokens 24-25, 26, 27-28.
bool EncounterGroupValid(const PersonRecord& person);
bool GrievanceValid(const PersonRecord& person);
bool NewsGroupValid(const PersonRecord& person, uint32_t personCount);
// Tokens 29-31: a relative points to a lower id whose own root is 0. `persons`
// holds at least the records below `lineNumber`.
bool FamilyGroupValid(const PersonRecord& person, uint32_t lineNumber, const PersonTable& persons);
// Tokens 32-33, 34-35, 36-41.
bool ProvocationGroupValid(const PersonRecord& person);
bool FeudGroupValid(const PersonRecord& person);
bool HouseholdGroupValid(const PersonRecord& person);
// Every group above but the presence block, the journal's name rule
// included: the writer's test of a person line in one call.
bool PersonGroupsValid(const PersonRecord& person, uint32_t lineNumber, const PersonTable& persons);

// Which optional lines a record gets: bits of BlockLine.
enum BlockLine : uint8_t { kRoutineLine = 1, kCommunityLine = 2, kRelationshipLine = 4, kStoryLine = 8 };
uint8_t BlockLinesOf(const PersonRecord& person);
// The routine line's values (LIFE), its points included.
bool RoutineValid(const PersonRecord& person);
bool AppointmentValid(const Appointment& appointment, uint32_t personCount);
bool ConnectionFieldsValid(const Connection& connection, uint32_t personCount);
bool ConsequenceValid(const Consequence& consequence, uint32_t personCount, uint32_t highestKind);

// Decimal digits of the number tokens, without a terminator; each returns
// the end of what it wrote (at most 10, 20 and 11 characters). The writer
// formats every number of a World at each autosave, so the 32-bit ones are
// inline: two digits at a time from a table, in 32-bit arithmetic.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline constexpr uint32_t kPowersOfTen32[10] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};

// The number of digits of a value of 10 or more.
inline uint32_t DecimalDigits(uint32_t value) {
    // 1233 / 4096 is log10(2) to four places.
    uint32_t guess = static_cast<uint32_t>((32 - std::countl_zero(value | 1u)) * 1233) >> 12;
    return guess + (value >= kPowersOfTen32[guess] ? 1u : 0u);
}

// A value above 32 bits.
char* WriteU64Wide(char* out, uint64_t value);

inline char* WriteU32(char* out, uint32_t value) {
    if (value < 10) {  // most fields of most records: also 0, which has one digit
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    uint32_t count = DecimalDigits(value);
    char* p = out + count;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + (value % 100) * 2, 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(p - 2, kDigitPairs + value * 2, 2);
    } else {
        p[-1] = static_cast<char>('0' + value);
    }
    return out + count;
}

inline char* WriteI32(char* out, int32_t value) {
    if (value < 0) {
        *out++ = '-';
        return WriteU32(out, 0u - static_cast<uint32_t>(value));
    }
    return WriteU32(out, static_cast<uint32_t>(value));
}

inline char* WriteU64(char* out, uint64_t value) {
    // 64-bit division is a library call on the 32-bit game: most values fit 32 bits.
    if (value <= UINT32_MAX) return WriteU32(out, static_cast<uint32_t>(value));
    return WriteU64Wide(out, value);
}

// SanitizeText(text, limit) == text, without building the copy: at most
// `limit` bytes and none below 0x20.
inline bool IsSanitizedText(std::string_view text, size_t limit) {
    if (text.size() > limit) return false;
    for (char c : text) {
        if (static_cast<uint8_t>(c) < 0x20) return false;
    }
    return true;
}

// Longest text of `WriteFloat9` (15 characters), and the room it needs at
// `out`: it places digits with whole-word stores that reach past the text.
constexpr size_t kFloatTextMax = 16;
constexpr size_t kFloatRoom = 24;
// Writes `value` (finite) as printf's "%.9g" does, without a terminator, and
// returns the end. Common magnitudes take an exact integer path; the rest go
// through std::to_chars with precision 9, which is specified to match printf.
char* WriteFloat9(char* out, float value);

// Relatives: a bit per (root, role) pair, roles 1..5.
class RelativeRoles {
public:
    explicit RelativeRoles(size_t personCount) : roles_(personCount + 1, 0) {}
    // False when the pair was seen before.
    bool Insert(uint32_t root, uint32_t role) {
        uint8_t bit = static_cast<uint8_t>(1u << role);
        if (roles_[root] & bit) return false;
        roles_[root] |= bit;
        return true;
    }

private:
    std::vector<uint8_t> roles_;
};

// An open-addressing set of 32-bit keys, sized for the number of keys it is
// expected to take (it grows past that).
class KeySet {
public:
    explicit KeySet(size_t expected);
    // False when the key was in the set already.
    bool Insert(uint32_t key);

private:
    void Rehash(size_t expected);
    bool Place(uint32_t key);

    std::vector<uint32_t> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    bool hasZero_ = false;
};

// The key of an ordered pair of person ids, both at most kMaxPersons (2^15),
// so both fit 16 bits; callers check the ids before they make a key.
inline uint32_t PairKey(uint32_t a, uint32_t b) { return (a << 16) | b; }

}  // namespace archive_codec
