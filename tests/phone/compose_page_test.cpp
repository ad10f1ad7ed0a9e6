// The compose page in the running game: the row the player picks is the text
// that goes out, with its reply's mood and nothing else.
#include <string>
#include <vector>

#include "display_checks.h"
#include "shown_page_fixture.h"
#include "phone/messages.h"

namespace {

using namespace display_checks;
using namespace phone_keys;

class ComposePageTest : public ShownPageTest {
protected:
    // The English text of the highlighted compose row as the render frame
    // drew it last; "" when none is highlighted.
    static std::string HighlightedRow() {
        for (const DrawText* t : TextsAt(phoneDisplayList, 44, 13)) {
            if (SameColour(t->colour, kLcd)) return t->text;
        }
        return {};
    }
};

// Each drawn row, in order, and the English text the same row sends. Person 1
// is a contact CJ knows by name, so the greeting is the "again" one.
struct Row {
    const char* drawn;
    const char* sent;
};
const char* const kHello = "Hey, it's me again! How's it going?";
const char* const kCheck = "Is everything okay?";
const char* const kMemory = "Remember last time?";
const char* const kSorry = "I'm sorry. It shouldn't have gone that way.";
const char* const kInsult = "You're a real loser.";
const char* const kBye = "See you, take care.";
const char* const kFree = "Are you free? Want to meet up?";
const char* const kSupport = "I'm here for you, let me know if you need anything.";

TEST_F(ComposePageTest, EveryDrawnRowSendsTheTextItShows) {
    struct Case {
        const char* name;
        const char* newest;  // the person's newest (incoming) message; "" none
        uint32_t kind;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"no topic",
         "",
         MSG_PLAIN,
         {{kHello, kHello},
          {kCheck, kCheck},
          {kMemory, kMemory},
          {kSorry, kSorry},
          {kInsult, kInsult},
          {kBye, kBye},
          {"Ask if they're free", kFree},
          {"Offer support", kSupport}}},
        {"a daily plan mail",
         "MAIL_PLAN_POOL",
         MSG_PLAN,
         {{"Ask if they're free", kFree},
          {kHello, kHello},
          {kCheck, kCheck},
          {kMemory, kMemory},
          {kSorry, kSorry},
          {kInsult, kInsult},
          {kBye, kBye},
          {"Offer support", kSupport}}},
        {"thanks after a good outing",
         "MAIL_GOOD_OUTING_3",
         MSG_OUTING,
         {{"Thank for the outing", "I had a great time too!"},
          {kHello, kHello},
          {kCheck, kCheck},
          {kMemory, kMemory},
          {kSorry, kSorry},
          {kInsult, kInsult},
          {kBye, kBye},
          {"Ask if they're free", kFree},
          {"Offer support", kSupport}}},
        {"news of a new job",
         "ST_MAIL_JOB",
         MSG_PLAIN,
         {{"Wish luck with the job", "Good luck with the new job!"},
          {kHello, kHello},
          {kCheck, kCheck},
          {kMemory, kMemory},
          {kSorry, kSorry},
          {kInsult, kInsult},
          {kBye, kBye},
          {"Ask if they're free", kFree}}},
    };
    AddContact(1, 0);  // too little liked to send plans of her own
    world.clock = 20000;
    const PersonRecord before = world.persons[0];
    for (const Case& c : cases) {
        for (size_t r = 0; r < c.rows.size(); ++r) {
            SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(r));
            world.persons[0] = before;
            world.storyNews.clear();
            pendingTexts.clear();
            world.mailbox.clear();
            world.nextMessageId = 1;
            if (*c.newest != '\0') {
                world.mailbox.push_back(Message{1, 1, 0, c.kind, 19000, false, true, false, c.newest});
                world.nextMessageId = 2;
            }
            phoneState.notice.clear();
            phoneState.cursor = static_cast<uint32_t>(r);
            Shown(PAGE_COMPOSE, 1);
            EXPECT_EQ(HighlightedRow(), c.rows[r].drawn);

            Press(kSelect);
            EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
            EXPECT_TRUE(phoneState.notice.empty());
            ASSERT_FALSE(world.mailbox.empty());
            const Message& sent = world.mailbox.back();
            EXPECT_TRUE(sent.outgoing);
            EXPECT_EQ(TextForKey(sent.text), c.rows[r].sent);
            // Only the insult leaves a grudge and a story of it.
            const bool insult = std::string(c.rows[r].sent) == kInsult;
            EXPECT_EQ(world.persons[0].grudge, insult ? 12u : 0u);
            EXPECT_EQ(world.storyNews.size(), insult ? 1u : 0u);
        }
    }
}

// The reply is typed from the frame after the text goes out: the typing line
// is drawn then, not at the next periodic rebuild of the page.
TEST_F(ComposePageTest, TheTypingLineShowsRightAfterTheText) {
    AddContact(1, 0);  // too little liked to send plans of her own
    world.clock = 20000;
    phoneState.cursor = 1;  // "Is everything okay?"
    Shown(PAGE_COMPOSE, 1);
    Press(kSelect);  // the select frame and one more, 32 ms
    ASSERT_EQ(pendingTexts.size(), 1u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
    EXPECT_NE(FindText(phoneDisplayList, "typing..."), nullptr);
    EXPECT_NE(FindText(phoneDisplayList, kCheck), nullptr);

    // The reply comes within 2.5 to 6 s and takes the typing line's place.
    sim::RunFrames(6000 / 16);
    EXPECT_TRUE(pendingTexts.empty());
    EXPECT_EQ(FindText(phoneDisplayList, "typing..."), nullptr);
    ASSERT_EQ(world.mailbox.size(), 2u);
    EXPECT_FALSE(world.mailbox.back().outgoing);
}

}  // namespace
