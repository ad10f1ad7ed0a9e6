// The mailbox, the player's texts with their replies, the typed replies'
// delivery through the running frame and the daily plan mail.
#include "phone/messages.h"

#include <gtest/gtest.h>

#include "runtime/host/os.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "tests/phone/phone_fixture.h"

namespace {

// Each test starts with two persons, an empty mailbox, ids from 1 and the clock at minute 0, so
// the ids, times and day numbers expected below are absolute. Person 3 is the first id out of
// range.
class MessagesTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        AddPersons(2, true);
        world.mailbox.clear();
        world.nextMessageId = 1;
        world.clock = 0;
        world.honor = 0;
    }
};

// The mailbox holds 256 messages. The 257th add still succeeds with id 257, and the message with
// id 1 goes, so id 2 is now at the front. Ids are not reused: the next one is 258.
TEST_F(MessagesTest, FullMailboxDropsItsOldestMessage) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(AddMessage(world, 1, "TXT_HELLO", true, MSG_PLAIN, 0, false), i + 1u);
    world.clock = 77;
    EXPECT_EQ(AddMessage(world, 2, "MAIL_PLAN_MEAL", false, MSG_PLAN, 1, false), 257u);
    ASSERT_EQ(world.mailbox.size(), 256u);
    EXPECT_EQ(world.mailbox.front().id, 2u);
    const Message& last = world.mailbox.back();
    EXPECT_EQ(last.personId, 2u);
    EXPECT_EQ(last.subjectId, 1u);
    EXPECT_EQ(last.kind, 2u);
    EXPECT_EQ(last.time, 77u);
    EXPECT_FALSE(last.outgoing);
    EXPECT_TRUE(last.unread);
    EXPECT_EQ(world.nextMessageId, 258u);
}

// A refused add returns 0, which is no message's id, and changes neither the mailbox nor the next
// id. A caller can therefore tell refusal from success by the return value alone.
TEST_F(MessagesTest, InvalidAddsAreRefused) {
    struct Case {
        const char* name;
        uint32_t person;
        uint32_t subject;
        uint32_t kind;
        const char* text;
        uint32_t nextId;
    };
    // Each row spoils one argument of an otherwise acceptable add. With two persons, 3 is too high
    // for both the person and the subject.
    const Case cases[] = {
        {"person 0", 0, 0, 0, "TXT_HELLO", 1},
        {"person above count", 3, 0, 0, "TXT_HELLO", 1},
        {"subject above count", 1, 3, 0, "TXT_HELLO", 1},
        {"kind 7", 1, 0, 7, "TXT_HELLO", 1},
        {"empty text", 1, 0, 0, "", 1},
        {"ids used up", 1, 0, 0, "TXT_HELLO", 1000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.nextMessageId = c.nextId;
        EXPECT_EQ(AddMessage(world, c.person, c.text, false, c.kind, c.subject, false), 0u);
        EXPECT_TRUE(world.mailbox.empty());
        EXPECT_EQ(world.nextMessageId, c.nextId);
    }
    // The far edge of what is accepted, all in one call: the last id, the highest kind (6, as 7 is
    // refused above) and a subject equal to the person count.
    world.nextMessageId = 999999999;
    EXPECT_EQ(AddMessage(world, 1, "TXT_HELLO", false, 6, 2, true), 999999999u);
}

// The reply comes back in the result and is not stored: after the call the mailbox holds just the
// player's own text, already read.
TEST_F(MessagesTest, FirstHelloIsAnsweredByTheHashedVariant) {
    // A contact whose name the player has not learned, only for the text:
    // the World keeps a journal entry's name at the end.
    world.persons[0].knowledge &= ~1u;
    PhoneTextResult r = SendPhoneText(world, 1, 0);
    world.persons[0].knowledge |= 1u;
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(r.reply, "TXT_REPLY_HELLO_1");
    ASSERT_EQ(world.mailbox.size(), 1u);
    EXPECT_EQ(world.mailbox[0].text, "TXT_HELLO");
    EXPECT_TRUE(world.mailbox[0].outgoing);
    EXPECT_FALSE(world.mailbox[0].unread);
}

// The same text goes to one person six times, 5 minutes apart so that the waiting rule never
// refuses it. The second and third get a repeat reply, the fourth and fifth a spam reply, the
// sixth none. From the fourth on, each adds 3 anger and takes 1 affinity: 0 to 9 and 10 to 7 over
// three texts.
TEST_F(MessagesTest, RepeatedTextsTurnIntoRepeatsThenSpamThenSilence) {
    struct Step {
        const char* reply;
        uint32_t anger;
        int32_t affinity;
    };
    const Step steps[] = {
        {"TXT_REPLY_BYE_1", 0, 10}, {"TXT_REPLY_REPEAT_1", 0, 10}, {"TXT_REPLY_REPEAT_1", 0, 10},
        {"TXT_REPLY_SPAM_1", 3, 9}, {"TXT_REPLY_SPAM_0", 6, 8},    {"", 9, 7},
    };
    world.persons[0].affinity = 10;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        world.clock = 5 * i;
        PhoneTextResult r = SendPhoneText(world, 1, 5);
        // The status stays empty even for the sixth text: it was sent, and the empty reply only
        // means that no answer comes.
        EXPECT_EQ(r.status, "");
        EXPECT_EQ(r.reply, steps[i].reply);
        EXPECT_EQ(world.persons[0].anger, steps[i].anger);
        EXPECT_EQ(world.persons[0].affinity, steps[i].affinity);
    }
    // Six texts and no replies, since sending stores the player's side alone.
    EXPECT_EQ(world.mailbox.size(), 6u);
}

