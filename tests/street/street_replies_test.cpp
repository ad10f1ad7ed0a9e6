#include "street/street_replies.h"

#include <functional>

#include "runtime/hash.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "street/street_lines.h"
#include "street_scene.h"
#include "world/encounters.h"
#include "world/households.h"

namespace {

constexpr int32_t kMedic = 18;
constexpr int32_t kHomeless = 21;

// Replies built on records of the World, without peds: the rules alone.
class StreetReplyTest : public StreetScene {
protected:
    // The record of identity id, adding records up to it.
    static PersonRecord& PersonWithId(uint32_t id) {
        while (world.persons.size() < id) AddPersonRecord(world, 0);
        return world.persons[id - 1];
    }
    // The first identity from `from` on that satisfies the test.
    static uint32_t FirstId(const std::function<bool(uint32_t)>& test, uint32_t from = 1) {
        uint32_t id = from;
        while (!test(id)) ++id;
        return id;
    }
    static uint32_t Variant(uint32_t id) { return HashVariant4(id); }
    static uint32_t H(const PersonRecord& p, const StreetEncounter& e) {
        return HashMix32(e.talkCount * 7 + p.encounters * 23 + p.id * 131 + p.streetTalks);
    }
    static StreetEncounter Fresh(uint32_t id) {
        StreetEncounter e;
        RestartStreetEncounter(e, id);
        return e;
    }
    static StreetReply Reply(PersonRecord& p, StreetEncounter& e, StreetAction action, int32_t pedType = kCivilian,
                             bool unarmed = true, int32_t standing = 0, bool task = false) {
        return BuildStreetReply(p, e, action, unarmed, pedType, standing, task);
    }
};

TEST_F(StreetReplyTest, DefuseCalmsOncePerEncounter) {
    struct Case {
        const char* what;
        uint32_t anger, grievance, feud;
        bool task, defusedBefore;
        uint32_t angerAfter, reaction;
        bool calmed, ends;
        const char* text;  // null: a calm line by the hash
    };
    const Case cases[] = {
        // cut 24 - 40 / 6 = 18: 60 - 18 = 42 above the floor 40 * 3 / 5 = 24.
        {"angry and hurt", 60, 40, 0, false, false, 42, 2, true, true, nullptr},
        {"angry", 30, 0, 0, false, false, 6, 2, true, true, nullptr},
        // cut 16, floor 30: 100 - 16 = 84, still too angry to count as calmed.
        {"furious", 100, 50, 0, false, false, 84, 2, false, true, nullptr},
        {"calm, held by a task", 0, 0, 0, true, false, 0, 2, true, true, nullptr},
        {"calm", 0, 0, 0, false, false, 0, 2, false, false, "Bir sorun yok. Iyi gunler."},
        {"twice", 60, 0, 0, false, true, 60, 3, false, false, "Az once de aynisini soyledin. Artik sana inanmiyorum."},
        {"too hurt", 60, 55, 0, false, false, 60, 3, false, false,
         "Az once de aynisini soyledin. Artik sana inanmiyorum."},
        {"at feud", 60, 0, 1, false, false, 60, 3, false, false,
         "Az once de aynisini soyledin. Artik sana inanmiyorum."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.anger = c.anger;
        p.grievance = c.grievance;
        p.feud = c.feud;
        p.lastReaction = 4;
        StreetEncounter e = Fresh(p.id);
        e.defused = c.defusedBefore ? 1 : 0;
        e.talkClosed = 1;
        uint32_t h = H(p, e);
        StreetReply r = Reply(p, e, DEFUSE, kCivilian, true, 0, c.task);
        EXPECT_EQ(r.text, c.text != nullptr ? std::string(c.text) : std::string(kCalmLines[h & 3]));
        EXPECT_EQ(p.anger, c.angerAfter);
        EXPECT_EQ(r.reaction, c.reaction);
        EXPECT_EQ(r.calmed, c.calmed ? 1 : 0);
        EXPECT_EQ(r.endsTalk, c.ends ? 1 : 0);
        EXPECT_EQ(r.lineKind, 10u);
        EXPECT_EQ(p.lastReaction, c.reaction == 2 ? 2u : 4u);  // disbelief leaves it
        EXPECT_EQ(e.talkCount, 0u);
        EXPECT_EQ(p.streetTalks, 0u);
        if (c.reaction == 2) {
            EXPECT_EQ(e.talkClosed, c.ends ? 1 : 0);  // "no problem" reopens the talk
        }
    }
}

TEST_F(StreetReplyTest, ProvocationsByToneAndTemper) {
    // Identities of a known temperament (variant 3 is brave, and fights
    // sooner).
    const uint32_t calmId = FirstId([](uint32_t id) { return Variant(id) != 3; });
    const uint32_t braveId = FirstId([](uint32_t id) { return Variant(id) == 3; });
    struct Case {
        const char* what;
        uint32_t id;
        int32_t pedType;
        bool unarmed;
        uint32_t knowledge, anger;
        bool defusedBefore;
        uint32_t grievanceAfter, angerAfter;
        int32_t affinityAfter;
        uint32_t reaction;
        bool ends;
        std::function<std::string(uint32_t)> text;
    };
    const Case cases[] = {
        // grievance 14; affinity -16 - 1; anger 25 + 14 / 5.
        {"a stranger", calmId, kCivilian, true, 0, 0, false, 14, 27, -17, 3, false,
         [](uint32_t h) { return kAnnoyedLines[h % 6]; }},
        {"a brave stranger", braveId, kCivilian, true, 0, 0, false, 14, 27, -17, 4, false,
         [](uint32_t h) { return kFightLines[h % 3]; }},
        {"a brave stranger, armed", braveId, kCivilian, false, 0, 0, false, 14, 27, -17, 3, false,
         [](uint32_t h) { return kAnnoyedLines[h % 6]; }},
        {"an angry stranger", calmId, kCivilian, true, 0, 40, false, 14, 67, -17, 4, true,
         [](uint32_t h) { return kFightLines[h % 3]; }},
        {"an angry stranger, armed", calmId, kCivilian, false, 0, 40, false, 14, 67, -17, 3, true,
         [](uint32_t) { return std::string("Uzak dur benden! Son kez soyluyorum."); }},
        {"a known person, first time, furious", braveId, kCivilian, true, 1, 90, false, 14, 100, -17, 3, true,
         [](uint32_t h) { return FirstProvocationLine(TONE_CIVILIAN, h); }},
        {"a police officer", calmId, kPolice, false, 0, 0, false, 14, 27, -17, 3, false,
         [](uint32_t h) { return kPoliceWarningLines[h & 1]; }},
        {"a known police officer", calmId, kPolice, false, 1, 0, false, 14, 27, -17, 3, false,
         [](uint32_t h) { return FirstProvocationLine(TONE_POLICE, h); }},
        {"a gang member", calmId, kBallas, false, 0, 0, false, 14, 27, -17, 3, false,
         [](uint32_t h) { return kGangWarningLines[h & 1]; }},
        // After a Defuse: grievance 36; affinity -16 - 3; anger 25 + 15 + 7 =
        // 47, not yet 50 for a fight.
        {"after a Defuse", calmId, kCivilian, true, 0, 0, true, 36, 47, -19, 3, false,
         [](uint32_t h) { return kAnnoyedLines[h % 6]; }},
        {"after a Defuse, already angry", calmId, kCivilian, true, 0, 5, true, 36, 52, -19, 4, true,
         [](uint32_t h) { return kFightLines[h % 3]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = ConstructWorld();
        PersonRecord& p = PersonWithId(c.id);
        p.knowledge = c.knowledge;
        p.anger = c.anger;
        p.romanceLevel = 2;
        StreetEncounter e = Fresh(p.id);
        e.defused = c.defusedBefore ? 1 : 0;
        uint32_t h = H(p, e);
        StreetReply r = Reply(p, e, PROVOKE, c.pedType, c.unarmed);
        EXPECT_EQ(r.text, c.text(h));
        EXPECT_EQ(p.grievance, c.grievanceAfter);
        EXPECT_EQ(p.anger, c.angerAfter);
        EXPECT_EQ(p.affinity, c.affinityAfter);
        EXPECT_EQ(r.reaction, c.reaction);
        EXPECT_EQ(p.lastReaction, c.reaction);
        EXPECT_EQ(r.endsTalk, c.ends ? 1 : 0);
        EXPECT_EQ(e.talkClosed, c.ends || c.reaction == 4 ? 1 : 0);
        EXPECT_EQ(e.mustGo, 1);
        EXPECT_EQ(e.mustGoCount, 1u);
        EXPECT_EQ(e.provokedAfterDefuse, c.defusedBefore ? 1 : 0);
        EXPECT_EQ(p.provocations, 1u);
        EXPECT_EQ(p.romanceLevel, 0u);
        EXPECT_EQ(p.lastInteraction, 6u);
        EXPECT_EQ(p.blocked, 0u);
        EXPECT_EQ(e.talkCount, 1u);
    }
}

TEST_F(StreetReplyTest, PersonsBlockAfterTheirNumberOfProvocations) {
    // base by tone (3, 3, 2, 4, 4) + the identity's hash bit + 1 for a timid
    // person (variant 0) - 1 for a brave one (variant 3), within 2..5; police 3.
    auto withBit = [](uint32_t variant, uint32_t bit) {
        return FirstId([=](uint32_t id) { return Variant(id) == variant && (HashMix32(id * 7 + 3) & 1) == bit; });
    };
    struct Case {
        const char* what;
        int32_t pedType;
        uint32_t id;
        uint32_t threshold;
    };
    const Case cases[] = {
        {"brave gang member, bit 0: 2 + 0 + 0 - 1 clamped to 2", kBallas, withBit(3, 0), 2},
        {"timid homeless, bit 1: 4 + 1 + 1 clamped to 5", kHomeless, withBit(0, 1), 5},
        {"civilian of variant 1, bit 0: 3", kCivilian, withBit(1, 0), 3},
        {"brave civilian, bit 1: 3 + 1 - 1", kCivilian, withBit(3, 1), 3},
        {"medic of variant 2, bit 0: 4", kMedic, withBit(2, 0), 4},
        {"timid police officer: always 3", kPolice, withBit(0, 1), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = ConstructWorld();
        PersonRecord& p = PersonWithId(c.id);
        StreetEncounter e = Fresh(p.id);
        for (uint32_t n = 1; n < c.threshold; ++n) {
            Reply(p, e, PROVOKE, c.pedType, false);
            ASSERT_EQ(p.blocked, 0u) << "after " << n;
        }
        uint32_t h = H(p, e);
        StreetReply r = Reply(p, e, PROVOKE, c.pedType, false);
        EXPECT_EQ(p.blocked, 1u);
        EXPECT_EQ(r.endsTalk, 1);
        EXPECT_EQ(r.arrest, c.pedType == kPolice ? 1 : 0);
        EXPECT_EQ(r.text, c.pedType == kPolice ? std::string(kArrestLine)
                                               : std::string(BlockingLine(ToneOfPedType(c.pedType), h)));
    }
}

TEST_F(StreetReplyTest, APoliceOfficerWhoKnewCjArrestsHimAndForgetsHim) {
    PersonRecord& p = AddPersonRecord(world, 0);
    p.knowledge = 0x1FF;
    p.journal = 1;
    StreetEncounter e = Fresh(p.id);
    uint32_t h = H(p, e);
    StreetReply first = Reply(p, e, PROVOKE, kPolice, false);
    EXPECT_EQ(first.text, FirstProvocationLine(TONE_POLICE, h));
    Reply(p, e, PROVOKE, kPolice, false);
    EXPECT_EQ(p.knowledge, 0x1FFu);
    StreetReply third = Reply(p, e, PROVOKE, kPolice, false);
    EXPECT_EQ(third.text, "Yeter! Tutuklaniyorsun. Eller basinin ustune!");
    EXPECT_EQ(third.arrest, 1);
    EXPECT_EQ(third.reaction, 3u);
    EXPECT_EQ(third.contactRemoved, 1);
    EXPECT_EQ(p.blocked, 1u);
    EXPECT_EQ(p.knowledge, 0u);
    EXPECT_EQ(p.journal, 0);

    // Blocked: a Greet or a Defuse gets a refusal and changes nothing.
    for (StreetAction action : {GREET, DEFUSE}) {
        SCOPED_TRACE(action);
        PersonRecord before = p;
        StreetEncounter fresh = Fresh(p.id);
        StreetReply r = Reply(p, fresh, action, kPolice, false);
        EXPECT_EQ(r.text, "Seninle isim yok. Uzaklas.");
        EXPECT_EQ(r.reaction, 3u);
        EXPECT_EQ(p.lastReaction, before.lastReaction);
        EXPECT_EQ(p.streetTalks, before.streetTalks);
        EXPECT_EQ(p.anger, before.anger);
        EXPECT_EQ(fresh.talkCount, 0u);
    }
    // A Provoke on it: a refusal, or a fight line when it fights.
    StreetEncounter next = Fresh(p.id);
    uint32_t hp = H(p, next);
    EXPECT_EQ(Reply(p, next, PROVOKE, kPolice, false).text, RefusalLine(TONE_POLICE, hp));
}

TEST_F(StreetReplyTest, FirstGreetingsByMood) {
    // mood = standing / 4 + h % 31 - space / 3 + base[variant] - anger / 2 +
    // affinity / 3 + 10, base = {25, 10, -6, -18}. Identities 1..6 in turn,
    // each with its first reply's hash h and its variant v worked out:
    // 1: h % 31 = 10, v 0; 2: 19, v 1; 3: 3, v 0; 4: 21, v 0; 5: 11, v 2;
    // 6: 0, v 2.
    struct Case {
        const char* what;
        int32_t standing, affinity;
        uint32_t anger, space;
        int32_t mood;
    };
    const Case cases[] = {
        {"neutral", 0, 0, 0, 0, 0 + 10 + 25 + 10},
        {"liked", 40, 60, 0, 0, 10 + 19 + 10 + 20 + 10},
        {"angry", 0, 0, 60, 0, 3 + 25 - 30 + 10},
        {"crowded, just below warm", -100, 0, 0, 90, -25 + 21 - 30 + 25 + 10},
        {"hated", -100, -60, 100, 100, -25 + 11 - 33 - 6 - 50 - 20 + 10},
        {"just above cold", -40, -3, 10, 9, -10 + 0 - 3 - 6 - 5 - 1 + 10},
    };
    constexpr int32_t kBase[] = {25, 10, -6, -18};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.affinity = c.affinity;
        p.anger = c.anger;
        p.space = c.space;
        StreetEncounter e = Fresh(p.id);
        uint32_t h = H(p, e);
        ASSERT_EQ(c.standing / 4 + static_cast<int32_t>(h % 31) - static_cast<int32_t>(c.space / 3) +
                      kBase[Variant(p.id)] - static_cast<int32_t>(c.anger / 2) + c.affinity / 3 + 10,
                  c.mood);
        StreetReply r = Reply(p, e, GREET, kCivilian, true, c.standing);
        if (c.mood < -15) {
            EXPECT_EQ(r.text, "Seninle konusmak istemiyorum.");
            EXPECT_EQ(r.reaction, 3u);
        } else if (c.mood < 5) {
            EXPECT_EQ(r.text, ExcuseLine(h));
            EXPECT_EQ(r.reaction, 2u);
        } else {
            EXPECT_EQ(r.reaction, 1u);
            EXPECT_EQ(r.lineKind, 1u);
            EXPECT_EQ(p.affinity, std::min(c.affinity + 7, 100));
            EXPECT_EQ(p.anger, c.anger > 8 ? c.anger - 8 : 0u);
            EXPECT_EQ(p.encounters, 1u);
            EXPECT_EQ(p.meetings, 1u);
            EXPECT_EQ(p.lastInteraction, 1u);
        }
        if (c.mood < 5) {
            EXPECT_EQ(r.endsTalk, 1);
            EXPECT_EQ(r.lineKind, 2u);
            EXPECT_EQ(e.talkClosed, 1);
            EXPECT_EQ(e.mustGo, 1);
            EXPECT_EQ(p.affinity, c.affinity);
            EXPECT_EQ(p.encounters, 0u);
        }
        EXPECT_EQ(p.lastReaction, r.reaction);
    }
}

TEST_F(StreetReplyTest, HellosByToneAndAcquaintance) {
    struct Case {
        const char* what;
        int32_t pedType;
        uint32_t knowledge, romance, encounters, familiarity;
        std::function<std::string(uint32_t)> text;  // of the reply hash
    };
    const Case cases[] = {
        {"civilian stranger", kCivilian, 0, 0, 0, 0,
         [](uint32_t h) { return StrangerHelloLine(TONE_CIVILIAN, h % 12); }},
        {"police stranger", kPolice, 0, 0, 0, 0, [](uint32_t h) { return StrangerHelloLine(TONE_POLICE, h % 5); }},
        {"gang stranger", kBallas, 0, 0, 0, 0, [](uint32_t h) { return StrangerHelloLine(TONE_GANG, h % 5); }},
        {"homeless stranger", kHomeless, 0, 0, 0, 0, [](uint32_t h) { return StrangerHelloLine(TONE_STREET, h % 5); }},
        {"medic stranger", kMedic, 0, 0, 0, 0, [](uint32_t h) { return StrangerHelloLine(TONE_EMERGENCY, h % 4); }},
        {"Grove stranger", kGrove, 0, 0, 0, 0, [](uint32_t h) { return kGroveStrangerLines[h % 8]; }},
        {"known", kCivilian, 1, 0, 1, 0, [](uint32_t h) { return kKnownHelloLines[h & 3]; }},
        {"close friend", kGrove, 1, 0, 3, 8, [](uint32_t h) { return kFriendHelloLines[h & 3]; }},
        {"partner", kCivilian, 1, 3, 3, 8, [](uint32_t h) { return kPartnerHelloLines[h % 3]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        PersonRecord& p = AddPersonRecord(world, 1);
        p.affinity = 60;  // a warm greeting whatever the hash: mood >= 20 - 18 + 10
        p.knowledge = c.knowledge;
        p.romanceLevel = c.romance;
        p.encounters = c.encounters;
        p.familiarity = c.familiarity;
        p.journal = c.knowledge ? 1 : 0;
        StreetEncounter e = Fresh(p.id);
        uint32_t h = H(p, e);  // the choosers are new: their first pick is h mod n
        StreetReply r = Reply(p, e, GREET, c.pedType);
        EXPECT_EQ(r.reaction, 1u);
        EXPECT_EQ(r.text, c.text(h));
    }
}

TEST_F(StreetReplyTest, TheBudgetCountsRepliesAndTheNextGreetIsTheExcuse) {
    // A stranger whose budget is exactly 2 (its hash part 0), liked enough for
    // a warm first greeting.
    uint32_t id = FirstId([](uint32_t n) { return (HashMix32(n) & 3) == 0; });
    PersonRecord& p = PersonWithId(id);
    p.affinity = 60;
    StreetEncounter e = Fresh(p.id);
    EXPECT_EQ(Reply(p, e, GREET).reaction, 1u);
    EXPECT_EQ(e.budget, 2u);
    EXPECT_EQ(Reply(p, e, GREET).reaction, 1u);
    uint32_t h = H(p, e);
    StreetReply third = Reply(p, e, GREET);
    EXPECT_EQ(third.text, ExcuseLine(h));
    EXPECT_EQ(third.reaction, 2u);
    EXPECT_EQ(third.endsTalk, 1);
    EXPECT_EQ(e.talkClosed, 1);
    EXPECT_EQ(e.mustGo, 1);
    // The talk is closed: the reply model itself gives no more.
    StreetReply fourth = Reply(p, e, GREET);
    EXPECT_EQ(fourth.reaction, 0u);
    EXPECT_TRUE(fourth.text.empty());
    EXPECT_EQ(e.talkCount, 3u);

    // A partner leaves with her own goodbye; grievance 50 ends a talk at once.
    PersonRecord& partner = AddPersonRecord(world, 1);
    partner.romanceLevel = 3;
    partner.grievance = 50;
    StreetEncounter pe = Fresh(partner.id);
    EXPECT_EQ(Reply(partner, pe, GREET).text, "ROMANCE_GOODBYE");
}

TEST_F(StreetReplyTest, FactsAreToldOnePerEncounterInTheirOrder) {
    // A single timid civilian (variant 0: no spouse or child in its family),
    // liked and met often, in one encounter after another.
    uint32_t id = FirstId([](uint32_t n) { return Variant(n) == 0 && (HashMix32(n + 811) & 3) != 0; });
    PersonRecord& p = PersonWithId(id);
    ASSERT_EQ(p.householdKind, 1u);
    p.affinity = 60;
    p.encounters = 5;
    const FamilyView family = BuildFamilyView(p);
    struct Step {
        const char* what;
        std::function<std::string(uint32_t)> text;
        uint32_t knowledgeAfter;
    };
    const Step steps[] = {
        {"name", [&](uint32_t h) { return TextWithArgument(kIntroNameKeys[h % 3], family[0].name); }, 0x001},
        {"job", [&](uint32_t) { return JobLine(family[0].job); }, 0x003},
        {"sibling", [&](uint32_t) { return RelativeLine(REL_SIBLING, family[4].name); }, 0x043},
        {"mother", [&](uint32_t) { return RelativeLine(REL_MOTHER, family[1].name); }, 0x04B},
        {"father", [&](uint32_t) { return RelativeLine(REL_FATHER, family[2].name); }, 0x05B},
        {"age, once every relative is known", [&](uint32_t) { return AgeLine(family[0].age); }, 0x15F},
        {"the whole family", [](uint32_t) { return std::string(kWholeFamilyToldLine); }, 0x15F},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        StreetEncounter e = Fresh(p.id);
        e.budget = 7;
        ASSERT_EQ(Reply(p, e, GREET).reaction, 1u);  // the hello
        uint32_t h = H(p, e);
        StreetReply fact = Reply(p, e, GREET);
        EXPECT_EQ(fact.text, step.text(h));
        EXPECT_EQ(p.knowledge, step.knowledgeAfter);
        EXPECT_EQ(e.factTold, 1);
        // One fact an encounter: the next reply is small talk.
        uint32_t knowledge = p.knowledge;
        StreetReply more = Reply(p, e, GREET);
        EXPECT_EQ(p.knowledge, knowledge);
        EXPECT_EQ(more.reaction, 1u);
        EXPECT_NE(more.text, fact.text);
    }
}

TEST_F(StreetReplyTest, AStrangerNotReadyForItsNameKeepsItsBoundary) {
    PersonRecord& p = AddPersonRecord(world, 0);
    p.affinity = 40;
    p.anger = 30;  // still too angry to tell its name after two replies (-5 each)
    p.encounters = 4;
    StreetEncounter e = Fresh(p.id);
    e.talkCount = 1;
    e.budget = 7;
    StreetReply r = Reply(p, e, GREET);
    EXPECT_EQ(r.text.rfind("INTRO_BOUNDARY_", 0), 0u);
    EXPECT_EQ(p.knowledge, 0u);
    EXPECT_EQ(p.familiarity, 1u);  // counted once in the encounter
    Reply(p, e, GREET);
    EXPECT_EQ(p.familiarity, 1u);
}

TEST_F(StreetReplyTest, TheFavourSmallTalkIsForCloseFriendsOnly) {
    for (bool friendly : {false, true}) {
        SCOPED_TRACE(friendly);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.knowledge = 0x1FF;  // everything told
        p.affinity = friendly ? 60 : 30;
        p.encounters = friendly ? 3 : 1;
        p.familiarity = 8;
        p.journal = 1;
        StreetEncounter e = Fresh(p.id);
        e.talkCount = 1;
        e.budget = 7;
        e.toldFlags = kToldFamilyStep;
        e.lineVariants = FreshVariantState{0x7FF, 0};  // only the favour line is left
        StreetReply r = Reply(p, e, GREET);
        const SmallTalkLine& line = kSmallTalkLines[friendly ? kFavourSmallTalk : kFavourStandIn];
        EXPECT_EQ(r.text, line.text);
        EXPECT_EQ(r.lineKind, line.lineKind);
    }
}

TEST_F(StreetReplyTest, APersonBecomesAContactInATalkThatToldNothingNew) {
    // Known by name, job and age; met three times (enough for every
    // variant), familiarity 4 + 1 for this talk, affinity 27 + 5.
    for (bool toldBefore : {true, false}) {
        SCOPED_TRACE(toldBefore);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.knowledge = 0x1FF;
        p.encounters = 3;
        p.familiarity = 4;
        p.affinity = 27;
        StreetEncounter e = Fresh(p.id);
        e.talkCount = 1;
        e.budget = 7;
        e.toldFlags = kToldFamilyStep;
        e.factTold = toldBefore ? 1 : 0;  // something was told earlier in this talk
        uint32_t h = H(p, e);
        StreetReply r = Reply(p, e, GREET);
        EXPECT_EQ(p.journal, toldBefore ? 0 : 1);
        EXPECT_EQ(r.becameContact, toldBefore ? 0 : 1);
        if (!toldBefore) {
            EXPECT_EQ(r.text, kContactOfferKeys[h % 3]);
        }
        EXPECT_EQ(r.becameFriend, 0);
    }
}

TEST_F(StreetReplyTest, StreetLinesAllHaveCatalogRows) {
    languageIndex = 3;  // English: every Turkish line and key must change
    for (const std::string& line : AllStreetLines()) {
        SCOPED_TRACE(line);
        EXPECT_NE(TextForKey(line), line);
    }
    // The composed lines go through the catalog's patterns.
    EXPECT_EQ(TextForKey(JobLine("Tamirci")),
              TextWithArgument("{0} olarak calisiyorum. Gecinip gidiyoruz.", "Tamirci"));
    EXPECT_NE(TextForKey(RelativeLine(REL_CHILD, "Ana R. Lopez")).find("Ana R. Lopez"), std::string::npos);
    EXPECT_NE(TextForKey(AgeLine(44)), AgeLine(44));
}

}  // namespace
