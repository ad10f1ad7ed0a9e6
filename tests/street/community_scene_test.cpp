// CJ's deeds in front of people, and districts that like or fear him, in the
// simulated street: witnesses remember and react, the district's mood moves,
// the district greets or flees him.
#include <string>

#include "street_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/connections.h"
#include "world/households.h"
#include "society/community_memory.h"
#include "society/district_moods.h"

namespace {

class CommunitySceneTest : public StreetScene {
protected:
    void SetUp() override {
        StreetScene::SetUp();
        witnessReactions.clear();
        incidentCooldowns.clear();
    }
    static const WitnessReaction* ReactionOf(uint32_t id) {
        for (const WitnessReaction& r : witnessReactions) {
            if (r.identity == id) return &r;
        }
        return nullptr;
    }
    static bool LogHas(const std::string& text) {
        for (const std::string& line : sim::MainLogTexts()) {
            if (line == text) return true;
        }
        return false;
    }
};

TEST_F(CommunitySceneTest, ARobberyIsRememberedByTheVictimAndTheWitnessesInSight) {
    // Registered in slot order: the victim 1, civilians 2 and 3, a police
    // officer 4, and 5 too far away (55 units).
    const int32_t victim = PlaceRegistered(0, 5.0f);
    PlaceRegistered(3.0f, 5.0f);
    PlaceRegistered(-3.0f, 6.0f);
    PlaceRegistered(2.0f, 9.0f, kPolice);
    PlaceRegistered(0, 60.0f);
    ASSERT_EQ(IdOf(victim), 1u);
    ASSERT_EQ(world.persons.size(), 5u);
    ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
    const uint32_t nextIncident = world.nextIncidentId;

    ObserveCommunityIncident(1, INCIDENT_ROBBERY);

    EXPECT_EQ(world.nextIncidentId, nextIncident + 1);
    for (uint32_t id : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(id);
        const PersonRecord& p = world.persons[id - 1];
        EXPECT_EQ(p.incidentId, nextIncident);
        EXPECT_EQ(p.incidentKind, 2u);
        EXPECT_EQ(p.incidentVictim, 1u);
        EXPECT_EQ(p.communityOpinion, -10);
    }
    EXPECT_EQ(world.persons[4].incidentId, 0u);
    EXPECT_TRUE(LogHas("COMMUNITY observed kind=2 victim=1 witnesses=3"));
    EXPECT_EQ(world.districtMood[0], -6);  // CJ stands in no district's rectangle

    // G = HashMix32(w + 317) % 100: 99 for 2, 74 for 3. The victim's friend 2
    // dislikes an unarmed CJ and defends the victim; 3 stops him; the officer
    // reports him.
    ASSERT_EQ(witnessReactions.size(), 3u);
    const uint32_t codes[][2] = {{2, WITNESS_DEFEND}, {3, WITNESS_STOP}, {4, WITNESS_REPORT}};
    for (const auto& [id, code] : codes) {
        SCOPED_TRACE(id);
        const WitnessReaction* r = ReactionOf(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->code, code);
        EXPECT_EQ(r->expiryTick - r->actFromTick, 10800u);
    }

    // The same robbery again within 15 s is not a new incident.
    ObserveCommunityIncident(1, INCIDENT_ROBBERY);
    EXPECT_EQ(world.nextIncidentId, nextIncident + 1);
    Pass(15000);
    ObserveCommunityIncident(1, INCIDENT_ROBBERY);
    EXPECT_EQ(world.nextIncidentId, nextIncident + 2);

    // With a weapon in hand CJ makes the friend flee instead (G 99 >= 45, armed).
    witnessReactions.clear();
    PedIn(0).weapons[0] = 22;
    Pass(15000);
    ObserveCommunityIncident(1, INCIDENT_HURT);
    ASSERT_NE(ReactionOf(2), nullptr);
    EXPECT_EQ(ReactionOf(2)->code, WITNESS_STOP_AND_FLEE);
}

// 512 incident cooldowns at most: a new one pushes out the one set longest
// ago, whatever its key; a recent one with a small key stays.
TEST_F(CommunitySceneTest, AFullIncidentCooldownListForgetsItsOldestEntry) {
    PlaceRegistered(0, 5.0f);
    PlaceRegistered(3.0f, 5.0f);
    const uint32_t now = host::OsTickCount();
    // Oldest: a robbery of 2 (key 2 + 2 * 8 = 18); then 510 incidents of
    // persons nobody knows (keys 8000, 8008, ...); newest: a help to 1 (key
    // 1 + 1 * 8 = 9). All still cooling down.
    incidentCooldowns.push_back(TickCooldown{18, now + 10000});
    for (uint32_t i = 0; i < 510; ++i) incidentCooldowns.push_back(TickCooldown{8000 + i * 8, now + 10000});
    incidentCooldowns.push_back(TickCooldown{9, now + 200000});
    const uint32_t nextIncident = world.nextIncidentId;

    ObserveCommunityIncident(1, INCIDENT_ROBBERY);  // key 10: the 513th
    EXPECT_EQ(world.nextIncidentId, nextIncident + 1);
    ASSERT_EQ(incidentCooldowns.size(), 512u);
    EXPECT_EQ(incidentCooldowns.front().key, 8000u);
    EXPECT_EQ(incidentCooldowns.back().key, 10u);
    EXPECT_EQ(incidentCooldowns.back().untilTick, now + 15000);

    // The robbery of 2 was forgotten: it counts again. The help to 1 was not.
    ObserveCommunityIncident(2, INCIDENT_ROBBERY);
    EXPECT_EQ(world.nextIncidentId, nextIncident + 2);
    EXPECT_EQ(incidentCooldowns.front().key, 8008u);
    ObserveCommunityIncident(1, INCIDENT_HELP);
    EXPECT_EQ(world.nextIncidentId, nextIncident + 2);
}

TEST_F(CommunitySceneTest, WithoutCommunityLifeNothingIsRemembered) {
    PlaceRegistered(0, 5.0f);
    PlaceRegistered(3.0f, 5.0f);
    freeRoamSettings.communityLife = 0;
    freeRoamSettings.personalStories = 0;
    ObserveCommunityIncident(1, INCIDENT_HELP);
    EXPECT_EQ(world.persons[1].incidentId, 0u);
    EXPECT_TRUE(witnessReactions.empty());
    freeRoamSettings.communityLife = 1;
    freeRoamSettings.personalStories = 1;
    ObserveCommunityIncident(1, INCIDENT_HELP);
    EXPECT_EQ(world.persons[1].communityOpinion, 5);
    ASSERT_EQ(witnessReactions.size(), 1u);
    EXPECT_EQ(witnessReactions[0].code, WITNESS_HELP);
    EXPECT_EQ(world.districtMood[0], 3);
}

TEST_F(CommunitySceneTest, EnteringALikedDistrictShowsItsMood) {
    languageIndex = 3;
    world.districtMood[1] = 55;
    world.districtMood[4] = 39;
    // The first district the process sees shows nothing, even a liked one.
    ResetDistrictsForNewProcess();
    statusMessage.clear();
    PedIn(0).position = {2300.0f, -1700.0f, 13.0f};
    UpdateDistrictMood(Pool(), Player());
    EXPECT_TRUE(statusMessage.empty()) << statusMessage;
    PedIn(0).position = {0.0f, 0.0f, 13.0f};  // no district: neutral, no notice
    Pass(1100);
    EXPECT_TRUE(statusMessage.empty()) << statusMessage;
    // Back into the liked district, in the running game.
    PedIn(0).position = {2300.0f, -1700.0f, 13.0f};
    Pass(1100);
    EXPECT_EQ(statusMessage, "Ganton: People like you here");
    statusMessage.clear();
    PedIn(0).position = {2500.0f, -1300.0f, 13.0f};  // East Los Santos, mood 39
    Pass(1100);
    EXPECT_TRUE(statusMessage.empty());
    languageIndex = 0;
}

TEST_F(CommunitySceneTest, ALikedDistrictGreetsAndAFearedOneFlees) {
    // A person 5 units from CJ who remembers an incident and thinks well of him.
    PedIn(0).position = {2300.0f, -1700.0f, 0.0f};
    Pass(1100);
    const int32_t fan = PlaceRegistered(2300.0f, -1695.0f);
    PersonRecord& p = Person(fan);
    p.incidentId = 1;  // a robbery it suffered and saw itself
    p.incidentVictim = p.id;
    p.incidentSource = p.id;
    p.incidentKind = 1;
    world.nextIncidentId = 2;
    p.communityOpinion = 10;
    world.districtMood[1] = 40;
    Pass(1100);
    EXPECT_EQ(subtitle.text.rfind("DIST_HELLO_", 0), 0u) << subtitle.text;
    const sim::Task* gesture = sim::TaskAt(PedIn(fan).secondaryTasks[4]);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->argument, 12);

