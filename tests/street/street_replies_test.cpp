#include "street/street_replies.h"

#include "street_scene.h"
#include "runtime/hash.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "world/encounters.h"
#include "world/households.h"
#include "street/street_lines.h"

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
    static uint32_t Variant(uint32_t id) { return HashVariant4(id); }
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
        const char* text;
    };
    // Identities 1..8 in turn, reply hash h = HashMix32(131 x identity):
    // h & 3 is 2, 1, 0, 2 for identities 1..4, the calm line they say.
    const Case cases[] = {
        // cut 24 - 40 / 6 = 18: 60 - 18 = 42 above the floor 40 * 3 / 5 = 24.
        {"angry and hurt", 60, 40, 0, false, false, 42, 2, true, true, "Anlastik. Biraz sakinlik iyi gelir."},
        {"angry", 30, 0, 0, false, false, 6, 2, true, true, "Peki CJ. Bir daha boyle konusma."},
        // cut 16, floor 30: 100 - 16 = 84, still too angry to count as calmed.
        {"furious", 100, 50, 0, false, false, 84, 2, false, true, "Tamam, uzatmayalim. Sen yoluna, ben yoluma."},
        {"calm, held by a task", 0, 0, 0, true, false, 0, 2, true, true, "Anlastik. Biraz sakinlik iyi gelir."},
        {"calm", 0, 0, 0, false, false, 0, 2, false, false, "Bir sorun yok. Iyi gunler."},
        {"twice", 60, 0, 0, false, true, 60, 3, false, false, "Az once de aynisini soyledin. Artik sana inanmiyorum."},
        {"too hurt", 60, 55, 0, false, false, 60, 3, false, false,
         "Az once de aynisini soyledin. Artik sana inanmiyorum."},
        {"at feud", 60, 0, 1, false, false, 60, 3, false, false,
         "Az once de aynisini soyledin. Artik sana inanmiyorum."},
    };
    uint32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord& p = AddPersonRecord(world, 0);
        ASSERT_EQ(p.id, ++id);
        p.anger = c.anger;
        p.grievance = c.grievance;
        p.feud = c.feud;
        p.lastReaction = 4;
        StreetEncounter e = Fresh(p.id);
        e.defused = c.defusedBefore ? 1 : 0;
        e.talkClosed = 1;
        StreetReply r = Reply(p, e, DEFUSE, kCivilian, true, 0, c.task);
        EXPECT_EQ(r.text, c.text);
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
    // sooner): identity 1 has variant 0 and reply hash h = HashMix32(131) =
    // 0x8D233896 (h % 6 = 4, h % 3 = 1, h & 1 = 0); identity 9, the first of
    // variant 3, has h = HashMix32(1179) = 0xAFF9F115 (h % 6 = 5, h % 3 = 2,
    // h & 1 = 1).
    const uint32_t calmId = 1;
    const uint32_t braveId = 9;
    ASSERT_EQ(Variant(calmId), 0u);
    ASSERT_EQ(Variant(braveId), 3u);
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
        const char* text;
    };
    const Case cases[] = {
        // grievance 14; affinity -16 - 1; anger 25 + 14 / 5.
        {"a stranger", calmId, kCivilian, true, 0, 0, false, 14, 27, -17, 3, false, "Bugun benimle ugrasma!"},
        {"a brave stranger", braveId, kCivilian, true, 0, 0, false, 14, 27, -17, 4, false, "O lafi sana yedirecegim!"},
        {"a brave stranger, armed", braveId, kCivilian, false, 0, 0, false, 14, 27, -17, 3, false,
         "Hadi, isine bak. Basimi agritma."},
        {"an angry stranger", calmId, kCivilian, true, 0, 40, false, 14, 67, -17, 4, true,
         "Gel buraya! Simdi hesaplasacagiz."},
        {"an angry stranger, armed", calmId, kCivilian, false, 0, 40, false, 14, 67, -17, 3, true,
         "Uzak dur benden! Son kez soyluyorum."},
        {"a known person, first time, furious", braveId, kCivilian, true, 1, 90, false, 14, 100, -17, 3, true,
         "Bu ne simdi? Seni anlayamiyorum."},
        {"a police officer", calmId, kPolice, false, 0, 0, false, 14, 27, -17, 3, false, "Beni sinama. Bu son uyari."},
        {"a known police officer", calmId, kPolice, false, 1, 0, false, 14, 27, -17, 3, false,
         "CJ? Ciddi misin sen? Bunu bir daha yapma."},
        {"a gang member", calmId, kBallas, false, 0, 0, false, 14, 27, -17, 3, false,
         "Sabrimi tasirma. Bir daha deneme."},
        // After a Defuse: grievance 36; affinity -16 - 3; anger 25 + 15 + 7 =
        // 47, not yet 50 for a fight.
        {"after a Defuse", calmId, kCivilian, true, 0, 0, true, 36, 47, -19, 3, false, "Bugun benimle ugrasma!"},
        {"after a Defuse, already angry", calmId, kCivilian, true, 0, 5, true, 36, 52, -19, 4, true,
         "Gel buraya! Simdi hesaplasacagiz."},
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
        StreetReply r = Reply(p, e, PROVOKE, c.pedType, c.unarmed);
        EXPECT_EQ(r.text, c.text);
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
    // base by tone (3, 3, 2, 4, 4) + the identity's hash bit HashMix32(7 x
    // identity + 3) & 1 + 1 for a timid person (variant 0) - 1 for a brave
    // one (variant 3), within 2..5; police 3. The blocking line takes the
    // hash h of the last reply: talkCount and streetTalks T - 1, so
    // h = HashMix32(8 x (T - 1) + 131 x identity).
    struct Case {
        const char* what;
        int32_t pedType;
        uint32_t id;
        uint32_t variant;  // and the hash bit in the name
        uint32_t threshold;
        const char* text;
    };
    const Case cases[] = {
        // h = 0x392C14E0, h & 1 = 0.
        {"brave gang member, bit 0: 2 + 0 + 0 - 1 clamped to 2", kBallas, 12, 3, 2,
         "Bitti. Seninle konusmuyorum artik."},
        {"timid homeless, bit 1: 4 + 1 + 1 clamped to 5", kHomeless, 1, 0, 5, "Yeter. Beni rahat birak."},
        // h = 0x6C44FC1E, h & 1 = 0.
        {"civilian of variant 1, bit 0: 3", kCivilian, 11, 1, 3, "Yeter artik. Seninle bir daha konusmak istemiyorum."},
        // h = 0x5E0B04A4, h & 1 = 0.
        {"brave civilian, bit 1: 3 + 1 - 1", kCivilian, 9, 3, 3, "Yeter artik. Seninle bir daha konusmak istemiyorum."},
        {"medic of variant 2, bit 0: 4", kMedic, 5, 2, 4, "Bu kadar yeter. Bizi rahat birak."},
        {"timid police officer: always 3", kPolice, 1, 0, 3, "Yeter! Tutuklaniyorsun. Eller basinin ustune!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Variant(c.id), c.variant);
        world = ConstructWorld();
        PersonRecord& p = PersonWithId(c.id);
        StreetEncounter e = Fresh(p.id);
        for (uint32_t n = 1; n < c.threshold; ++n) {
            Reply(p, e, PROVOKE, c.pedType, false);
            ASSERT_EQ(p.blocked, 0u) << "after " << n;
        }
        StreetReply r = Reply(p, e, PROVOKE, c.pedType, false);
        EXPECT_EQ(p.blocked, 1u);
        EXPECT_EQ(r.endsTalk, 1);
        EXPECT_EQ(r.arrest, c.pedType == kPolice ? 1 : 0);
        EXPECT_EQ(r.text, c.text);
    }
}

TEST_F(StreetReplyTest, APoliceOfficerWhoKnewCjArrestsHimAndForgetsHim) {
    PersonRecord& p = AddPersonRecord(world, 0);
    p.knowledge = 0x1FF;
    p.journal = 1;
    StreetEncounter e = Fresh(p.id);
    StreetReply first = Reply(p, e, PROVOKE, kPolice, false);
    EXPECT_EQ(first.text, "CJ? Ciddi misin sen? Bunu bir daha yapma.");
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
    EXPECT_EQ(Reply(p, next, PROVOKE, kPolice, false).text, "Seninle isim yok. Uzaklas.");
}

TEST_F(StreetReplyTest, FirstGreetingsByMood) {
    // mood = standing / 4 + h % 31 - space / 3 + base[variant] - anger / 2 +
    // affinity / 3 + 10, base = {25, 10, -6, -18}. Identities 1..6 in turn,
    // each with its first reply's hash h and its variant v worked out:
    // 1: h % 31 = 10, v 0; 2: 19, v 1; 3: 3, v 0; 4: 21, v 0; 5: 11, v 2;
    // 6: 0, v 2.
    // The hello of a warm greeting comes from the civilian chooser: its first
    // pick is h % 12 = 10; then h % 12 = 9 of identity 2 and h % 12 = 0 of
    // identity 3, both still unused. An excuse is line h & 15: 10 for
    // identity 4, 0 for identity 6.
    struct Case {
        const char* what;
        int32_t standing, affinity;
        uint32_t anger, space;
        int32_t mood;
        const char* text;
    };
    const Case cases[] = {
        {"neutral", 0, 0, 0, 0, 0 + 10 + 25 + 10, "STREET_HELLO_10"},
        {"liked", 40, 60, 0, 0, 10 + 19 + 10 + 20 + 10, "STREET_HELLO_9"},
        {"angry", 0, 0, 60, 0, 3 + 25 - 30 + 10, "Selam dostum. Nasil gidiyor?"},
        {"crowded, just below warm", -100, 0, 0, 90, -25 + 21 - 30 + 25 + 10,
         "Eve misafir gelecek. Hazirlik yapmam lazim."},
        {"hated", -100, -60, 100, 100, -25 + 11 - 33 - 6 - 50 - 20 + 10, "Seninle konusmak istemiyorum."},
        {"just above cold", -40, -3, 10, 9, -10 + 0 - 3 - 6 - 5 - 1 + 10,
         "Ocakta yemek var, yakmadan eve yetiseyim. Gorusuruz!"},
    };
    uint32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord& p = AddPersonRecord(world, 0);
        ASSERT_EQ(p.id, ++id);
        p.affinity = c.affinity;
        p.anger = c.anger;
        p.space = c.space;
        StreetEncounter e = Fresh(p.id);
        StreetReply r = Reply(p, e, GREET, kCivilian, true, c.standing);
        EXPECT_EQ(r.text, c.text);
        if (c.mood < -15) {
            EXPECT_EQ(r.reaction, 3u);
        } else if (c.mood < 5) {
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
        const char* text;
    };
    // Identity 1 in a new process each time, so every chooser is new and its
    // first pick is h mod n. A stranger: h = HashMix32(131) = 0x8D233896,
    // h % 12 = 10, h % 8 = 6, h % 5 = 2, h % 4 = 2. Met once: h =
    // HashMix32(154), h & 3 = 3. Met three times: h = HashMix32(200),
    // h & 3 = 1, h % 3 = 1.
    const Case cases[] = {
        {"civilian stranger", kCivilian, 0, 0, 0, 0, "STREET_HELLO_10"},
        {"police stranger", kPolice, 0, 0, 0, 0, "Kimlik sormuyorum, merak etme. Ne istiyorsun?"},
        {"gang stranger", kBallas, 0, 0, 0, 0, "Yuzun tanidik geliyor. Grove'dan misin sen?"},
        {"homeless stranger", kHomeless, 0, 0, 0, 0, "Kimse durup konusmaz benimle. Sen farklisin."},
        {"medic stranger", kMedic, 0, 0, 0, 0, "Yaralanan var mi? Yoksa acele etmem gerek."},
        {"Grove stranger", kGrove, 0, 0, 0, 0, "AMBIENT_GROVE_6"},
        {"known", kCivilian, 1, 0, 1, 0, "Bak kim gelmis! Nasil gidiyor CJ?"},
        {"close friend", kGrove, 1, 0, 3, 8, "Kardesim CJ! Keyfin yerinde mi?"},
        {"partner", kCivilian, 1, 3, 3, 8, "Hey yakisikli! Seni ozledim."},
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
        ASSERT_EQ(p.id, 1u);
        StreetEncounter e = Fresh(p.id);
        StreetReply r = Reply(p, e, GREET, c.pedType);
        EXPECT_EQ(r.reaction, 1u);
        EXPECT_EQ(r.text, c.text);
    }
}

TEST_F(StreetReplyTest, TheBudgetCountsRepliesAndTheNextGreetIsTheExcuse) {
    // A stranger whose budget is exactly 2: identity 1, HashMix32(0 x 17 + 1)
    // & 3 = 0; liked enough for a warm first greeting.
    PersonRecord& p = PersonWithId(1);
    p.affinity = 60;
    StreetEncounter e = Fresh(p.id);
    EXPECT_EQ(Reply(p, e, GREET).reaction, 1u);
    EXPECT_EQ(e.budget, 2u);
    EXPECT_EQ(Reply(p, e, GREET).reaction, 1u);
    // h = HashMix32(2 x 7 + 1 x 23 + 131 + 2), h & 15 = 2.
    StreetReply third = Reply(p, e, GREET);
    EXPECT_EQ(third.text, "Cocugu almaya gidecegim. Kendine iyi bak.");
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
    // A single timid civilian, liked and met often, in one encounter after
    // another: identity 1, a man, variant 0, HashMix32(1 + 811) & 3 = 3 (a
    // single household, so no spouse or child). The name comes on the first
    // fact reply: talkCount 1, encounters 6, streetTalks 1, h =
    // HashMix32(7 + 138 + 131 + 1), h % 3 = 2: "INTRO_NAME_2". The names, job
    // and age inside the lines are the household generator's (from H =
    // HashMix32(1): Ivan Z. Ramirez, 44, Guvenlikci; mother Bianca P.,
    // father Kevin A., brother Mario E.); until it generates them they are
    // taken from its family view, and the lines around them are pinned here.
    PersonRecord& p = PersonWithId(1);
    ASSERT_EQ(p.householdKind, 1u);
    p.affinity = 60;
    p.encounters = 5;
    const FamilyView family = BuildFamilyView(p);
    struct Step {
        const char* what;
        std::string text;
        uint32_t knowledgeAfter;
    };
    const Step steps[] = {
        {"name", "Bana " + family[0].name + " derler. Sen de CJ'sin, de\xC4\x9Fil mi?", 0x001},
        {"job", family[0].job + " olarak calisiyorum. Gecinip gidiyoruz.", 0x003},
        {"sibling", "Kardesimin adi " + family[4].name + ". Bir ara yine anlatirim.", 0x043},
        {"mother", "Annemin adi " + family[1].name + ". Bir ara yine anlatirim.", 0x04B},
        {"father", "Babamin adi " + family[2].name + ". Bir ara yine anlatirim.", 0x05B},
        {"age, once every relative is known",
         "San Andreas'ta buyudum. " + std::to_string(family[0].age) + " yasindayim; daha yapacak cok is var.", 0x15F},
        {"the whole family", "Aileyi de tanidin artik! Bir gun daha uzun otururuz.", 0x15F},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        StreetEncounter e = Fresh(p.id);
        e.budget = 7;
        ASSERT_EQ(Reply(p, e, GREET).reaction, 1u);  // the hello
        StreetReply fact = Reply(p, e, GREET);
        EXPECT_EQ(fact.text, step.text);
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
        // Line 11 for a close friend, its stand-in line 6 for anyone else.
        EXPECT_EQ(r.text, friendly ? "Bir gun isim duserse sana sorabilir miyim, dostum?"
                                   : "Benim gibi sakin bir gun isteyen cok kisi vardir.");
        EXPECT_EQ(r.lineKind, friendly ? 8u : 0u);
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
        StreetReply r = Reply(p, e, GREET);
        EXPECT_EQ(p.journal, toldBefore ? 0 : 1);
        EXPECT_EQ(r.becameContact, toldBefore ? 0 : 1);
        if (!toldBefore) {
            // Identity 2: h = HashMix32(1 x 7 + 3 x 23 + 2 x 131), h % 3 = 0.
            ASSERT_EQ(p.id, 2u);
            EXPECT_EQ(r.text, "INTRO_CONTACT_OFFER");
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
