// What the archive's writer and reader share beyond the public interface: the
// rules of each group of person-line tokens, the float format, and a small
// hash set that keeps the uniqueness checks linear.
#pragma once

#include <cstdint>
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
bool FamilyGroupValid(const PersonRecord& person, uint32_t lineNumber, const std::vector<PersonRecord>& persons);
// Tokens 32-33, 34-35, 36-41.
bool ProvocationGroupValid(const PersonRecord& person);
bool FeudGroupValid(const PersonRecord& person);
bool HouseholdGroupValid(const PersonRecord& person);
// The routine line's values (LIFE), its points included.
bool RoutineValid(const PersonRecord& person);
bool AppointmentValid(const Appointment& appointment, uint32_t personCount);
bool ConnectionFieldsValid(const Connection& connection, uint32_t personCount);
bool ConsequenceValid(const Consequence& consequence, uint32_t personCount, uint32_t highestKind);

// Longest text of `WriteFloat9`.
constexpr size_t kFloatTextMax = 16;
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

// An open-addressing set of 64-bit keys, sized for the number of keys it is
// expected to take (it grows past that).
class KeySet {
public:
    explicit KeySet(size_t expected);
    // False when the key was in the set already.
    bool Insert(uint64_t key);

private:
    void Rehash(size_t expected);
    bool Place(uint64_t key);

    std::vector<uint64_t> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    bool hasZero_ = false;
};

inline uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

}  // namespace archive_codec
