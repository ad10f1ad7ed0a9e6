// The World: every persistent identity and the world's lists, written whole
// to the archive and replaced whole when the save profile changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "world/world_lists.h"

// Caps of stored game times: plain minutes and minute+1 values, day+1 values
// and counters.
constexpr uint64_t kClockCap = 1000000000;
constexpr uint32_t kCounterCap = 1000000;
constexpr uint32_t kMinutesPerDay = 1440;
constexpr uint32_t kMinutesPerWeek = 10080;
constexpr uint32_t kDaysPerYear = 60;
constexpr size_t kMaxPersons = 32768;
// A person's affinity runs -100..100, grievance 0..100.
constexpr int32_t kAffinityFloor = -100;
constexpr int32_t kAffinityCap = 100;
constexpr uint32_t kGrievanceCap = 100;
// A person's stored health is 0..10000.
constexpr float kMaxRecordHealth = 10000.0f;
constexpr int kDistrictCount = 12;

using Vec3f = std::array<float, 3>;

// One persistent identity. Field order and widths are the saved layout.
struct PersonRecord {
    // Identity
    uint32_t id = 0;
    uint8_t female = 0;
    uint32_t meetings = 0;  // meetings with CJ counted by old archives
    // Presence: the last known state of the person's ped
    int32_t model = -1;    // 0..311, -1 not yet seen
    int32_t pedType = -1;  // 4..23, -1 not yet seen
    Vec3f position{};      // game units
    float heading = 0.0f;  // radians
    float health = 100.0f;
    uint32_t area = 0;  // 0 outdoors
    uint8_t present = 0;
    uint8_t alive = 1;
    // Relation to CJ
    uint32_t knowledge =
        0;                 // bits: 0 name, 1 job, 2 age, 3 mother, 4 father, 5 spouse, 6 sibling, 7 child, 8 home town
    int32_t affinity = 0;  // -100..100
    uint32_t anger = 0;    // 0..100
    uint32_t streetTalks = 0;
    uint32_t lastReaction = 0;
    uint32_t familiarity = 0;
    uint32_t encounters = 0;
    uint32_t helped = 0;
    uint32_t lastInteraction = 0;
    uint8_t journal = 0;
    uint32_t robbed = 0;
    uint32_t helpBits = 0;
    uint32_t grievance = 0;
    uint32_t newsSource = 0;
    uint32_t newsKind = 0;
    uint32_t provocations = 0;  // 0..255
    uint32_t blocked = 0;
    uint32_t dates = 0;
    uint32_t nightsTogether = 0;
    uint32_t datesAtLastNight = 0;
    uint32_t pregnancy = 0;         // 0 none, 1 expecting, 2 child born
    uint32_t pregnancyMinutes = 0;  // 0..10080
    uint32_t feud = 0;
    uint32_t romanceLevel = 0;  // 0..3, 3 being CJ's partner
    // Family origin
    uint32_t familyRoot = 0;
    uint32_t familyRole = 0;  // 1 mother, 2 father, 3 spouse, 4 sibling, 5 child of the root
    // Routine
    uint8_t routineAssigned = 0;
    Vec3f home{};
    Vec3f work{};
    Vec3f socialSpot{};
    uint32_t lastActivityDay = 0;  // day+1
    uint32_t lastReplyEffect = 0;  // minute+1
    uint32_t outings = 0;
    uint32_t flags = 0;
    uint32_t busyUntil = 0;  // game minute
    uint8_t rootFemale = 0;
    uint32_t householdKind = 1;  // 1 single, 2 married with children, 3 CJ's partner
    // Community memory
    int32_t communityOpinion = 0;  // -100..100
    uint32_t space = 0;
    uint32_t recentContacts = 0;
    uint32_t lastContact = 0;  // minute+1
    uint32_t lastFavourDay = 0;
    uint32_t lastRescueDay = 0;
    uint32_t incidentId = 0;
    uint32_t incidentVictim = 0;
    uint32_t incidentSource = 0;
    uint32_t incidentKind = 0;
    uint32_t incidentScope = 0;
    uint32_t incidentMinute = 0;
    uint32_t lastTold = 0;
    uint32_t driveWarnings = 0;
    uint32_t lastVehicleHit = 0;
    // Commitment
    uint32_t commitment = 0;
    uint32_t ceremonyVenue = 0;
    uint64_t partnerSince = 0;
    uint64_t lastRelationshipTalk = 0;
    uint64_t engagedAt = 0;
    uint64_t marriedAt = 0;
    // Personal story
    uint32_t grudge = 0;
    uint32_t severity = 0;
    uint32_t stance = 0;
    uint32_t demands = 0;
    uint32_t lifeState = 0;
    uint32_t lastStoryKind = 0;
    uint64_t lastStoryEvent = 0;
    uint64_t nextReaction = 0;
    uint64_t lastPeace = 0;
    uint64_t nextLifeEvent = 0;
    uint64_t lifeUntil = 0;
    uint64_t lastAsk = 0;