// The wait runs per person. After a text at minute 100, minute 104 is refused and minute 105 is
// accepted. The refused one leaves no message, so the final count is 3: two to person 1 and one to
// person 2.
TEST_F(MessagesTest, TextsWithinFiveMinutesMustWait) {
    world.clock = 100;
    ASSERT_EQ(SendPhoneText(world, 1, 0).status, "");
    world.clock = 104;
    EXPECT_EQ(SendPhoneText(world, 1, 5).status, "TXT_WAIT");
    EXPECT_EQ(world.mailbox.size(), 1u);
    EXPECT_EQ(SendPhoneText(world, 2, 5).status, "");  // another person's thread
    world.clock = 105;
    EXPECT_EQ(SendPhoneText(world, 1, 5).status, "");
    EXPECT_EQ(world.mailbox.size(), 3u);
}

TEST_F(MessagesTest, RefusalsOfTexting) {
    world.persons[1].blocked = 1;
    EXPECT_EQ(SendPhoneText(world, 2, 0).status, "MAIL_BLOCKED");
    EXPECT_EQ(SendPhoneText(world, 3, 0).status, "PHONE_UNAVAILABLE");
    EXPECT_EQ(SendPhoneText(world, 1, 12).status, "PHONE_UNAVAILABLE");
    // AddMessage would still take this id, but a text is refused when it is the only one left.
    world.nextMessageId = 999999999;
    EXPECT_EQ(SendPhoneText(world, 1, 0).status, "PHONE_UNAVAILABLE");
    EXPECT_TRUE(world.mailbox.empty());
}

// A typed reply waits in pendingTexts until its tick. The first frame comes well before the 3000
// ms are over and must leave it queued; after the advance the next frame moves it to the mailbox
// as an unread incoming message.
TEST_F(MessagesTest, TypedReplyArrivesWhenDueThroughTheFrame) {
    pendingTexts.assign(1, PendingText{1, "TXT_REPLY_HELLO_1", host::OsTickCount() + 3000, 0});
    sim::RunFrames(1);
    EXPECT_TRUE(world.mailbox.empty());
    sim::AdvanceTicks(3000);
    sim::RunFrames(1);
    EXPECT_TRUE(pendingTexts.empty());
    ASSERT_EQ(world.mailbox.size(), 1u);
    EXPECT_EQ(world.mailbox[0].text, "TXT_REPLY_HELLO_1");
    EXPECT_FALSE(world.mailbox[0].outgoing);
    EXPECT_TRUE(world.mailbox[0].unread);
}

