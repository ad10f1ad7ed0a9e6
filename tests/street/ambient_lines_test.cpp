#include "street/ambient_lines.h"

#include <string>
#include <vector>

#include "street_scene.h"
#include "runtime/fresh_variant.h"
#include "runtime/settings.h"
#include "world/encounters.h"
#include "phone/phone_state.h"
#include "sim/sim_draw.h"

namespace {

class AmbientLinesTest : public StreetScene {
protected:
    // A ped 10 m ahead, registered, with the ambient state fresh (the tick may
    // have let it speak while it was registered).
    int32_t PlaceSpeaker(int32_t type = kCivilian, float y = 10.0f) {
        int32_t slot = Place(0, y, type);
        sim::RunFrames(20);
        EXPECT_NE(IdOf(slot), 0u);
        Quiet();
        return slot;
    }
    static void Quiet() {
        ResetAmbientLinesForNewProcess();
        HideSubtitle();
        subtitle.endTick = 0;
        interactionCooldownTick = 0;
    }
    // One ambient pass at tick `now`.
    static std::string PassAt(uint64_t now) {
        sim::OsState().tick = now;
        ambientState.nextAmbientTick = 0;
        subtitle.endTick = 0;
        subtitle.text.clear();
        UpdateAmbientLines(Pool(), Player());
        return subtitle.text;
    }
};

// Worked by hand from the chooser's rule; a fresh state is {0, 31}.
TEST_F(AmbientLinesTest, FreshVariantCyclesWithoutRepeats) {
    struct Step {
        uint32_t usedBefore;
        uint32_t lastBefore;
        uint32_t n;
        uint32_t seed;
        uint32_t index;
        uint32_t usedAfter;
        uint32_t lastAfter;
    };
    const Step steps[] = {
        {0, 31, 3, 0, 0, 1, 0},     // the seed's own index
        {1, 0, 3, 0, 1, 3, 1},      // 0 used: the next
        {3, 1, 3, 0, 2, 7, 2},      // the last free one
        {7, 2, 3, 2, 0, 1, 0},      // a new cycle never starts on the last index
        {0, 31, 1, 9, 0, 1, 0},     // one variant repeats
        {1, 0, 1, 9, 0, 1, 0},      // and keeps repeating
        {0, 31, 40, 35, 5, 32, 5},  // more than 30 count as 30: 35 mod 30
        {2, 0, 2, 0, 1, 2, 1},      // the only free index is the last one: the one after it
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("n " + std::to_string(s.n) + " seed " + std::to_string(s.seed) + " used " +
                     std::to_string(s.usedBefore));
        FreshVariantState state{s.usedBefore, s.lastBefore};
        EXPECT_EQ(PickFreshVariant(state, s.n, s.seed), s.index);
        EXPECT_EQ(state.usedMask, s.usedAfter);
        EXPECT_EQ(state.lastIndex, s.lastAfter);
    }
}

TEST_F(AmbientLinesTest, NoLineTwiceInARowOnTheStreetNorByOnePerson) {
    const std::vector<std::string> ab{"A", "B"};
    EXPECT_EQ(PickAmbientLine(0, ab, 0, 1000), "");
    EXPECT_EQ(PickAmbientLine(1, {}, 0, 1000), "");
    EXPECT_EQ(PickAmbientLine(1, ab, 0, 1000), "A");
    // The same person is quiet for 240 s.
    EXPECT_EQ(PickAmbientLine(1, ab, 1, 1000 + 239999), "");
    // Another person does not repeat the street's line.
    EXPECT_EQ(PickAmbientLine(2, ab, 0, 2000), "B");
    EXPECT_EQ(PickAmbientLine(3, ab, 0, 3000), "");
    EXPECT_EQ(PickAmbientLine(3, {"C"}, 0, 3000), "C");
    EXPECT_EQ(PickAmbientLine(4, {"D"}, 0, 3000), "D");
    // A falls out of the street's last three; person 1 still remembers it.
    EXPECT_EQ(PickAmbientLine(1, ab, 0, 1000 + 240000), "");
    EXPECT_EQ(PickAmbientLine(1, {"A", "E"}, 0, 1000 + 240000), "E");
    EXPECT_EQ(PickAmbientLine(5, {"A"}, 0, 1000 + 240000), "A");
    EXPECT_EQ(recentLines.street, (std::vector<std::string>{"D", "E", "A"}));
}

// 512 persons remembered, all of whom last spoke in the same millisecond: a
// newcomer takes the place of the smallest identity, so person 1 may speak
// again at once (and, coming back, pushes out person 2) while person 3 is
// still quiet.
TEST_F(AmbientLinesTest, AFullListForgetsTheOldestSpeakerAndOfEqualOnesTheSmallest) {
    for (uint32_t id = 512; id >= 1; --id) recentLines.persons[id] = PersonLines{{"X"}, 5000};
    recentLines.persons[300].lastTick = 4000;  // spoke first
    EXPECT_EQ(PickAmbientLine(600, {"A"}, 0, 6000), "A");
    EXPECT_EQ(recentLines.persons.count(300), 0u);
    EXPECT_EQ(recentLines.persons.size(), 512u);
    EXPECT_EQ(PickAmbientLine(601, {"B"}, 0, 6000), "B");
    EXPECT_EQ(recentLines.persons.count(1), 0u);
    EXPECT_EQ(recentLines.persons.count(2), 1u);
    EXPECT_EQ(PickAmbientLine(1, {"C"}, 0, 6000), "C");
    EXPECT_EQ(recentLines.persons.count(2), 0u);
    EXPECT_EQ(PickAmbientLine(3, {"D"}, 0, 6000), "");
}

// H = HashMix32(now / 1000 + identity), worked out for person 1:
// at 2000500 H = 4259110084 (mod 3: 1, even, mod 10: 4, mod 16: 4, mod 4: 0);
// at 2001500 H = 1245737643 (mod 3: 0, odd, mod 10: 3, H & 3: 3, H / 3 mod 3: 2);
// at 2002500 H = 2097314373 (mod 3: 0, H / 3 mod 3: 1);
// at 2004500 H = 289065999 (mod 3: 0, H / 3 mod 3: 1);
// at 2008500 H = 3392019873 (mod 3: 0, H / 3 mod 3: 0);
// at 2009500 H = 445243110 (mod 3: 0, H / 3 mod 3: 2).
TEST_F(AmbientLinesTest, TheFirstSituationThatAppliesGivesTheLine) {
    struct Case {
        const char* what;
        uint64_t now;
        void (*setup)(PersonRecord& person, sim::Ped& ped);
        const char* line;
    };
    const Case cases[] = {
        {"a stranger by a calm day, H mod 3 = 1", 2000500, [](PersonRecord&, sim::Ped&) {}, ""},
        {"a stranger by a calm day, H mod 3 = 0", 2001500, [](PersonRecord&, sim::Ped&) {}, "AMBIENT_HELLO_3"},
        {"a person whose name CJ knows", 2000500, [](PersonRecord& p, sim::Ped&) { p.knowledge = kKnowsName; },
         "AMBIENT_KNOWN_4"},
        {"a grudge, walking away", 2000500,
         [](PersonRecord& p, sim::Ped&) {
             p.grudge = 30;
             p.stance = 1;
         },
         "ST_STREET_AVOID"},
        {"a grudge", 2000500, [](PersonRecord& p, sim::Ped&) { p.grudge = 30; }, "ST_STREET_REMEMBER"},
        {"helped, H / 3 mod 3 = 0", 2008500, [](PersonRecord& p, sim::Ped&) { p.helped = 1; }, "BRAIN_HELPED_0"},
        {"helped, H / 3 mod 3 = 1", 2002500, [](PersonRecord& p, sim::Ped&) { p.helped = 1; }, "BRAIN_HELPED_1"},
        {"helped, H / 3 mod 3 = 2", 2009500, [](PersonRecord& p, sim::Ped&) { p.helped = 1; }, "BRAIN_HELPED_2"},
        {"a Grove member", 2000500, [](PersonRecord&, sim::Ped& ped) { ped.type = 8; }, "AMBIENT_GROVE_4"},
        {"a wary community", 2000500, [](PersonRecord& p, sim::Ped&) { p.communityOpinion = -10; }, "COMMUNITY_WARY"},
        {"a warm community", 2000500, [](PersonRecord& p, sim::Ped&) { p.communityOpinion = 10; }, "COMMUNITY_WARM"},
        {"CJ's spouse", 2001500,
         [](PersonRecord& p, sim::Ped&) {
             p.commitment = 3;
             p.romanceLevel = 3;
             p.affinity = 45;
             p.partnerSince = 100;  // a marriage has its dates
             p.engagedAt = 200;
             p.marriedAt = 300;
         },
         "REL_AMBIENT_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceSpeaker();
        ASSERT_EQ(IdOf(slot), 1u);
        c.setup(Person(slot), PedIn(slot));
        EXPECT_EQ(PassAt(c.now), c.line);
    }
}

TEST_F(AmbientLinesTest, TheStreetItselfGivesTheLine) {
    struct Case {
        const char* what;
        uint64_t now;
        void (*setup)();
        const char* line;
    };
    const Case cases[] = {
        {"rain", 2001500, [] { G().weather.rain = 0.5f; }, "AMBIENT_RAIN_0"},
        {"fog", 2001500, [] { G().weather.fog = 0.31f; }, "AMBIENT_FOG_1"},
        {"wind", 2001500, [] { G().weather.wind = 0.7f; }, "AMBIENT_WIND"},
        {"sun by day", 2001500, [] { G().weather.sunB = 0.2f; }, "AMBIENT_SUN_1"},
        {"sun at night is night", 2004500,
         [] {
             G().weather.sunB = 0.2f;
             sim::ScreenState().hour = 23;
         },
         "WORLD_NIGHT_1"},
        {"high honor", 2001500, [] { world.honor = 40; }, "AMBIENT_HONOR_HIGH"},
        {"low honor", 2001500, [] { world.honor = -40; }, "AMBIENT_HONOR_LOW"},
        {"CJ armed before a civilian", 2001500, [] { PedIn(G().playerIndex).weapons[0] = 22; }, "BRAIN_ARMED_0"},
        {"CJ hurt, H even", 2000500, [] { PedIn(G().playerIndex).health = 30.0f; }, "WORLD_HURT_1"},
        {"CJ hurt, H odd", 2001500, [] { PedIn(G().playerIndex).health = 30.0f; }, "AMBIENT_HELLO_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceSpeaker();
        ASSERT_EQ(IdOf(slot), 1u);
        c.setup();
        EXPECT_EQ(PassAt(c.now), c.line);
    }
}

TEST_F(AmbientLinesTest, NewClothesAreRemarkedOnOnce) {
    sim::Ped& player = PedIn(G().playerIndex);
    player.hasClothes = true;
    player.clothes[0] = 11;
    int32_t slot = PlaceSpeaker();
    Person(slot).knowledge = kKnowsName;
    phoneOpen = 1;  // the outfit is seen, nobody speaks
    UpdateAmbientLines(Pool(), Player());
    phoneOpen = 0;
    player.clothes[0] = 12;
    EXPECT_EQ(PassAt(2000500), "AMBIENT_CLOTHES");
    EXPECT_EQ(ambientState.outfitChangeTick, 0u);
    // The next speaker greets as usual.
    int32_t other = Place(0, 12.0f);
    sim::RunFrames(20);
    Person(other).knowledge = kKnowsName;
    EXPECT_EQ(PassAt(2400500).rfind("AMBIENT_KNOWN", 0), 0u);
}

TEST_F(AmbientLinesTest, AFriendWalksOverUntilThreeMetres) {
    int32_t slot = PlaceSpeaker();
    PersonRecord& friendly = Person(slot);
    friendly.knowledge = kKnowsName;
    friendly.journal = 1;
    friendly.affinity = 20;
    EXPECT_EQ(PassAt(2003500), "RECOG_APPROACH_0");
    ASSERT_EQ(recognitionApproach.identity, IdOf(slot));
    const host::HostAddress task = PedIn(slot).primaryTasks[3];
    ASSERT_NE(task, 0u);
    EXPECT_EQ(sim::TaskAt(task)->kind, sim::TaskKind::GoToPoint);
    EXPECT_TRUE(IsRecognitionApproachPerson(IdOf(slot)));
    PedIn(slot).position.y = 3.5f;
    UpdateRecognitionApproach(Pool(), Player());
    EXPECT_EQ(recognitionApproach.identity, IdOf(slot));
    PedIn(slot).position.y = 2.9f;
    UpdateRecognitionApproach(Pool(), Player());
    EXPECT_EQ(recognitionApproach.identity, 0u);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);  // the walk is taken back
}

TEST_F(AmbientLinesTest, TheApproachEndsAfterTenSecondsOrWhenCjTurnsAway) {
    struct Case {
        const char* what;
        void (*change)();
        uint32_t after;
    };
    const Case cases[] = {
        {"ten seconds", [] {}, 10000},
        {"nine seconds and a phone", [] { phoneOpen = 1; }, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceSpeaker();
        Person(slot).knowledge = kKnowsName;
        Person(slot).journal = 1;
        Person(slot).affinity = 20;
        ASSERT_EQ(PassAt(2003500), "RECOG_APPROACH_0");
        sim::OsState().tick = 2003500 + c.after - 1;
        UpdateRecognitionApproach(Pool(), Player());
        EXPECT_EQ(recognitionApproach.identity, IdOf(slot));
        c.change();
        sim::OsState().tick = 2003500 + c.after;
        UpdateRecognitionApproach(Pool(), Player());
        EXPECT_EQ(recognitionApproach.identity, 0u);
    }
}

TEST_F(AmbientLinesTest, AFriendWhoseLineMayNotBeSaidStaysWhereHeIs) {
    int32_t slot = PlaceSpeaker();
    Person(slot).knowledge = kKnowsName;
    Person(slot).journal = 1;
    Person(slot).affinity = 20;
    recentLines.street = {"RECOG_APPROACH_0"};
    EXPECT_EQ(PassAt(2003500), "");
    EXPECT_EQ(recognitionApproach.identity, 0u);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
}

TEST_F(AmbientLinesTest, TheStreetKeepsQuietBetweenLinesAndAPersonForFiveMinutes) {
    // Two persons CJ knows by name always have a greeting for him; no side
    // event has either of them speak to CJ in between.
    freeRoamSettings.sideEvents = 0;
    int32_t nearer = Place(0, 6.0f);
    int32_t farther = Place(0, 11.0f);
    sim::RunFrames(20);
    Person(nearer).knowledge = kKnowsName;
    Person(farther).knowledge = kKnowsName;
    Quiet();
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // tick, speaker
    uint32_t lastEnd = 0;
    const uint32_t start = host::OsTickCount();
    while (host::OsTickCount() - start < 400000) {
        sim::RunFrames(1);
        if (subtitle.endTick != lastEnd && !subtitle.text.empty()) {
            lastEnd = subtitle.endTick;
            // The speaker is the person whose five quiet minutes began last.
            uint32_t speaker = 0;
            uint32_t latest = 0;
            for (const auto& [identity, until] : ambientState.cooldowns) {
                if (speaker == 0 || static_cast<int32_t>(until - latest) > 0) {
                    speaker = identity;
                    latest = until;
                }
            }
            lines.emplace_back(host::OsTickCount(), speaker);
        }
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_LT(lines[0].first - start, 100u);  // the first attempt speaks
    // The other person 45..75 s later (the attempts come every 12 s at most).
    EXPECT_GE(lines[1].first - lines[0].first, 45000u);
    EXPECT_LE(lines[1].first - lines[0].first, 75000u);
    EXPECT_NE(lines[1].second, lines[0].second);
    // Then both are silent until the first one's five minutes are over.
    EXPECT_GE(lines[2].first - lines[0].first, 300000u);
    EXPECT_LE(lines[2].first - lines[0].first, 300000u + 12000u);
    EXPECT_EQ(lines[2].second, lines[0].second);
}

TEST_F(AmbientLinesTest, TheDealersOwnPromptIsSilencedAndGivenBack) {
    int32_t dealer = Place(0, 5.0f, 17);
    sim::RunFrames(20);
    ASSERT_NE(IdOf(dealer), 0u);
    G().yesNoSlots[3] = {dealer, 77, 2};
    SuppressNativeDealerPrompt(Pool(), Player(), true);
    EXPECT_EQ(G().yesNoSlots[3].state, 0);
    EXPECT_EQ(G().yesNoSlots[3].pending, 0u);
    EXPECT_EQ(G().speechResets, 1u);
    EXPECT_EQ(LastLogText(), "NATIVE dealer scripted Y/N interrupted identity=" + std::to_string(IdOf(dealer)));
    SuppressNativeDealerPrompt(Pool(), Player(), true);
    EXPECT_EQ(G().speechResets, 1u);  // nothing more was interrupted
    SuppressNativeDealerPrompt(Pool(), Player(), false);
    EXPECT_EQ(G().yesNoSlots[3].state, 2);
}

// Through the running tick: a street worker the game set on CJ while its own
// solicitation was allowed (during a story mission) drops that task and its
// prompt in the first frame after the mission, when the plug-in switches the
// game's solicitation off again; nothing is cleared during the mission.
TEST_F(AmbientLinesTest, AStreetWorkersSolicitationOfCjIsClearedAsTheStoryEnds) {
    struct Case {
        const char* name;
        int32_t type;
        uint8_t creator;
        bool targetsPlayer;
        bool cleared;
    };
    const Case cases[] = {
        {"street worker on CJ", 22, 1, true, true},
        {"on someone else", 22, 1, false, false},
        {"made by a mission", 22, 2, true, false},
        {"a civilian's task", 4, 1, true, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 6.0f;
        const int32_t worker = Place(x, 8.0f, c.type);
        PedIn(worker).creator = c.creator;
        G().missionFlag = true;
        sim::RunFrames(1);
        const host::HostAddress task = sim::GiveGameTask(worker, 1, 1309);
        sim::TaskAt(task)->target = c.targetsPlayer ? Player() : sim::PedAddress(worker);
        G().shownGameTexts = {"PROS_04"};
        sim::RunFrames(3);
        EXPECT_NE(PedIn(worker).primaryTasks[1], 0u);  // the mission's street is the game's
        EXPECT_FALSE(G().shownGameTexts.empty());
        G().missionFlag = false;
        sim::RunFrames(1);
        EXPECT_EQ(PedIn(worker).primaryTasks[1] == 0, c.cleared);
        EXPECT_EQ(G().shownGameTexts.empty(), c.cleared);
    }
}

// While the game's solicitation stays off it starts none, so the pool is
// looked at again only on the registration pass's cadence: a solicitation
// of CJ that turns up anyway is gone within 250 ms (16 frames of 16 ms).
TEST_F(AmbientLinesTest, ASolicitationFoundWhileTheGuardStaysOnIsClearedWithinAQuarterSecond) {
    const int32_t worker = Place(6.0f, 8.0f, 22);
    PedIn(worker).creator = 1;
    sim::RunFrames(2);
    const host::HostAddress task = sim::GiveGameTask(worker, 1, 1309);
    sim::TaskAt(task)->target = Player();
    G().shownGameTexts = {"PROS_04"};
    sim::RunFrames(16);
    EXPECT_EQ(PedIn(worker).primaryTasks[1], 0u);
    EXPECT_TRUE(G().shownGameTexts.empty());
}

}  // namespace
