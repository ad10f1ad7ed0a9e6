/*
 * Holds the process-wide World and the rules for changing it whole or record by record.
 * PersonTable pairs its records with one mark bit each and a serial: a change to a record sets its
 * bit, while replacing the table takes a new serial, which tells holders of a copy that marks
 * alone no longer bring it up to date. The functions below build on that and also keep ids, times
 * and counters in range.
 */
#include "world/world.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "runtime/hash.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/reference_index.h"

World world;
uint64_t worldGeneration = 0;

namespace {
// Serials of person tables, never given twice in a process (Worlds are made
// on the game's thread and in tests on others).
std::atomic<uint64_t> nextTableSerial{1};

// Relaxed order is enough, since only the uniqueness of the number matters and no other data is
// published with it.
uint64_t NewTableSerial() { return nextTableSerial.fetch_add(1, std::memory_order_relaxed); }

constexpr uint32_t kHouseholdSalt = 811;
constexpr uint32_t kVariantSalt = 0xAC731;

// The low two bits of the hash are 0 for one value in four, which gives household kind 2; the same
// id gets the same kind again.
uint32_t HouseholdKindForId(uint32_t id) { return (HashMix32(id + kHouseholdSalt) & 3u) == 0 ? 2u : 1u; }

PersonRecord FreshRecord(uint32_t id, uint8_t female) {
    PersonRecord record;
    record.id = id;
    record.female = female;
    record.householdKind = HouseholdKindForId(id);
    return record;
}
}  // namespace

PersonTable::PersonTable() : serial_(NewTableSerial()) {}

PersonTable::PersonTable(const PersonTable& other) : records_(other.records_), serial_(NewTableSerial()) {
    SizeMarks();
}

PersonTable::PersonTable(PersonTable&& other) noexcept
    : records_(std::move(other.records_)), marks_(std::move(other.marks_)), serial_(NewTableSerial()) {
    // Emptying the source also gives it a new serial, so a copy made of it earlier is not taken
    // for current.
    other.clear();
    ClearMarks();
}

PersonTable& PersonTable::operator=(const PersonTable& other) {
    if (this == &other) return *this;
    records_ = other.records_;
    serial_ = NewTableSerial();
    SizeMarks();
    ClearMarks();
    return *this;
}

PersonTable& PersonTable::operator=(PersonTable&& other) noexcept {
    if (this == &other) return *this;
    records_ = std::move(other.records_);
    marks_ = std::move(other.marks_);
    serial_ = NewTableSerial();
    ClearMarks();
    other.clear();
    return *this;
}

// Rounds up to whole words: 64 records need one, 65 need two.
void PersonTable::SizeMarks() { marks_.resize((records_.size() + 63) / 64); }

void PersonTable::reserve(size_t count) {
    records_.reserve(count);
    marks_.reserve((count + 63) / 64);
}

PersonRecord& PersonTable::at(size_t i) {
    // The checked access comes first, so a bad index throws before Mark could write outside the
    // marks.
    PersonRecord& record = records_.at(i);
    Mark(i);
    return record;
}

void PersonTable::push_back(const PersonRecord& record) {
    records_.push_back(record);
    // The words must grow before the mark is set: the 65th record has its bit in a word that did
    // not exist yet.
    SizeMarks();
    Mark(records_.size() - 1);
}

void PersonTable::resize(size_t count) {
    const size_t before = records_.size();
    records_.resize(count);
    SizeMarks();
    for (size_t i = before; i < count; ++i) Mark(i);
}

void PersonTable::clear() {
    records_.clear();
    marks_.clear();
    serial_ = NewTableSerial();
}

std::span<PersonRecord> PersonTable::AllForWriting() {
    // Bits past the last record are set too, so a reader of the words must stop at size().
    std::fill(marks_.begin(), marks_.end(), ~uint64_t{0});
    return records_;
}

void PersonTable::ClearMarks() const { std::fill(marks_.begin(), marks_.end(), uint64_t{0}); }

World ConstructWorld() {
    World fresh;
    fresh.persons.reserve(kMaxPersons);
    return fresh;
}

void MoveAssignWorld(World& target, World& source) {
    // Without this check a World assigned to itself would have its lists emptied below.
    if (&target == &source) return;
    ++worldGeneration;
    target = std::move(source);
    // A moved-from vector is left valid but unspecified; leave the source's
    // lists empty as callers expect.
    source.persons.clear();
    source.appointments.clear();
    source.connections.clear();
    source.mailbox.clear();
    source.consequences.clear();
    source.storyNews.clear();
    source.sightings.clear();
    // The buffer taken over may be smaller than the cap; reserving again keeps later appends from
    // moving records.
    if (target.persons.capacity() < kMaxPersons) target.persons.reserve(kMaxPersons);
}

PersonRecord& AddPersonRecord(World& w, uint8_t female) {
    if (w.persons.size() >= kMaxPersons) throw std::runtime_error("Archive full");
    if (w.persons.capacity() < kMaxPersons) w.persons.reserve(kMaxPersons);
    // The id is the old size plus 1, which keeps record i at id i + 1.
    w.persons.push_back(FreshRecord(static_cast<uint32_t>(w.persons.size() + 1), female));
    return w.persons.back();
}

void ResetPersonRecord(World& w, uint32_t id, uint8_t female) {
    // The id must be 1 to size(), as this access is unchecked and id 0 would wrap the index.
    w.persons[id - 1] = FreshRecord(id, female);
    NoteRecordReferences(id);
    NotePersonChanged(w, id);
    NotePersonMoved(w, id);
}

uint64_t AddMinutesClamped(uint64_t time, uint32_t minutes) {
    // Past this check time is below the cap, so the 64-bit sum cannot wrap.
    if (time >= kClockCap) return kClockCap;
    return std::min<uint64_t>(time + minutes, kClockCap);
}

uint32_t GameDayOfCycle(const World& w) { return static_cast<uint32_t>((w.clock / kMinutesPerDay) % kDaysPerYear); }

uint64_t WeekOfClock(uint64_t clock) { return clock / kMinutesPerWeek; }

uint32_t DayPartOfMinute(uint32_t minute) {
    // Minute 1019 is still hour 16 and gives 1, 1020 gives 2, and 1320, hour 22, gives 0.
    uint32_t hour = (minute / 60) % 24;
    if (hour >= 8 && hour <= 16) return 1;
    if (hour >= 17 && hour <= 21) return 2;
    return 0;
}

uint32_t HashVariant4(uint32_t x) { return HashMix32(x ^ kVariantSalt) & 3u; }

uint32_t PersonVariant4(const PersonRecord& person) { return HashVariant4(person.id); }

uint32_t SaturatingAdd(uint32_t counter, uint32_t amount) {
    // Compares with the room left instead of the sum, which could wrap: 999990 plus 20 has room
    // for 10 and gives 1000000.
    return counter >= kCounterCap || amount >= kCounterCap - counter ? kCounterCap : counter + amount;
}
