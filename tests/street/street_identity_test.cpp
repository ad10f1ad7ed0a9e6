// A person greeted in the street over several encounters tells its generated
// name, then its job, then a relative, each in the player's language.
#include <string>

#include "street_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "world/connections.h"
#include "world/households.h"
#include "street/street_encounters.h"

namespace {

class StreetIdentityTest : public StreetScene {
protected:
    void SetUp() override {
        StreetScene::SetUp();
        languageIndex = 3;  // English
    }
    void TearDown() override {
        languageIndex = 0;
        StreetScene::TearDown();
    }
    // What the player reads under the speaker's name now.
    static std::string Shown() {
        return SubtitleShowing(host::OsTickCount()) ? TextForKey(subtitle.text) : std::string();
    }
    // The person walks off, five minutes pass, and it comes back: a new encounter.
    static void NewEncounter(int32_t slot) {
        PedIn(slot).position.y = 20.0f;
        Pass(kEncounterRestartMs);
        PedIn(slot).position.y = 3.0f;
    }
};

TEST_F(StreetIdentityTest, NameJobAndARelativeOverThreeEncounters) {
    // Identity 1, a man (model 7), timid (variant 0), single (HashMix32(1 +
    // 811) & 3 is 1), already liked and met five times.
    // No side event takes him aside between the encounters.
    freeRoamSettings.sideEvents = 0;
    const int32_t slot = PlaceRegistered(0, 3.0f);
    ASSERT_EQ(IdOf(slot), 1u);
    PersonRecord& p = Person(slot);
    p.affinity = 60;
    p.encounters = 5;

    // First encounter: a warm hello (encounters 6), then the name. Reply hash
    // HashMix32(1 * 7 + 6 * 23 + 1 * 131 + 1) % 3 is 2. HashMix32(1) names him
    // Ivan (male table from 24), initial Z, surname Ramirez.
    Act(GREET);
    EXPECT_EQ(p.encounters, 6u);
    Act(GREET);
    EXPECT_EQ(Shown(), "They call me Ivan Z. Ramirez. And you're CJ, right?");
    EXPECT_EQ(p.knowledge, 1u);
    // Known by name outdoors, he now has a household: mother, father and
    // sibling beside him, and his name on the overlay.
    ASSERT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(FindConnection(world, 1, 2), 4u);  // 3 + 1: his mother
    EXPECT_EQ(FindConnection(world, 1, 4), 2u);  // 1 + 1: his sibling
    EXPECT_EQ(PersonDisplayName(p), "Ivan Z. Ramirez");

    // Second encounter: the job, JOBS[HashMix32(0 + H) & 7] = security guard.
    NewEncounter(slot);
    Act(GREET);
    Act(GREET);
    EXPECT_EQ(Shown(), "My job? Security guard. We get by.");
    EXPECT_EQ(p.knowledge, 3u);

    // Third encounter: the sibling first, Mario E. Ramirez (slot 4 of his
    // family: male table from 24 + 4, initial E).
    NewEncounter(slot);
    Act(GREET);
    Act(GREET);
    EXPECT_EQ(Shown(), "My sibling's name is Mario E. Ramirez. I'll tell you more sometime.");
    EXPECT_EQ(p.knowledge, 0x43u);
}

}  // namespace