    bool operator==(const PersonRecord&) const = default;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PersonRecord) == 392, "the 32-bit build keeps the record at 392 bytes");
#endif

// The World's person records in id order (record i has id i + 1), with a
// mark of which records changed, so that the autosave copies only those
// (world/autosave_writer.h). Every way to a writable record marks it: the
// writable operator[], at() and back(), push_back, resize, and
// AllForWriting() for a loop that writes every record. Reading through a
// const table marks nothing, and the table offers no writable iteration
// and no writable data(). A writable reference is taken for the step at
// hand and not kept: a copy for the autosave between taking it and writing
// through it would not see the write (the tireless player's copy check
// finds such a write).
class PersonTable {
public:
    using const_iterator = std::vector<PersonRecord>::const_iterator;

    PersonTable();
    PersonTable(const PersonTable& other);
    PersonTable(PersonTable&& other) noexcept;
    PersonTable& operator=(const PersonTable& other);
    PersonTable& operator=(PersonTable&& other) noexcept;
    ~PersonTable() = default;

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    size_t capacity() const { return records_.capacity(); }
    void reserve(size_t count);
    const PersonRecord* data() const { return records_.data(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }
    const PersonRecord& operator[](size_t i) const { return records_[i]; }
    PersonRecord& operator[](size_t i) {
        Mark(i);
        return records_[i];
    }
    const PersonRecord& at(size_t i) const { return records_.at(i); }
    PersonRecord& at(size_t i);
    const PersonRecord& back() const { return records_.back(); }
    PersonRecord& back() { return (*this)[records_.size() - 1]; }
    void push_back(const PersonRecord& record);
    void pop_back() { resize(records_.size() - 1); }
    void resize(size_t count);
    void clear();
    // Every record, writable: all of them count as changed.
    std::span<PersonRecord> AllForWriting();

    // Changes whenever the table is made or replaced whole (constructed,
    // assigned, cleared): a copy made of it under one serial can be brought
    // up to date with the marked records while the serial stays.
    uint64_t Serial() const { return serial_; }
    bool IsMarked(size_t i) const { return (marks_[i >> 6] >> (i & 63)) & 1u; }
    // The marks in words of 64 records (record i is bit i % 64 of word i / 64).
    std::span<const uint64_t> MarkWords() const { return marks_; }
    // Forgets the marks: a copy of the table now holds every change so far.
    // The marks are bookkeeping of that copy, not part of the records.
    void ClearMarks() const;

    bool operator==(const PersonTable& other) const { return records_ == other.records_; }

private:
    void Mark(size_t i) { marks_[i >> 6] |= uint64_t{1} << (i & 63); }
    void SizeMarks();

    std::vector<PersonRecord> records_;
    mutable std::vector<uint64_t> marks_;  // one bit a record, as many words as the records need
    uint64_t serial_ = 0;
};

// Everything of a World but its persons and connections: the small lists and
// values, copied whole by one assignment.
struct WorldState {
    std::vector<Appointment> appointments;
    std::vector<Message> mailbox;
    std::vector<Consequence> consequences;
    uint64_t clock = 0;  // game minutes since the world began
    uint32_t nextMessageId = 1;
    uint32_t nextIncidentId = 1;
    int32_t honor = 0;     // -100..100
    uint64_t savedAt = 0;  // Unix seconds of the last archive write
    std::array<int32_t, kDistrictCount> districtMood{};
    WeekStats weekStats;
    ActiveRequest activeRequest;
    uint32_t nextStoryId = 1;
    std::vector<StoryNews> storyNews;
    std::vector<Sighting> sightings;
    uint32_t recycleCursor = 0;

    bool operator==(const WorldState&) const = default;
};

struct World : WorldState {
    // Storage for kMaxPersons records is reserved at construction, so a record
    // never moves while its World lives.
    PersonTable persons;
    // Only ever appended to while a World lives (a copy of it can take the
    // new ones only).
    std::vector<Connection> connections;

    bool operator==(const World&) const = default;
};

// Counts the Worlds put in place of another with MoveAssignWorld: a World's
// connections are a continuation of an earlier copy's only while it stays.
extern uint64_t worldGeneration;

// The one process-wide World.
extern World world;

World ConstructWorld();
void MoveAssignWorld(World& target, World& source);
// Appends a new record; throws "Archive full" at kMaxPersons.
PersonRecord& AddPersonRecord(World& world, uint8_t female);
void ResetPersonRecord(World& world, uint32_t id, uint8_t female);
uint64_t AddMinutesClamped(uint64_t time, uint32_t minutes);
uint32_t GameDayOfCycle(const World& world);
uint64_t WeekOfClock(uint64_t clock);
// 1 working hours (8..16), 2 evening (17..21), 0 night.
uint32_t DayPartOfMinute(uint32_t minute);
uint32_t HashVariant4(uint32_t x);
uint32_t PersonVariant4(const PersonRecord& person);
// Adds to a counter, saturating at kCounterCap.
uint32_t SaturatingAdd(uint32_t counter, uint32_t amount);
