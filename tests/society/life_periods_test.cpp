// Life periods and the grudge onset of old harm. Hash values below are
// lowbias32 worked out by hand for the inputs named beside them.
#include "society/life_periods.h"

#include "bound_world_fixture.h"
#include "world/world.h"

namespace {

class LifePeriodsTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        world.clock = 1000;
    }
    // A named journal adult who may live through a period.
    static PersonRecord& Contact() {
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge |= 1u;
        p.pedType = 4;
        p.model = 7;  // seen in the street once, as every typed person
        p.affinity = 40;
        return p;
    }
    static uint32_t LastNewsKind(uint32_t person) {
        for (auto it = world.storyNews.rbegin(); it != world.storyNews.rend(); ++it) {
            if (it->person == person) return it->kind;
        }
        return 0;
    }
    // The keys of the mails the person sent, oldest first.
    static std::string Mails(uint32_t person) {
        std::string keys;
        for (const Message& m : world.mailbox) {
            if (m.personId == person && !m.outgoing) keys += (keys.empty() ? "" : " ") + m.text;
        }
        return keys;
    }
};

TEST_F(LifePeriodsTest, StartedPeriodsAndRefusals) {
    for (int i = 0; i < 8; ++i) Contact();
    world.persons[4].pedType = 22;   // a job search becomes family time
    world.persons[5].pedType = 7;    // no life of its own
    world.persons[6].affinity = 14;  // not close enough
    world.persons[7].grudge = 30;    // holds a grudge
    world.persons[2].affinity = 34;
    struct Case {
        uint32_t id;
        uint32_t kind;
        bool started;
        uint32_t state;
        uint64_t until;
        uint64_t next;  // 1000 + 5760 + HashMix32(id + 1000) % 5760
        uint32_t news;
        const char* mails;
    };
    const Case cases[] = {
        {1, 1, true, 1, 2440, 8769, 7, "ST_MAIL_SICK"},
        {2, 2, true, 2, 3880, 9933, 8, "ST_MAIL_JOB"},
        {3, 3, true, 3, 2440, 7307, 9, ""},  // affinity 34: no mail
        {4, 4, true, 4, 1360, 10459, 10, "ST_MAIL_FAMILY"},
        {5, 2, true, 4, 1360, 11108, 10, "ST_MAIL_FAMILY"},
        {6, 1, false, 0, 0, 0, 0, ""},
        {7, 1, false, 0, 0, 0, 0, ""},
        {8, 1, false, 0, 0, 0, 0, ""},
        {1, 5, false, 1, 2440, 8769, 7, "ST_MAIL_SICK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.kind));
        EXPECT_EQ(StartLifePeriod(world, c.id, c.kind), c.started);
        const PersonRecord& p = world.persons[c.id - 1];
        EXPECT_EQ(p.lifeState, c.state);
        EXPECT_EQ(p.lifeUntil, c.until);
        EXPECT_EQ(p.nextLifeEvent, c.next);
        EXPECT_EQ(LastNewsKind(c.id), c.news);
        EXPECT_EQ(Mails(c.id), c.mails);
    }
    EXPECT_FALSE(StartLifePeriod(world, 0, 1));
    EXPECT_FALSE(StartLifePeriod(world, 9, 1));
}

TEST_F(LifePeriodsTest, LifeMovesOnThroughItsPeriods) {
    for (int i = 0; i < 5; ++i) Contact().nextLifeEvent = 1000;
    world.persons[1].affinity = 14;  // refuses any period: tried again a day later
    world.persons[4].nextLifeEvent = 0;
    // HashMix32(id + 1000) % 3: id 1 -> 2 family, 2 -> 2, 3 -> 1 job search, 4 -> 0 sick.
    EXPECT_TRUE(UpdatePersonLifeState(world, 1, false));
    EXPECT_TRUE(UpdatePersonLifeState(world, 2, false));
    EXPECT_TRUE(UpdatePersonLifeState(world, 3, false));
    EXPECT_FALSE(UpdatePersonLifeState(world, 4, true));  // busy
    EXPECT_TRUE(UpdatePersonLifeState(world, 4, false));
    EXPECT_TRUE(UpdatePersonLifeState(world, 5, true));  // first life event planned even when busy
    EXPECT_EQ(world.persons[0].lifeState, 4u);
    EXPECT_EQ(world.persons[0].lifeUntil, 1360u);
    EXPECT_EQ(world.persons[1].lifeState, 0u);
    EXPECT_EQ(world.persons[1].nextLifeEvent, 2440u);
    EXPECT_EQ(world.persons[2].lifeState, 2u);
    EXPECT_EQ(world.persons[2].lifeUntil, 3880u);
    EXPECT_EQ(world.persons[3].lifeState, 1u);
    EXPECT_EQ(world.persons[3].lifeUntil, 2440u);
    EXPECT_EQ(world.persons[4].nextLifeEvent, 1000u + 180 + 353);  // HashMix32(5 + 23) % 1260
    EXPECT_EQ(LifeStatusKey(world, world.persons[0]), "ST_LIFE_FAMILY");
    EXPECT_EQ(LifeStatusKey(world, world.persons[2]), "ST_LIFE_JOB");
    EXPECT_EQ(LifeStatusKey(world, world.persons[3]), "ST_LIFE_SICK");
    EXPECT_FALSE(UpdatePersonLifeState(world, 4, false));  // still sick

    world.clock = 2440;  // the sickness ends
    EXPECT_EQ(LifeStatusKey(world, world.persons[3]), "ST_LIFE_NORMAL");
    EXPECT_TRUE(UpdatePersonLifeState(world, 4, false));
    EXPECT_EQ(world.persons[3].lifeState, 0u);
    EXPECT_EQ(world.persons[3].lifeUntil, 0u);
    EXPECT_EQ(LastNewsKind(4), 11u);
    EXPECT_EQ(Mails(4), "ST_MAIL_SICK ST_MAIL_RECOVERED");

    world.clock = 3880;  // the job search turns into work
    EXPECT_TRUE(UpdatePersonLifeState(world, 3, false));
    EXPECT_EQ(world.persons[2].lifeState, 3u);
    EXPECT_EQ(world.persons[2].lifeUntil, 5320u);
    EXPECT_EQ(world.persons[2].nextLifeEvent, 11868u);  // 3880 + 5760 + HashMix32(3 + 3880) % 5760
    EXPECT_EQ(LastNewsKind(3), 9u);
    EXPECT_EQ(Mails(3), "ST_MAIL_JOB ST_MAIL_WORK");
    EXPECT_EQ(Mails(2), "");  // refused periods send nothing
    EXPECT_EQ(LifeStatusKey(world, world.persons[2]), "ST_LIFE_WORK");
}

TEST_F(LifePeriodsTest, OldHarmTurnsIntoAGrudge) {
    for (int i = 0; i < 4; ++i) Contact();
    world.persons[0].robbed = 1;      // grudge 30, severity 15, variant 0 avoids
    world.persons[1].grievance = 70;  // grudge 65, variant 1 confronts
    world.persons[2].grievance = 70;
    world.persons[2].lastPeace = 500;  // peace was made once: no onset
    world.persons[3].grievance = 39;   // not enough
    EXPECT_TRUE(UpdatePersonLifeState(world, 1, true));
    EXPECT_TRUE(UpdatePersonLifeState(world, 2, true));
    EXPECT_EQ(world.persons[0].grudge, 30u);
    EXPECT_EQ(world.persons[0].severity, 15u);
    EXPECT_EQ(world.persons[0].stance, 1u);
    EXPECT_EQ(world.persons[0].lastStoryEvent, 1001u);
    EXPECT_EQ(world.persons[0].nextReaction, 3272u);  // 1000 + 1440 + HashMix32(1) % 1440
    EXPECT_EQ(LastNewsKind(1), 13u);
    EXPECT_EQ(world.persons[1].grudge, 65u);
    EXPECT_EQ(world.persons[1].severity, 0u);
    EXPECT_EQ(world.persons[1].stance, 2u);
    EXPECT_EQ(world.persons[1].nextReaction, 2665u);  // 1000 + 1440 + HashMix32(2) % 1440
    for (uint32_t id : {3u, 4u}) {
        UpdatePersonLifeState(world, id, true);
        EXPECT_EQ(world.persons[id - 1].grudge, 0u) << id;
    }
    world.persons[0].knowledge = 0;  // not named (so out of the journal): nothing moves
    world.persons[0].journal = 0;
    EXPECT_FALSE(UpdatePersonLifeState(world, 1, false));
}

}  // namespace
