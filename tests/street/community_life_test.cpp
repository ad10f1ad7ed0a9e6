// Connected persons who meet in the simulated street pass on what CJ did.
#include "street/community_life.h"

#include "street_scene.h"
#include "runtime/settings.h"
#include "world/connections.h"
#include "society/community_memory.h"

namespace {

class CommunityLifeTest : public StreetScene {
protected:
    // Friends 1 and 2, 3 m apart; 1 saw CJ rob person 3 a minute ago.
    void Meet(float apart) {
        PlaceRegistered(0.0f, 5.0f);
        PlaceRegistered(apart, 5.0f);
        PlaceRegistered(0.0f, 40.0f);
        ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
        world.nextIncidentId = 5;
        PersonRecord& teller = world.persons[0];
        teller.incidentId = 4;
        teller.incidentKind = INCIDENT_ROBBERY;
        teller.incidentVictim = 3;
        teller.incidentScope = 0;
        teller.incidentSource = 1;
        teller.incidentMinute = static_cast<uint32_t>(world.clock);
    }
};

TEST_F(CommunityLifeTest, FriendsWhoMeetPassOnTheNewsWithoutTalkingToEachOther) {
    Meet(3.0f);
    Pass(2100);  // one community scan at least
    const PersonRecord& listener = world.persons[1];
    EXPECT_EQ(listener.incidentId, 4u);
    EXPECT_EQ(listener.incidentScope, 1u);
    EXPECT_EQ(listener.incidentSource, 1u);
    EXPECT_EQ(listener.communityOpinion, -5);  // -10 told once: / 2
    EXPECT_NE(world.persons[0].lastTold, 0u);
    // Neither of them is CJ's activity partner: no talk starts.
    EXPECT_FALSE(PairTalkRunning());
}

TEST_F(CommunityLifeTest, NoNewsPassesFartherThanEightMetresOrWithoutCommunityLife) {
    struct Case {
        float apart;
        uint8_t on;
    } cases[] = {{9.0f, 1}, {3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        Restart();
        freeRoamSettings.communityLife = c.on;
        Meet(c.apart);
        Pass(2100);
        EXPECT_EQ(world.persons[1].incidentId, 0u);
    }
}

}  // namespace
