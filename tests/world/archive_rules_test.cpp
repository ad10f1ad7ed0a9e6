// The small functions the archive relies on: the float format, SanitizeText,
// positions, the block validators and the emptiness tests.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "world_builders.h"
#include "world/archive.h"
#include "world/archive_codec.h"

namespace {

// Gives the reference text that WriteFloat9 is measured against. Nine significant digits are
// enough to bring any 32-bit float back bit for bit, and the cast to double is exact, so it adds
// no rounding of its own.
std::string Printf9(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

// The buffer has exactly kFloatRoom chars, so these tests also run WriteFloat9 in the least room
// it is given. The string is built from the buffer and the returned value, which means no
// terminating NUL is relied on.
std::string Float9(float value) {
    char text[archive_codec::kFloatRoom];
    return std::string(text, archive_codec::WriteFloat9(text, value));
}

TEST(ArchiveFloats, MatchPrintfNineDigitsOnChosenValues) {
    // The values sit where %g changes form: it uses an exponent below 1e-4 and from 1e9 up, judged
    // after rounding to nine digits. The float nearest 1e-4 is slightly smaller and prints as
    // 9.99999975e-05, while 999999999.0f is stored as 1000000000 and prints as 1e+09. Others cover
    // negative zero, which keeps its sign, the last half step below 2^23, literals that round up
    // to 1 or 10, and the smallest and largest finite magnitudes.
    const float cases[] = {0.0f,           -0.0f,      100.0f,      0.1f,       -0.1f,        1.0f / 3.0f,
                           2491.37f,       -1668.5f,   13.33f,      1.5707964f, -3.14159274f, 2e-4f,
                           1.99e-4f,       1e-4f,      9.99999e-5f, 1e-5f,      123456792.0f, 999999999.0f,
                           1e9f,           1.5e9f,     8388607.5f,  8388608.0f, 16777215.0f,  9999999.5f,
                           0.99999999f,    9.9999999f, 99999.9961f, 29999.998f, 1e-45f,       1.17549435e-38f,
                           3.40282347e38f, 0.000123f,  -5.5e-05f,   0.5f,       0.25f,        0.125f};
    for (float value : cases) {
        SCOPED_TRACE(Printf9(value));
        EXPECT_EQ(Float9(value), Printf9(value));
    }
    // These literals pin the format without going through printf. Trailing zeros and the point are
    // dropped for 100, and 0.1f, stored as about 0.10000000149, shows its ninth digit.
    EXPECT_EQ(Float9(100.0f), "100");
    EXPECT_EQ(Float9(0.1f), "0.100000001");
}

TEST(ArchiveFloats, MatchPrintfNineDigitsOnRandomFloats) {
    // A constant seed makes the engine repeat the same sequence, so a mismatch can be reproduced.
    // Only the mapping to gameRange may differ between standard libraries.
    std::mt19937 random(20240518);
    std::uniform_int_distribution<uint32_t> anyBits;
    std::uniform_real_distribution<float> gameRange(-30000.0f, 30000.0f);
    int checked = 0;
    for (int i = 0; i < 400000; ++i) {
        // Even rounds take raw bit patterns, which reach denormals, huge exponents and both signs.
        // Odd rounds stay within 30000 of zero, a range that raw bits would seldom hit.
        float value = i % 2 == 0 ? std::bit_cast<float>(anyBits(random)) : gameRange(random);
        // About one raw pattern in 256 has all exponent bits set and is a NaN or an infinity. The
        // comparison covers finite values only.
        if (!std::isfinite(value)) continue;
        ++checked;
        // A plain comparison with a break reports the first mismatch, with its bits, instead of up
        // to 400000 failures.
        if (Float9(value) != Printf9(value)) {
            ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(value) << ": " << Float9(value) << " vs "
                          << Printf9(value);
            break;
        }
    }
    // Keeps the test from passing on too few comparisons. The 200000 odd rounds are always finite,
    // so crossing 300000 also needs over half of the raw patterns to be compared; about 399000 in
    // total is normal.
    EXPECT_GT(checked, 300000);
}

TEST(ArchiveText, SanitizeTextBlanksControlBytesAndCutsWholeCharacters) {
    // The limit of 768 used below falls between the two bytes of U+00E9, so the cut has to step
    // back to 767. The "b" is a separate literal because a hex escape takes every hex digit that
    // follows, and \xA9b would be read as one escape.
    std::string twoByteAt767 = std::string(767, 'a') + "\xC3\xA9" + "b";  // 770 bytes, U+00E9 at 767..768
    ASSERT_EQ(twoByteAt767.size(), 770u);
    struct Case {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    };
    // The limit counts bytes, not characters. In the three-byte row, limit 3 would keep "ab" and
    // the lead byte E2, so the result goes back to 2 bytes; with limit 2 and nothing before the
    // character it goes back to 0. The control byte row passes length 7 explicitly, since building
    // the string from a plain literal would stop at the embedded NUL.
    const Case cases[] = {
        {"short text unchanged", "hello \"you\"", 768, "hello \"you\""},
        {"tab, newline and NUL become blanks", std::string("a\tb\nc\0d", 7), 768, "a b c d"},
        {"0x7F is kept", "a\x7F", 768, "a\x7F"},
        {"cut at the limit", "abcdef", 4, "abcd"},
        {"cut never splits a character", twoByteAt767, 768, std::string(767, 'a')},
        {"a three-byte character steps back whole", "ab\xE2\x82\xAC", 3, "ab"},
        {"a cut reaching 0 leaves the empty text", "\xE2\x82\xAC", 2, ""},
        {"exactly at the limit", std::string(768, 'x'), 768, std::string(768, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SanitizeText(c.text, c.limit), c.expected);
    }
}

TEST(ArchivePositions, WorldPositionBounds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z;
        bool valid;
    };
    // The bounds are exclusive: 30000 for x and y, 10000 for z. 29999.998f and 9999.999f are the
    // largest floats below them, so the accepted and refused rows are one float step apart. Every
    // ordered comparison with NaN is false, so a check that only looks for values outside the
    // range would let the NaN row through.
    const Case cases[] = {
        {0, 0, 0, true},      {29999.998f, -29999.998f, 9999.999f, true},
        {30000, 0, 0, false}, {0, -30000, 0, false},
        {0, 0, 10000, false}, {0, 0, -10000, false},
        {nan, 0, 0, false},   {0, inf, 0, false},
        {0, 0, -inf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        EXPECT_EQ(IsValidWorldPosition(c.x, c.y, c.z), c.valid);
    }
}

using Edit = std::function<void(PersonRecord&)>;
// One row: a change to a record and the verdict expected afterwards. An empty edit tests the base
// record itself.
struct BlockCase {
    const char* name;
    Edit edit;
    bool valid;
};

// Runs each row against its own copy of base. The base must itself be valid, otherwise a row
// expecting false could pass for a reason other than its edit; the callers therefore put an
// unedited row first. Taking validate as a std::function lets a validator with extra arguments be
// wrapped in a lambda.
void CheckBlockCases(const PersonRecord& base, const std::vector<BlockCase>& cases,
                     const std::function<bool(const PersonRecord&)>& validate) {
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRecord p = base;
        c.edit(p);
        EXPECT_EQ(validate(p), c.valid);
    }
}

TEST(ArchiveBlocks, PresenceRule) {
    // A valid seen record at the low end: model 0 and ped type 4 are both accepted, and type 3 is
    // refused below.
    PersonRecord seen;
    seen.present = 1;
    seen.model = 0;
    seen.pedType = 4;
    // The present flag, model and ped type must agree: a never seen person has 0, -1 and -1, and
    // changing only some of them is refused. The number rows come in pairs around a limit, such as
    // model 311 against 312. The position row shows that the exclusive 30000 bound applies inside
    // the block too.
    CheckBlockCases(seen,
                    {
                        {"seen ped", [](PersonRecord&) {}, true},
                        {"never seen", [](PersonRecord& p) { p.present = 0, p.model = -1, p.pedType = -1; }, true},
                        {"present without model", [](PersonRecord& p) { p.model = -1; }, false},
                        {"absent with only a model", [](PersonRecord& p) { p.present = 0, p.pedType = -1; }, false},
                        {"model 311", [](PersonRecord& p) { p.model = 311; }, true},
                        {"model 312", [](PersonRecord& p) { p.model = 312; }, false},
                        {"ped type 23", [](PersonRecord& p) { p.pedType = 23; }, true},
                        {"ped type 3", [](PersonRecord& p) { p.pedType = 3; }, false},
                        {"health 10000", [](PersonRecord& p) { p.health = 10000.0f; }, true},
                        {"health negative", [](PersonRecord& p) { p.health = -0.5f; }, false},
                        {"health NaN", [](PersonRecord& p) { p.health = std::nanf(""); }, false},
                        {"heading infinite", [](PersonRecord& p) { p.heading = INFINITY; }, false},
                        {"area 256", [](PersonRecord& p) { p.area = 256; }, false},
                        {"position off the map", [](PersonRecord& p) { p.position[1] = 30000.0f; }, false},
                    },
                    ValidatePresenceBlock);
}

TEST(ArchiveBlocks, RelationshipRule) {
    // Both times are 100, so the unedited row also shows that an engagement may fall in the same
    // minute as the start of the partnership.
    PersonRecord engaged;
    engaged.commitment = 1;
    engaged.partnerSince = 100;
    engaged.engagedAt = 100;
    // The dates must not run backwards: with engagedAt at 100, marriedAt passes at 100 and fails
    // at 99. Commitment 2 requires a venue, commitment 1 refuses one, and commitment 3 requires
    // marriedAt. The last two rows place the limit of lastRelationshipTalk at 1000000001, one
    // above the round number.
    CheckBlockCases(
        engaged,
        {
            {"partner", [](PersonRecord&) {}, true},
            {"empty", [](PersonRecord& p) { p.commitment = 0, p.partnerSince = 0, p.engagedAt = 0; }, true},
            {"no commitment yet a wedding", [](PersonRecord& p) { p.commitment = 0, p.marriedAt = 5; }, false},
            {"partner without a start", [](PersonRecord& p) { p.partnerSince = 0; }, false},
            {"engaged before partnered", [](PersonRecord& p) { p.engagedAt = 99; }, false},
            {"booked with a venue", [](PersonRecord& p) { p.commitment = 2, p.ceremonyVenue = 3; }, true},
            {"booked without a venue", [](PersonRecord& p) { p.commitment = 2; }, false},
            {"venue while not booked", [](PersonRecord& p) { p.ceremonyVenue = 1; }, false},
            {"married", [](PersonRecord& p) { p.commitment = 3, p.marriedAt = 100; }, true},
            {"married before engaged", [](PersonRecord& p) { p.commitment = 3, p.marriedAt = 99; }, false},
            {"married without a date", [](PersonRecord& p) { p.commitment = 3; }, false},
            {"commitment 4", [](PersonRecord& p) { p.commitment = 4; }, false},
            {"talk at the cap", [](PersonRecord& p) { p.lastRelationshipTalk = 1000000001; }, true},
            {"talk past the cap", [](PersonRecord& p) { p.lastRelationshipTalk = 1000000002; }, false},
        },
        ValidateRelationshipBlock);
}

TEST(ArchiveBlocks, CommunityRule) {
    // incidentSource is 3, equal to the person count used here, so the unedited row also proves
    // that the count itself is a legal person number.
    PersonRecord told;
    told.incidentId = 5;
    told.incidentVictim = 2;
    told.incidentSource = 3;
    told.incidentKind = 1;
    // Binds the person count to 3 so that the validator fits the one-argument form CheckBlockCases
    // expects. Victim 4 is refused because of this number.
    auto validate = [](const PersonRecord& p) { return ValidateCommunityBlock(p, 3); };
    CheckBlockCases(told,
                    {
                        {"an incident", [](PersonRecord&) {}, true},
                        {"victim above the count", [](PersonRecord& p) { p.incidentVictim = 4; }, false},
                        {"incident without a kind", [](PersonRecord& p) { p.incidentKind = 0; }, false},
                        {"no incident yet a scope",
                         [](PersonRecord& p) {
                             // All four incident fields are cleared, leaving the scope as the only
                             // leftover. Had one of them stayed set, the row could fail for that
                             // instead.
                             p.incidentId = 0, p.incidentVictim = 0, p.incidentSource = 0, p.incidentKind = 0;
                             p.incidentScope = 1;
                         },
                         false},
                        {"opinion -100", [](PersonRecord& p) { p.communityOpinion = -100; }, true},
                        {"opinion 101", [](PersonRecord& p) { p.communityOpinion = 101; }, false},
                        {"12 recent contacts", [](PersonRecord& p) { p.recentContacts = 12; }, true},
                        {"13 recent contacts", [](PersonRecord& p) { p.recentContacts = 13; }, false},
                        {"4 drive warnings", [](PersonRecord& p) { p.driveWarnings = 4; }, false},
                        {"scope 3", [](PersonRecord& p) { p.incidentScope = 3; }, false},
                    },
                    validate);
}

TEST(ArchiveBlocks, StoryRule) {
    // Grudge 20 is the lowest value accepted here with stance 3, as the row with 19 shows.
    PersonRecord story;
    story.grudge = 20;
    story.stance = 3;
    story.lifeState = 2;
    story.lifeUntil = 1000000000;
    // lifeState and lifeUntil must be set or cleared together, so each is removed alone once.
    // Story kinds are not one unbroken range: 12 passes while 3 does not. nextReaction is refused
    // at 1000000001, a value lastRelationshipTalk still accepts.
    CheckBlockCases(
        story,
        {
            {"a story", [](PersonRecord&) {}, true},
            {"stance with a small grudge", [](PersonRecord& p) { p.grudge = 19; }, false},
            {"life state without an end", [](PersonRecord& p) { p.lifeUntil = 0; }, false},
            {"an end without a life state", [](PersonRecord& p) { p.lifeState = 0; }, false},
            {"story kind 12", [](PersonRecord& p) { p.lastStoryKind = 12; }, true},
            {"story kind 3", [](PersonRecord& p) { p.lastStoryKind = 3; }, false},
            {"next reaction past the clock cap", [](PersonRecord& p) { p.nextReaction = 1000000001; }, false},
            {"life state 5", [](PersonRecord& p) { p.lifeState = 5; }, false},
        },
        ValidateStoryBlock);
}

TEST(ArchiveBlocks, BondsRule) {
    using Change = std::function<void(World&)>;
    // Like BlockCase, but the change acts on a whole World, because these rules reach beyond a
    // single person.
    struct Case {
        const char* name;
        Change change;
        bool valid;
    };
    // The braced requests are filled by position, requester first and amount fifth, so reordering
    // the fields of ActiveRequest would silently change what these rows test. Which states and
    // partners are legal depends on the kind: a talk may be accepted and names another person, a
    // loan may not be accepted, and a ride may be neither lent nor given a partner.
    const Case cases[] = {
        {"the sample", [](World&) {}, true},
        {"a mood at -101", [](World& w) { w.districtMood[11] = -101; }, false},
        {"a counter past the cap", [](World& w) { w.weekStats.counters[4] = 1000001; }, false},
        {"no request", [](World& w) { w.activeRequest = ActiveRequest{}; }, true},
        {"no request yet an amount", [](World& w) { w.activeRequest = {0, 0, 0, 0, 5, 0}; }, false},
        {"a loan of 49", [](World& w) { w.activeRequest.amount = 49; }, false},
        {"a loan accepted", [](World& w) { w.activeRequest.state = REQUEST_ACCEPTED; }, false},
        {"a talk with a partner", [](World& w) { w.activeRequest = {2, REQUEST_TALK, 3, REQUEST_ACCEPTED, 0, 9}; },
         true},
        {"a talk with oneself", [](World& w) { w.activeRequest = {2, REQUEST_TALK, 2, REQUEST_ASKED, 0, 9}; }, false},
        {"a ride lent", [](World& w) { w.activeRequest = {2, REQUEST_RIDE, 0, REQUEST_LENT, 0, 9}; }, false},
        {"a ride with a partner", [](World& w) { w.activeRequest = {2, REQUEST_RIDE, 3, REQUEST_ASKED, 0, 9}; }, false},
        {"a requester above the count", [](World& w) { w.activeRequest.requester = 7; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a newly built sample, so an earlier change can't carry over. The
        // rows that edit one field of activeRequest rely on the sample holding a loan.
        World w = world_builders::SampleWorld();
        c.change(w);
        // The person count is 6, which is why requester 7 is refused.
        EXPECT_EQ(ValidateBonds(w, 6), c.valid);
    }
}

TEST(ArchiveBlocks, StoriesRule) {
    using Change = std::function<void(World&)>;
    struct Case {
        const char* name;
        Change change;
        bool valid;
    };
    // News must rise in id, stay below nextStoryId and not go back in time or past the clock. The
    // minute 50001 is too late for news but accepted in lastStoryEvent, whose limit is one higher,
    // with 50002 refused. Rows that use index 1 need the sample to hold at least two news items
    // and two sightings.
    const Case cases[] = {
        {"the sample", [](World&) {}, true},
        {"news ids not increasing", [](World& w) { w.storyNews[1].id = 4; }, false},
        {"news id at the next id", [](World& w) { w.storyNews[1].id = 30; }, false},
        {"news older than the one before", [](World& w) { w.storyNews[1].minute = 39999; }, false},
        {"news after the clock", [](World& w) { w.storyNews[1].minute = 50001; }, false},
        {"news kind 15", [](World& w) { w.storyNews[0].kind = 15; }, false},
        {"a person seeing itself", [](World& w) { w.sightings[0].personB = 1; }, false},
        {"the same ordered pair twice", [](World& w) { w.sightings[1] = w.sightings[0]; }, false},
        {"a story event after the clock", [](World& w) { w.persons[0].lastStoryEvent = 50002; }, false},
        {"a story event at the clock", [](World& w) { w.persons[0].lastStoryEvent = 50001; }, true},
        {"next story id 0", [](World& w) { w.nextStoryId = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = world_builders::SampleWorld();
        c.change(w);
        EXPECT_EQ(ValidateStories(w, 6), c.valid);
    }
}

// Each field of a block, set alone, makes that block non-empty and no other.
TEST(ArchiveBlocks, EmptinessTestsSeeEveryField) {
    enum Block { kCommunity, kRelationship, kStory };
    // Ties one field to the block that must notice it; name only labels a failure.
    struct Field {
        Block block;
        const char* name;
        Edit edit;
    };
    // A new field in one of these blocks needs a row here, or an emptiness test that overlooks it
    // would go unnoticed. communityOpinion uses -1 because it can be negative, so a test for
    // values above zero would miss it. The records need not be valid: a scope without an incident
    // is refused by ValidateCommunityBlock yet must count as content.
    const Field fields[] = {
        {kCommunity, "communityOpinion", [](PersonRecord& p) { p.communityOpinion = -1; }},
        {kCommunity, "space", [](PersonRecord& p) { p.space = 1; }},
        {kCommunity, "recentContacts", [](PersonRecord& p) { p.recentContacts = 1; }},
        {kCommunity, "lastContact", [](PersonRecord& p) { p.lastContact = 1; }},
        {kCommunity, "lastFavourDay", [](PersonRecord& p) { p.lastFavourDay = 1; }},
        {kCommunity, "lastRescueDay", [](PersonRecord& p) { p.lastRescueDay = 1; }},
        {kCommunity, "incidentId", [](PersonRecord& p) { p.incidentId = 1; }},
        {kCommunity, "incidentVictim", [](PersonRecord& p) { p.incidentVictim = 1; }},
        {kCommunity, "incidentSource", [](PersonRecord& p) { p.incidentSource = 1; }},
        {kCommunity, "incidentKind", [](PersonRecord& p) { p.incidentKind = 1; }},
        {kCommunity, "incidentScope", [](PersonRecord& p) { p.incidentScope = 1; }},
        {kCommunity, "incidentMinute", [](PersonRecord& p) { p.incidentMinute = 1; }},
        {kCommunity, "lastTold", [](PersonRecord& p) { p.lastTold = 1; }},
        {kCommunity, "driveWarnings", [](PersonRecord& p) { p.driveWarnings = 1; }},
        {kCommunity, "lastVehicleHit", [](PersonRecord& p) { p.lastVehicleHit = 1; }},
        {kRelationship, "commitment", [](PersonRecord& p) { p.commitment = 1; }},
        {kRelationship, "ceremonyVenue", [](PersonRecord& p) { p.ceremonyVenue = 1; }},
        {kRelationship, "partnerSince", [](PersonRecord& p) { p.partnerSince = 1; }},
        {kRelationship, "lastRelationshipTalk", [](PersonRecord& p) { p.lastRelationshipTalk = 1; }},
        {kRelationship, "engagedAt", [](PersonRecord& p) { p.engagedAt = 1; }},
        {kRelationship, "marriedAt", [](PersonRecord& p) { p.marriedAt = 1; }},
        {kStory, "grudge", [](PersonRecord& p) { p.grudge = 1; }},
        {kStory, "severity", [](PersonRecord& p) { p.severity = 1; }},
        {kStory, "stance", [](PersonRecord& p) { p.stance = 1; }},
        {kStory, "demands", [](PersonRecord& p) { p.demands = 1; }},
        {kStory, "lifeState", [](PersonRecord& p) { p.lifeState = 1; }},
        {kStory, "lastStoryKind", [](PersonRecord& p) { p.lastStoryKind = 1; }},
        {kStory, "lastStoryEvent", [](PersonRecord& p) { p.lastStoryEvent = 1; }},
        {kStory, "nextReaction", [](PersonRecord& p) { p.nextReaction = 1; }},
        {kStory, "lastPeace", [](PersonRecord& p) { p.lastPeace = 1; }},
        {kStory, "nextLifeEvent", [](PersonRecord& p) { p.nextLifeEvent = 1; }},
        {kStory, "lifeUntil", [](PersonRecord& p) { p.lifeUntil = 1; }},
        {kStory, "lastAsk", [](PersonRecord& p) { p.lastAsk = 1; }},
    };
    // A default record has to be empty in all three blocks, since the loop below relies on its
    // single edit being the only difference.
    const PersonRecord fresh;
    EXPECT_TRUE(IsCommunityBlockEmpty(fresh) && IsRelationshipBlockEmpty(fresh) && IsStoryBlockEmpty(fresh));
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        PersonRecord p;
        f.edit(p);
        // Each test must return false for its own block and true for the other two. Setting
        // grudge, for example, expects true, true, false, which also catches a field checked under
        // the wrong block.
        EXPECT_EQ(IsCommunityBlockEmpty(p), f.block != kCommunity);
        EXPECT_EQ(IsRelationshipBlockEmpty(p), f.block != kRelationship);
        EXPECT_EQ(IsStoryBlockEmpty(p), f.block != kStory);
    }
}

}  // namespace
