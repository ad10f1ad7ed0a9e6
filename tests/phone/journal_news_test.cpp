// The weekly journal and the story news, as the render frame draws them.
// Texts are the English rows of the language catalog.
#include <string>
#include <vector>

#include "display_checks.h"
#include "shown_page_fixture.h"
#include "world/social_predicates.h"
#include "phone/phone_state.h"

namespace {

using namespace display_checks;

class JournalNewsTest : public ShownPageTest {
protected:
    static DrawList Shown(uint32_t page) { return ShownPageTest::Shown(page, 0); }
};

TEST_F(JournalNewsTest, TheJournalShowsTheWeekHonorAndPeople) {
    world.clock = 20000;  // week 1 (20000 / 10080), day 13 of the year
    world.weekStats.week = 1;
    world.weekStats.counters = {3, 1, 2, 4, 0};
    world.honor = -7;
    AddContact(0, 18);  // the best friend: the highest affinity
    AddContact(0, 10);
    AddContact(0, 12).blocked = 1;  // not counted
    DrawList list = Shown(PAGE_JOURNAL);
    const std::string best = "Best friend: " + NameOf(1);
    const TextCase texts[] = {
        {"\xE2\x80\xB9 Journal \xE2\x80\xBA", 38, 157, 256, 18, ALIGN_CENTRE, kInk},
        {"This week", 41, 194, 150, 12, ALIGN_LEFT, kInk},
        {"Honor: -7", 170, 194, 120, 12, ALIGN_RIGHT, kInk},
        {"Met: 3", 41, 211, 125, 11, ALIGN_LEFT, kInk},
        {"Helped: 1", 170, 211, 120, 11, ALIGN_LEFT, kInk},
        {"Outings: 4", 41, 228, 125, 11, ALIGN_LEFT, kInk},
        {"Robbed: 2", 170, 228, 120, 11, ALIGN_LEFT, kInk},
        {best.c_str(), 41, 245, 248, 11, ALIGN_LEFT, kInk},
        {"Worst enemy: nobody", 41, 262, 248, 11, ALIGN_LEFT, kInk},
        {"Contacts: 2", 41, 279, 248, 11, ALIGN_LEFT, kInk},
        {"No neighborhood knows you yet.", 41, 296, 248, 11, ALIGN_LEFT, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    EXPECT_EQ(CountRects(list, {"divider", 37, 242, 258, 1, kBar}), 1u);
    // No contact is fond enough (20) for the birthday line.
    EXPECT_EQ(TextsAt(list, 41, 11).size(), 6u);

    // A week record of another week counts nothing yet.
    world.weekStats.week = 0;
    ExpectText(Shown(PAGE_JOURNAL), {"Met: 0", 41, 211, 125, 11, ALIGN_LEFT, kInk});
}

TEST_F(JournalNewsTest, TheJournalNamesTheDistrictOfTheStrongestMood) {
    struct Case {
        const char* name;
        int32_t moods[12];
        const char* line;
    };
    const Case cases[] = {
        {"all calm", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "No neighborhood knows you yet."},
        {"a tie goes to the lower district",
         {0, 0, 0, -50, 0, 0, 0, 50, 0, 0, 0, 0},
         "Jefferson: People fear you here"},
        {"the strongest either way", {0, 0, 0, -50, 0, 0, 0, 75, 0, 0, 0, 0}, "Vinewood: They see you as a hero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int d = 0; d < 12; ++d) world.districtMood[static_cast<size_t>(d)] = c.moods[d];
        ExpectText(Shown(PAGE_JOURNAL), {c.line, 41, 296, 248, 11, ALIGN_LEFT, kInk});
    }
}

TEST_F(JournalNewsTest, TheJournalTellsTheNextBirthdayOfAFondContact) {
    PersonRecord& person = AddContact(0, 40);
    // The day of the 60-day year on which person 1 has a birthday.
    uint32_t birthday = 0;
    for (uint32_t day = 0; day < 60; ++day) {
        world.clock = day * 1440ull;
        if (IsBirthdayToday(world, person)) birthday = day;
    }
    struct Case {
        const char* name;
        uint32_t day;
        std::string line;
    };
    const Case cases[] = {
        {"today", birthday, "Birthday today: " + NameOf(1)},
        {"in five days", (birthday + 55) % 60, "Next birthday: " + NameOf(1) + " (5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.clock = c.day * 1440ull + 600;  // 10:00 of that day
        ExpectText(Shown(PAGE_JOURNAL), {c.line.c_str(), 41, 313, 248, 11, ALIGN_LEFT, kInk});
    }
    person.blocked = 1;  // no longer available
    DrawList list = Shown(PAGE_JOURNAL);
    for (const DrawText& t : list.texts) EXPECT_NE(t.y, 313) << t.text;
}

TEST_F(JournalNewsTest, ANewsEntryShowsItsDayAndTime) {
    AddContact(0, 0);  // named contacts make news
    AddContact(0, 0);
    world.clock = 4000;
    // Minute 3005 is day 3 (3005 div 1440 = 2, plus 1) at 2:05.
    world.storyNews.push_back(StoryNews{1, 1, 0, 3, 3005});
    world.nextStoryId = 2;
    DrawList list = Shown(PAGE_NEWS);
    const TextCase texts[] = {
        {"Day 3  2:05", 41, 219, 248, 11, ALIGN_LEFT, kInk},
        {"Got help from CJ.", 41, 246, 248, 12, ALIGN_LEFT, kInk},
        {"1 / 1  up/down: browse", 41, 335, 248, 10, ALIGN_CENTRE, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    ASSERT_EQ(TextsAt(list, 41, 13).size(), 1u);  // the person's name
    EXPECT_EQ(TextsAt(list, 41, 13)[0]->y, 197);

    // Heard from another person: the source's line, and the story lower.
    world.storyNews[0].other = 2;
    list = Shown(PAGE_NEWS);
    std::vector<const DrawText*> heard = TextsAt(list, 41, 10);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0]->y, 238);
    EXPECT_EQ(heard[0]->text.rfind("Heard from ", 0), 0u);
    ExpectText(list, {"Got help from CJ.", 41, 258, 248, 12, ALIGN_LEFT, kInk});
}

}  // namespace
