// The archive's rules on records and lists, shared by the writer, the reader
// and the features that test a block before they change or recycle a record.
#include <algorithm>
#include <cmath>

#include "runtime/ped_types.h"
#include "world/archive.h"
#include "world/archive_codec.h"
#include "world/households.h"

using archive_codec::kCommitmentMarried;
using archive_codec::kScaleLimit;

namespace {
constexpr float kWorldXYLimit = 30000.0f;
constexpr float kWorldZLimit = 10000.0f;
constexpr uint32_t kAreaMax = 255;
// Nine low bits used as an upper bound: 0 to 511 covers every mix of those bits, and 512 is the
// first value refused.
constexpr uint32_t kKnowledgeMask = 511;
constexpr uint32_t kPercentCap = 100;
constexpr uint32_t kLastReactionMax = 4;
constexpr uint32_t kLastInteractionMax = 10;
constexpr uint32_t kHelpBitsMask = 127;
constexpr uint32_t kNewsKindMax = 3;
constexpr uint32_t kFamilyRoleMax = 5;
constexpr uint32_t kProvocationsCap = 255;
constexpr uint32_t kRomanceLevelMax = 3;
constexpr uint32_t kHouseholdKindMax = 3;
constexpr uint32_t kPregnancyMax = 2;
constexpr uint32_t kRoutineFlagsMask = 255;
constexpr uint32_t kAppointmentStateMax = 4;
constexpr uint32_t kActivityMax = 3;
constexpr uint32_t kConnectionKindMax = 6;
constexpr uint32_t kCommitmentMax = 3;
constexpr uint32_t kCommitmentBooked = 2;  // the ceremony venue is chosen
constexpr uint32_t kCeremonyVenueMax = 3;
constexpr uint32_t kRecentContactsCap = 12;
constexpr uint32_t kIncidentKindMax = 4;
constexpr uint32_t kIncidentScopeMax = 2;
constexpr uint32_t kDriveWarningsCap = 3;
constexpr uint32_t kStanceMax = 3;
constexpr uint32_t kDemandsCap = 3;
constexpr uint32_t kLifeStateMax = 4;
constexpr uint32_t kStanceGrudgeFloor = 20;  // a stance needs at least this grudge
constexpr uint32_t kRequestKindMax = 3;
constexpr uint32_t kRequestStateMax = 3;
constexpr uint32_t kLendMin = 50;  // dollars
constexpr uint32_t kLendMax = 200;
constexpr uint32_t kNewsKindFirst = 1;
constexpr uint32_t kStoryNewsKindMax = 14;

bool Flag(uint8_t value) { return value <= 1; }
bool InScale(int32_t value) { return value >= -kScaleLimit && value <= kScaleLimit; }
// The accepted kinds have a gap, so a range check would not do: 3 to 11 are refused although 12
// passes.
bool IsStoryKind(uint32_t kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 12; }
}  // namespace

