// Asking a contact on the phone where another contact was seen.
#include "bound_world_fixture.h"
#include "runtime/settings.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "society/consequences.h"

namespace {

// Asks person 1 about person 2 and checks what reaches the player: the phone notice, the mails and
// the map marker. SetUp adds four contacts willing to answer; each test then files a sighting, or
// spoils one condition, before it calls AskContactAboutPerson. World, phone state and settings are
// shared globals, so whatever one question leaves behind has to be reset before the next.
class ContactQuestionsTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        world.clock = 2000;
        for (int i = 0; i < 4; ++i) {
            PersonRecord& p = AddPersonRecord(world, 0);
            p.journal = 1;
            p.knowledge |= 1u;
            p.affinity = 30;
        }
        phoneState.selectedId = 1;  // person 1 is asked
        phoneState.cursor = 3;      // the others are 2, 3, 4: cursor 3 wraps to person 2
        phoneState.notice.clear();
    }
    static void SeeTwo(uint64_t minute) { world.sightings.push_back(Sighting{1, 2, minute, 130.0f, -170.0f, 10.0f}); }
    static size_t MailCount() { return world.mailbox.size(); }
};

TEST_F(ContactQuestionsTest, AClueMarksTheSquareWhereThePersonWasSeen) {
    SeeTwo(600);  // 1400 minutes old
    AskContactAboutPerson(0);
    EXPECT_EQ(phoneState.notice, "ST_CLUE_READY");
    ASSERT_EQ(MailCount(), 2u);
    EXPECT_EQ(world.mailbox[0].text, "ST_ASK_TEXT");
    EXPECT_TRUE(world.mailbox[0].outgoing);
    EXPECT_EQ(world.mailbox[0].subjectId, 2u);
    EXPECT_FALSE(world.mailbox[1].outgoing);
    EXPECT_EQ(world.mailbox[1].personId, 1u);
    EXPECT_NE(world.mailbox[1].text.find(". "), std::string::npos);
    // The stored minute is the clock plus one, 2000 + 1; the table test below writes 0 here to
    // make a new question possible.
    EXPECT_EQ(world.persons[0].lastAsk, 2001u);
    // The centre of the 80-unit square around (130, -170).
    bool marked = false;
    for (const auto& [handle, blip] : sim::GameState().blips) {
        // Squares are cut by rounding down, also below zero: 130 / 80 gives 1, so 80 to 160 with
        // centre 120, and -170 / 80 gives -3, so -240 to -160 with centre -200. Rounding toward
        // zero would put y at -120.
        if (blip.point.x == 120.0f && blip.point.y == -200.0f && blip.point.z == 10.0f) marked = true;
    }
    EXPECT_TRUE(marked);

    phoneState.notice.clear();
    world.clock = 2059;  // asked 59 minutes ago
    AskContactAboutPerson(0);
    EXPECT_EQ(phoneState.notice, "ST_ASK_LATER");
    EXPECT_EQ(MailCount(), 2u);
}

TEST_F(ContactQuestionsTest, UnknownRefusedAndUnavailableAnswers) {
    struct Case {
        const char* name;
        uint64_t seen;  // 0 never
        int32_t askedAffinity;
        uint32_t askedFeud;
        uint32_t targetGrudge;
        bool storiesOn;
        const char* notice;
        size_t mails;
    };
    // A sighting at 1900 is only 100 minutes old, so in those rows another field decides. Unknown
    // and refused answers still exchange two mails, while a feud or stories switched off end the
    // question before any mail.
    const Case cases[] = {
        {"seen 1441 minutes ago", 559, 30, 0, 0, true, "ST_ASK_UNKNOWN", 2},
        {"never seen", 0, 30, 0, 0, true, "ST_ASK_UNKNOWN", 2},
        {"asked dislikes CJ", 1900, 19, 0, 0, true, "ST_ASK_REFUSED", 2},
        {"target holds a grudge", 1900, 30, 0, 55, true, "ST_ASK_REFUSED", 2},
        {"target grudge 54", 1900, 30, 0, 54, true, "ST_CLUE_READY", 2},
        {"asked at feud", 1900, 30, 1, 0, true, "PHONE_UNAVAILABLE", 0},
        {"stories off", 1900, 30, 0, 0, false, "ST_ASK_UNKNOWN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.mailbox.clear();
        world.sightings.clear();
        // The clock stays at 2000, so without this reset the previous row's question would turn
        // the next one into ST_ASK_LATER.
        world.persons[0].lastAsk = 0;
        world.persons[0].affinity = c.askedAffinity;
        world.persons[0].feud = c.askedFeud;
        world.persons[1].grudge = c.targetGrudge;
        freeRoamSettings.personalStories = c.storiesOn ? 1 : 0;
        if (c.seen != 0) SeeTwo(c.seen);
        AskContactAboutPerson(0);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(MailCount(), c.mails);
    }
    freeRoamSettings.personalStories = 1;
}

}  // namespace