TEST_F(MessagesTest, TypedReplyOfAColdPersonIsDroppedUnlessApology) {
    world.persons[0].anger = 20;
    // Both are due at tick 0, so one frame handles both. They differ in the text and the last
    // field; both leave the queue, but just the apology is stored.
    pendingTexts = {PendingText{1, "TXT_REPLY_FINE", 0, 0}, PendingText{1, "TXT_REPLY_SORRY", 0, 3}};
    sim::RunFrames(1);
    EXPECT_TRUE(pendingTexts.empty());
    ASSERT_EQ(world.mailbox.size(), 1u);
    EXPECT_EQ(world.mailbox[0].text, "TXT_REPLY_SORRY");
}

// The third argument is the minute of the day, while the day itself comes from world.clock.
// Minutes 539 and 1261 are outside the hours and 1260 is the last one inside. The refused tries
// must not use up the day, or the mail at 1260 would fail.
TEST_F(MessagesTest, PlanMailKeepsItsHoursAndOneDay) {
    PersonRecord& p = world.persons[0];
    p.affinity = 40;
    p.present = 1;  // present with its ped's model and type
    p.model = 7;
    p.pedType = 4;
    EXPECT_FALSE(MaybeSendPlanMail(world, p, 1261));
    EXPECT_FALSE(MaybeSendPlanMail(world, p, 539));
    EXPECT_TRUE(world.mailbox.empty());
    EXPECT_TRUE(MaybeSendPlanMail(world, p, 1260));
    ASSERT_EQ(world.mailbox.size(), 1u);
    EXPECT_EQ(world.mailbox[0].text, "MAIL_PLAN_DRIVE");
    EXPECT_EQ(world.mailbox[0].kind, 2u);
    // Stored as the day plus one, so 0 can stand for no plan yet: clock 0 gives 1, clock 1440
    // gives 2.
    EXPECT_EQ(p.lastActivityDay, 1u);
    EXPECT_FALSE(MaybeSendPlanMail(world, p, 600));
    world.clock = 1440;
    EXPECT_TRUE(MaybeSendPlanMail(world, p, 600));
    EXPECT_EQ(world.mailbox.back().text, "MAIL_PLAN_POOL");
    EXPECT_EQ(p.lastActivityDay, 2u);
}

// The day is marked only once the mail is stored. With the ids used up the add fails and
// lastActivityDay stays 0, so the same day can still get its mail when an id is available.
TEST_F(MessagesTest, PlanMailThatCannotBeStoredKeepsTheDay) {
    PersonRecord& p = world.persons[0];
    p.affinity = 40;
    p.present = 1;  // present with its ped's model and type
    p.model = 7;
    p.pedType = 4;
    world.nextMessageId = 1000000000;
    EXPECT_FALSE(MaybeSendPlanMail(world, p, 600));
    EXPECT_EQ(p.lastActivityDay, 0u);
    world.nextMessageId = 5;
    EXPECT_TRUE(MaybeSendPlanMail(world, p, 600));
}

// Person 2's message is left out. The long text breaks between words, after 24 characters, because
// " ffff" would make 29. With a spacer between the messages that gives five lines; the sixth is an
// incoming line that no stored message accounts for.
TEST_F(MessagesTest, ThreadLinesWrapAndSpaceMessages) {
    AddMessage(world, 1, "abc", true, MSG_PLAIN, 0, false);
    AddMessage(world, 2, "other", true, MSG_PLAIN, 0, false);
    AddMessage(world, 1, "aaaa bbbb cccc dddd eeee ffff gggg", true, MSG_PLAIN, 0, false);
    std::vector<ThreadLine> lines = BuildThreadLines(world, 1, true);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, "abc");
    EXPECT_TRUE(lines[0].outgoing);
    EXPECT_TRUE(lines[1].spacer);
    EXPECT_EQ(lines[2].text, "aaaa bbbb cccc dddd eeee");
    EXPECT_EQ(lines[3].text, "ffff gggg");
    EXPECT_TRUE(lines[4].spacer);
    EXPECT_FALSE(lines[5].outgoing);
    EXPECT_FALSE(lines[5].text.empty());
}

}  // namespace