// The limit counts bytes, not characters. With a limit of 4 and "abc" followed by a two-byte
// character, text[4] is a continuation byte, so the cut moves back to 3 and the whole character
// goes. The read of text[keep] stays in bounds because keep starts below the text's size.
std::string SanitizeText(std::string_view text, size_t limit) {
    size_t keep = text.size();
    if (keep > limit) {
        keep = limit;
        // Step back over continuation bytes (10xxxxxx) so no character is split.
        while (keep > 0 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string out(text.substr(0, keep));
    for (char& c : out) {
        // Each control byte becomes one blank, so the length is unchanged and a line break cannot
        // split an archive line. The cast matters where char is signed: bytes from 0x80 up would
        // be negative and would be blanked too.
        if (static_cast<uint8_t>(c) < 0x20) c = ' ';
    }
    return out;
}

// The limits are exclusive: an x of 30000 or -30000 fails. The finite tests come first so that NaN
// and infinities are refused for what they are.
bool IsValidWorldPosition(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(x) < kWorldXYLimit &&
           std::fabs(y) < kWorldXYLimit && std::fabs(z) < kWorldZLimit;
}

// The result passes IsValidWorldPosition for whatever input. A coordinate that is NaN or infinite
// becomes 0 rather than the nearest edge, and the other two coordinates are kept.
Vec3f ClampToWorldLimits(const Vec3f& point) {
    auto inside = [](float value, float limit) {
        if (!std::isfinite(value)) return 0.0f;
        // The validator excludes the limit itself, so the clamp uses the next float towards zero,
        // about 29999.998 for 30000. Clamping to the limit would give a point that is then
        // refused.
        const float largest = std::nextafter(limit, 0.0f);
        return std::clamp(value, -largest, largest);
    };
    return {inside(point[0], kWorldXYLimit), inside(point[1], kWorldXYLimit), inside(point[2], kWorldZLimit)};
}

bool ValidatePresenceBlock(const PersonRecord& p) {
    if (!IsValidWorldPosition(p.position[0], p.position[1], p.position[2])) return false;
    if (!std::isfinite(p.heading) || !std::isfinite(p.health)) return false;
    if (!(p.health >= 0.0f && p.health <= kMaxRecordHealth) || p.area > kAreaMax) return false;
    // Model and ped type are either both -1, which requires present to be 0, or both in range. A
    // record with a valid model may still have present 0.
    bool noPresence = p.present == 0 && p.model == -1 && p.pedType == -1;
    bool seen =
        p.model >= 0 && p.model <= kMaxPedModel && p.pedType >= kFirstPersonPedType && p.pedType <= kLastPersonPedType;
    return noPresence || seen;
}

bool ValidateRelationshipBlock(const PersonRecord& p) {
    if (p.commitment > kCommitmentMax || p.ceremonyVenue > kCeremonyVenueMax) return false;
    if (p.partnerSince > kMinutePlusOneCap || p.lastRelationshipTalk > kMinutePlusOneCap ||
        p.engagedAt > kMinutePlusOneCap || p.marriedAt > kMinutePlusOneCap) {
        return false;
    }
    // A venue goes with commitment 2 and with no other value, so code that moves a record to or
    // from 2 must set or clear the venue in the same change.
    if ((p.ceremonyVenue != 0) != (p.commitment == kCommitmentBooked)) return false;
    // Together with the next test this keeps partnerSince <= engagedAt <= marriedAt, with equal
    // values allowed: 100, 100, 100 passes for a married record. Since partnerSince must be
    // non-zero, engagedAt is non-zero too once there is a commitment.
    if (p.commitment != 0 && (p.partnerSince == 0 || p.engagedAt < p.partnerSince)) return false;
    if (p.commitment == kCommitmentMarried) return p.marriedAt != 0 && p.marriedAt >= p.engagedAt;
    return p.marriedAt == 0;
}

bool ValidateCommunityBlock(const PersonRecord& p, uint32_t n) {
    if (!InScale(p.communityOpinion) || p.space > kPercentCap || p.recentContacts > kRecentContactsCap) return false;
    if (p.lastContact > kMinutePlusOneCap || p.lastFavourDay > kCounterCap || p.lastRescueDay > kCounterCap) {
        return false;
    }
    // Person references run from 0 to n, with 0 for nobody. The id is held only to its cap here;
    // the writer also requires it to be below nextIncidentId.
    if (p.incidentId > kClockCap || p.incidentVictim > n || p.incidentSource > n) return false;
    if (p.incidentKind > kIncidentKindMax || p.incidentScope > kIncidentScopeMax) return false;
    if (p.incidentMinute > kClockCap || p.lastTold > kMinutePlusOneCap || p.driveWarnings > kDriveWarningsCap ||
        p.lastVehicleHit > kMinutePlusOneCap) {
        return false;
    }
    // An incident is stored whole or not at all. With an id, the victim, source and kind are
    // required while scope may be 0; without one, all four must be 0.
    if (p.incidentId == 0) {
        return p.incidentVictim == 0 && p.incidentSource == 0 && p.incidentKind == 0 && p.incidentScope == 0;
    }
    return p.incidentVictim != 0 && p.incidentSource != 0 && p.incidentKind != 0;
}

bool ValidateStoryBlock(const PersonRecord& p) {
    if (p.grudge > kPercentCap || p.severity > kPercentCap || p.stance > kStanceMax || p.demands > kDemandsCap) {
        return false;
    }
    if (p.lifeState > kLifeStateMax || !IsStoryKind(p.lastStoryKind)) return false;
    if (p.lastStoryEvent > kMinutePlusOneCap || p.lastPeace > kMinutePlusOneCap || p.lastAsk > kMinutePlusOneCap) {
        return false;
    }
    if (p.nextReaction > kClockCap || p.nextLifeEvent > kClockCap || p.lifeUntil > kClockCap) return false;
    // Stance 1 with grudge 19 fails and with 20 passes, so code that lowers a grudge below the
    // floor must clear the stance as well.
    if (p.stance != 0 && p.grudge < kStanceGrudgeFloor) return false;
    // The end time and the life state are set and cleared together; one without the other is
    // refused.
    return (p.lifeUntil != 0) == (p.lifeState != 0);
}

bool ValidateBonds(const World& w, uint32_t n) {
    for (int32_t mood : w.districtMood) {
        if (!InScale(mood)) return false;
    }
    if (w.weekStats.week > kCounterCap) return false;
    for (uint32_t counter : w.weekStats.counters) {
        if (counter > kCounterCap) return false;
    }
    const ActiveRequest& r = w.activeRequest;
    if (r.requester > n || r.partner > n || r.kind > kRequestKindMax || r.state > kRequestStateMax ||
        r.due > kClockCap) {
        return false;
    }
    // Ending a request means zeroing every field, not just the state, or the World will be
    // refused.
    if (r.state == REQUEST_NONE) {
        return r.requester == 0 && r.kind == 0 && r.partner == 0 && r.amount == 0 && r.due == 0;
    }
    if (r.requester == 0 || r.kind == 0) return false;
    // The two states split by kind: a loan may be lent but not accepted, and the other kinds may
    // be accepted but not lent.
    if (r.state == REQUEST_LENT && r.kind != REQUEST_LEND) return false;
    if (r.state == REQUEST_ACCEPTED && r.kind == REQUEST_LEND) return false;
    // Kind 0 and kinds above the maximum were refused earlier, so the default case gets only what
    // remains of 1 to 3. A loan of 49 or 201 fails.
    switch (r.kind) {
        case REQUEST_LEND:
            return r.partner == 0 && r.amount >= kLendMin && r.amount <= kLendMax;
        case REQUEST_TALK:
            return r.amount == 0 && r.partner != 0 && r.partner != r.requester;
        default:
            return r.amount == 0 && r.partner == 0;  // a ride
    }
}

bool ValidateStories(const World& w, uint32_t n) {
    if (w.nextStoryId == 0 || w.nextStoryId > kClockCap) return false;
    if (w.storyNews.size() > kMaxStoryNews || w.sightings.size() > kMaxSightings) return false;
    // These marks may be one ahead of the clock: at clock 500, 501 passes and 502 fails. News and
    // sighting minutes below are held to the clock itself.
    const uint64_t latestMark = w.clock + 1;
    for (const PersonRecord& p : w.persons) {
        if (!ValidateStoryBlock(p)) return false;
        if (p.lastStoryEvent > latestMark || p.lastPeace > latestMark || p.lastAsk > latestMark) return false;
    }
    uint32_t previousId = 0;
    uint64_t previousMinute = 0;
    for (const StoryNews& news : w.storyNews) {
        // Ids must rise strictly, and starting from 0 also refuses id 0. Ids 3 and 7 pass with
        // nextStoryId 8 but fail with 7, since the next id must still be unused. Minutes may
        // repeat but not go back.
        if (news.id <= previousId || news.id >= w.nextStoryId) return false;
        if (news.person == 0 || news.person > n || news.other > n) return false;
        if (news.kind < kNewsKindFirst || news.kind > kStoryNewsKindMax) return false;
        if (news.minute > w.clock || news.minute < previousMinute) return false;
        previousId = news.id;
        previousMinute = news.minute;
    }
    // The set is sized from the list only after the list's length has been checked against its
    // cap. The key is the pair alone, so a second sighting with the same pair key fails even at
    // another minute.
    archive_codec::KeySet pairs(w.sightings.size());
    for (const Sighting& s : w.sightings) {
        if (s.personA == 0 || s.personA > n || s.personB == 0 || s.personB > n || s.personA == s.personB) return false;
        if (s.minute > w.clock || !IsValidWorldPosition(s.x, s.y, s.z)) return false;
        if (!pairs.Insert(archive_codec::PairKey(s.personA, s.personB))) return false;
    }
    return true;
}

// The three emptiness tests decide through BlockLinesOf whether a record gets the block's line. A
// field added to a block must be added to its test too, or a record where only that field is set
// would lose it on writing.
bool IsRelationshipBlockEmpty(const PersonRecord& p) {
    return p.commitment == 0 && p.ceremonyVenue == 0 && p.partnerSince == 0 && p.lastRelationshipTalk == 0 &&
           p.engagedAt == 0 && p.marriedAt == 0;
}

bool IsCommunityBlockEmpty(const PersonRecord& p) {
    return p.communityOpinion == 0 && p.space == 0 && p.recentContacts == 0 && p.lastContact == 0 &&
           p.lastFavourDay == 0 && p.lastRescueDay == 0 && p.incidentId == 0 && p.incidentVictim == 0 &&
           p.incidentSource == 0 && p.incidentKind == 0 && p.incidentScope == 0 && p.incidentMinute == 0 &&
           p.lastTold == 0 && p.driveWarnings == 0 && p.lastVehicleHit == 0;
}

bool IsStoryBlockEmpty(const PersonRecord& p) {
    return p.grudge == 0 && p.severity == 0 && p.stance == 0 && p.demands == 0 && p.lifeState == 0 &&
           p.lastStoryKind == 0 && p.lastStoryEvent == 0 && p.nextReaction == 0 && p.lastPeace == 0 &&
           p.nextLifeEvent == 0 && p.lifeUntil == 0 && p.lastAsk == 0;
}

namespace archive_codec {

// The id equals the one-based line number, which lets other code find a record at persons[id - 1]
// without a search.
bool IdentityGroupValid(const PersonRecord& p, uint32_t lineNumber) {
    return p.id == lineNumber && Flag(p.female) && p.meetings <= kCounterCap;
}

bool SocialGroupValid(const PersonRecord& p) {
    return p.knowledge <= kKnowledgeMask && InScale(p.affinity) && p.anger <= kPercentCap &&
           p.streetTalks <= kCounterCap && p.lastReaction <= kLastReactionMax;
}

bool JournalGroupValid(const PersonRecord& p) {
    return p.familiarity <= kCounterCap && p.encounters <= kCounterCap && p.helped <= kCounterCap &&
           p.lastInteraction <= kLastInteractionMax && Flag(p.journal);
}

// A journal entry needs bit 0 of knowledge: with journal 1, knowledge 6 fails and 7 passes.
bool JournalHasName(const PersonRecord& p) { return p.journal == 0 || (p.knowledge & 1u) != 0; }

bool EncounterGroupValid(const PersonRecord& p) { return p.robbed <= 1 && p.helpBits <= kHelpBitsMask; }

bool GrievanceValid(const PersonRecord& p) { return p.grievance <= kPercentCap; }

bool NewsGroupValid(const PersonRecord& p, uint32_t n) {
    return p.newsSource <= kMaxPersons && p.newsSource <= n && p.newsKind <= kNewsKindMax;
}

// Families are one level deep. Person 5 may name 3 as root only if 3 has no root of its own. The
// root must come on an earlier line, which rules out self-reference and cycles and keeps the index
// within the records already passed.
bool FamilyGroupValid(const PersonRecord& p, uint32_t lineNumber, const PersonTable& persons) {
    if (!Flag(p.rootFemale)) return false;
    if (p.familyRoot == 0) return p.familyRole == 0;
    if (p.familyRoot >= lineNumber || p.familyRole == 0 || p.familyRole > kFamilyRoleMax) return false;
    return persons[p.familyRoot - 1].familyRoot == 0;
}

bool ProvocationGroupValid(const PersonRecord& p) { return p.provocations <= kProvocationsCap && p.blocked <= 1; }

bool FeudGroupValid(const PersonRecord& p) { return p.feud <= 1 && p.romanceLevel <= kRomanceLevelMax; }

bool HouseholdGroupValid(const PersonRecord& p) {
    return p.householdKind <= kHouseholdKindMax && p.dates <= kCounterCap && p.nightsTogether <= kCounterCap &&
           p.datesAtLastNight <= p.dates && p.pregnancy <= kPregnancyMax && p.pregnancyMinutes <= kMinutesPerWeek;
}

// Presence and the relationship block are not covered here; the writer's CheckPerson tests them
// separately, along with the uniqueness of family roles, which one record cannot show.
bool PersonGroupsValid(const PersonRecord& p, uint32_t lineNumber, const PersonTable& persons) {
    const uint32_t n = static_cast<uint32_t>(persons.size());
    return IdentityGroupValid(p, lineNumber) && SocialGroupValid(p) && JournalGroupValid(p) && JournalHasName(p) &&
           EncounterGroupValid(p) && GrievanceValid(p) && NewsGroupValid(p, n) &&
           FamilyGroupValid(p, lineNumber, persons) && ProvocationGroupValid(p) && FeudGroupValid(p) &&
           HouseholdGroupValid(p);
}

// The writer keeps these bits for each record, adds them up for the section headers and later
// picks the lines by the same bits, so a header's count matches the lines that follow.
uint8_t BlockLinesOf(const PersonRecord& p) {
    const bool routine =
        p.routineAssigned != 0 || p.lastActivityDay != 0 || p.lastReplyEffect != 0 || p.outings != 0 || p.flags != 0;
    return static_cast<uint8_t>((routine ? kRoutineLine : 0) | (IsCommunityBlockEmpty(p) ? 0 : kCommunityLine) |
                                (IsRelationshipBlockEmpty(p) ? 0 : kRelationshipLine) |
                                (IsStoryBlockEmpty(p) ? 0 : kStoryLine));
}

// All three places are tested even when no routine is assigned, so unused ones must still hold
// finite coordinates within the limits, such as zeros.
bool RoutineValid(const PersonRecord& p) {
    return Flag(p.routineAssigned) && IsValidWorldPosition(p.home[0], p.home[1], p.home[2]) &&
           IsValidWorldPosition(p.work[0], p.work[1], p.work[2]) &&
           IsValidWorldPosition(p.socialSpot[0], p.socialSpot[1], p.socialSpot[2]) &&
           p.lastActivityDay <= kCounterCap && p.lastReplyEffect <= kClockCap && p.outings <= kCounterCap &&
           p.flags <= kRoutineFlagsMask && p.busyUntil <= kClockCap;
}

bool AppointmentValid(const Appointment& a, uint32_t n) {
    return a.personId != 0 && a.personId <= n && a.state <= kAppointmentStateMax && a.activity <= kActivityMax &&
           a.msUntilStart <= kAppointmentStartCapMs && a.graceMs <= kAppointmentGraceCapMs &&
           IsValidWorldPosition(a.x, a.y, a.z);
}

// The smaller id comes first: 2 and 5 pass, 5 and 2 fail, and nobody is linked to themselves. With
// one order per pair, a repeated link produces the same key and KeySet can catch it.
bool ConnectionFieldsValid(const Connection& c, uint32_t n) {
    return c.a != 0 && c.b > c.a && c.b <= n && c.kind <= kConnectionKindMax;
}

bool ConsequenceValid(const Consequence& c, uint32_t n, uint32_t highestKind) {
    return c.person != 0 && c.person <= n && c.other <= n && c.kind >= 1 && c.kind <= highestKind && c.due <= kClockCap;
}

KeySet::KeySet(size_t expected) { Rehash(expected); }

// Capacity is a power of two so that mask_ can replace a division, and at least twice the expected
// keys: 100 gives 256. Old keys are placed again because their slots depend on the mask; count_
// does not change.
void KeySet::Rehash(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity <<= 1;
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (uint32_t key : old) {
        if (key != 0) Place(key);
    }
}

// Linear probing, returning false for a key already held. The key must not be 0, and the search
// ends only because Insert keeps at least half the slots empty.
bool KeySet::Place(uint32_t key) {
    // The product wraps at 32 bits. Its low bits depend only on the key's low bits, so the shift
    // drops eight of them before masking. Key 1 gives 0x9E3779, which is slot 9 of 16.
    size_t i = static_cast<size_t>((key * 0x9E3779B1u) >> 8) & mask_;
    while (slots_[i] != 0) {
        if (slots_[i] == key) return false;
        i = (i + 1) & mask_;
    }
    slots_[i] = key;
    return true;
}

bool KeySet::Insert(uint32_t key) {
    // Key 0 would read as an empty slot, so it is kept as a flag.
    if (key == 0) {
        bool fresh = !hasZero_;
        hasZero_ = true;
        return fresh;
    }
    // Growth comes before placing so that a free slot remains. With 16 slots the eighth key still
    // fits, while the ninth gives 18 > 16 and moves to 32. A set built with the right expected
    // count does not grow.
    if ((count_ + 1) * 2 > slots_.size()) Rehash(count_ + 1);
    if (!Place(key)) return false;
    ++count_;
    return true;
}

}  // namespace archive_codec