    // Feared: the same person, now bitter, flees and says so 20..45 s later.
    HideSubtitle();
    p.communityOpinion = -10;
    world.districtMood[1] = -40;
    Pass(19000);
    EXPECT_FALSE(SubtitleShowing(host::OsTickCount())) << subtitle.text;
    for (int second = 0; second < 27 && !SubtitleShowing(host::OsTickCount()); ++second) Pass(1000);
    EXPECT_TRUE(SubtitleShowing(host::OsTickCount()));
    EXPECT_EQ(subtitle.text.rfind("DIST_FEAR_", 0), 0u) << subtitle.text;
    bool fleeing = false;
    for (host::HostAddress task : PedIn(fan).primaryTasks) {
        const sim::Task* t = sim::TaskAt(task);
        if (t != nullptr && t->kind == sim::TaskKind::Flee) fleeing = true;
    }
    EXPECT_TRUE(fleeing);
}

TEST_F(CommunitySceneTest, AJournalPersonNearCJLivesBehindTheNearestHouseDoor) {
    // The stock game's Ganton door at (2495, -1691), z 14.8; the Grove venue
    // (2495, -1688) is the nearest to it. Identity 1 guards for a living.
    PedIn(0).position = {2480.0f, -1690.0f, 13.5f};
    const int32_t slot = PlaceRegistered(2490.0f, -1690.0f);
    PersonRecord& p = Person(slot);
    p.knowledge |= 1u;  // a journal entry comes with the learned name
    p.journal = 1;
    p.position = {2490.0f, -1690.0f, 13.5f};
    AssignRoutinePlaces(p, Player());
    EXPECT_EQ(p.routineAssigned, 1);
    EXPECT_EQ(p.home, (Vec3f{2495.0f, -1691.0f, 14.8f}));
    EXPECT_EQ(p.work, (Vec3f{2495.0f, -1688.0f, 13.5f}));
    EXPECT_EQ(p.socialSpot, (Vec3f{2495.0f, -1688.0f, 13.5f}));

    // CJ more than 350 units away: home is where the person stands.
    PersonRecord far = p;
    far.routineAssigned = 0;
    PedIn(0).position = {2000.0f, -1690.0f, 13.5f};
    AssignRoutinePlaces(far, Player());
    EXPECT_EQ(far.home, p.position);
}

}  // namespace
