// Reply moods and community memory, worked out by hand: each reply code with
// its arithmetic, a rude reply reaching the person's connections, incidents
// told along the connections, and news passed along once an hour.
#include "society/community_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/connections.h"
#include "world/world.h"

namespace {

// Person ids start at 1, so person n is persons[n - 1]; source 0 and stamp 0 are therefore free to
// mean "none".
World Persons(int count) {
    World w = ConstructWorld();
    for (int i = 0; i < count; ++i) AddPersonRecord(w, 0);
    return w;
}

// One row: the reply code, the person's state before it, then the result and the state expected
// afterwards. The effect stamp is the clock plus one, which keeps 0 for "never".
struct MoodCase {
    const char* what;
    uint32_t code;
    uint32_t anger, grievance, provocations;
    uint32_t lastReplyEffect;
    bool result;
    int32_t affinity;
    uint32_t angerAfter, grievanceAfter, provocationsAfter;
    uint32_t stampAfter;
    uint32_t blocked;
};

// A rude reply (2) costs 6 affinity and adds 12 anger and 8 grievance; an insulting one (3) costs
// 12 and adds 22 and 14. Anger and grievance stop at 100. The third provocation blocks the person
// and ends the romance. Soothing takes 8 off anger but not below a floor: 10 - 8 = 2 is held at 6.
// A stamp of 972 stands for minute 971, only 29 minutes before the clock, so that reply changes
// nothing and keeps the old stamp.
TEST(ApplyReplyMood, EachCodeWithItsArithmetic) {
    // Clock 1000; the person starts at affinity 20 and romance level 2.
    const std::vector<MoodCase> cases = {
        {"rude", 2, 10, 10, 0, 0, true, 14, 22, 18, 1, 1001, 0},
        {"insulting", 3, 10, 10, 0, 0, true, 8, 32, 24, 1, 1001, 0},
        {"rude, capped", 2, 95, 97, 0, 0, true, 14, 100, 100, 1, 1001, 0},
        {"third rude blocks", 2, 10, 10, 2, 0, true, 14, 22, 18, 3, 1001, 1},
        {"soothing: minus 8, above the floor 6", 4, 10, 10, 0, 0, true, 20, 6, 10, 0, 1001, 0},
        {"soothing: below 9 to 0", 4, 8, 0, 0, 0, true, 20, 0, 0, 0, 1001, 0},
        {"soothing never raises anger", 4, 4, 50, 0, 0, true, 20, 4, 50, 0, 1001, 0},
        {"soothing: too aggrieved", 4, 30, 55, 0, 0, true, 20, 30, 55, 0, 1001, 0},
        {"no effect code 0", 0, 10, 10, 0, 0, false, 20, 10, 10, 0, 0, 0},
        {"no effect code 1", 1, 10, 10, 0, 0, false, 20, 10, 10, 0, 0, 0},
        {"unknown code stamps only", 7, 10, 10, 0, 0, false, 20, 10, 10, 0, 1001, 0},
        {"29 minutes after the last", 2, 10, 10, 0, 972, false, 20, 10, 10, 0, 972, 0},
        {"30 minutes after the last", 2, 10, 10, 0, 970, true, 14, 22, 18, 1, 1001, 0},
    };
    for (const MoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        World w = Persons(1);
        w.clock = 1000;
        PersonRecord& p = w.persons[0];
        p.affinity = 20;
        p.anger = c.anger;
        p.grievance = c.grievance;
        p.provocations = c.provocations;
        p.lastReplyEffect = c.lastReplyEffect;
        p.romanceLevel = 2;
        EXPECT_EQ(ApplyReplyMood(w, 1, c.code), c.result);
        EXPECT_EQ(p.affinity, c.affinity);
        EXPECT_EQ(p.anger, c.angerAfter);
        EXPECT_EQ(p.grievance, c.grievanceAfter);
        EXPECT_EQ(p.provocations, c.provocationsAfter);
        EXPECT_EQ(p.lastReplyEffect, c.stampAfter);
        EXPECT_EQ(p.blocked, c.blocked);
        EXPECT_EQ(p.romanceLevel, c.blocked ? 0u : 2u);
        // The condition groups as (code is 2 or 3) ? result : false. Bit 2 of the flags is thus
        // expected only when a rude or insulting reply took effect, not when it came too early.
        EXPECT_EQ((p.flags & 2u) != 0, c.code == 2 || c.code == 3 ? c.result : false);
    }
    // A dead person, a blocked one and an id that does not exist are refused. The person is made
    // alive again before being blocked, so that each call has one reason to fail, and the affinity
    // of 0 shows that nothing was applied.
    World w = Persons(1);
    w.persons[0].alive = 0;
    EXPECT_FALSE(ApplyReplyMood(w, 1, 2));
    w.persons[0].alive = 1;
    w.persons[0].blocked = 1;
    EXPECT_FALSE(ApplyReplyMood(w, 1, 2));
    EXPECT_FALSE(ApplyReplyMood(w, 2, 2));
    EXPECT_EQ(w.persons[0].affinity, 0);
}

// A friend takes on the offence: 8 less affinity, 8 more grievance and 4 more anger. A rival's
// share is divided by -2, which turns the loss into a gain. The news source is the id of the
// offended person.
TEST(ApplyReplyMood, ARudeReplyReachesThePersonsConnections) {
    World w = Persons(4);
    w.clock = 1000;
    ASSERT_TRUE(AddConnection(w, 1, 2, CONN_FRIEND));
    ASSERT_TRUE(AddConnection(w, 1, 3, CONN_RIVAL));
    ASSERT_TRUE(AddConnection(w, 4, 1, CONN_SIBLING));
    // The connection was made first, so person 4 staying untouched is due to being dead and not to
    // a missing link.
    w.persons[3].alive = 0;  // the dead hear nothing
    ASSERT_TRUE(ApplyReplyMood(w, 1, 2));
    const PersonRecord& friendOf = w.persons[1];
    EXPECT_EQ(friendOf.affinity, -8);
    EXPECT_EQ(friendOf.grievance, 8u);
    EXPECT_EQ(friendOf.anger, 4u);
    EXPECT_EQ(friendOf.newsKind, 1u);
    EXPECT_EQ(friendOf.newsSource, 1u);
    const PersonRecord& rival = w.persons[2];  // -8 / -2: glad to hear it
    EXPECT_EQ(rival.affinity, 4);
    EXPECT_EQ(rival.grievance, 0u);
    EXPECT_EQ(rival.newsKind, 2u);
    EXPECT_EQ(w.persons[3].affinity, 0);
    EXPECT_EQ(w.persons[3].newsSource, 0u);
}

// The arguments after the world are the person who learns of it, the victim, the kind, the
// incident id, the source and the scope. The effect is divided by scope + 1 and cut towards zero.
TEST(CommunityMemory, ScopeRivalsAndNewerIncidents) {
    World w = Persons(4);
    w.clock = 5000;
    // Ids below this one count as handed out, so 1 to 9 are valid and 10 is refused.
    w.nextIncidentId = 10;
    ASSERT_TRUE(AddConnection(w, 3, 1, CONN_RIVAL));
    // A robbery told twice over (scope 2): -10 / 3 = -3; to the victim's rival +1.
    ASSERT_TRUE(ApplyCommunityMemory(w, 2, 1, INCIDENT_ROBBERY, 5, 4, 2));
    EXPECT_EQ(w.persons[1].communityOpinion, -3);
    EXPECT_EQ(w.persons[1].incidentSource, 4u);
    EXPECT_EQ(w.persons[1].incidentScope, 2u);
    EXPECT_EQ(w.persons[1].incidentMinute, 5000u);
    // Person 3 is the victim's rival: -3 / -2, cut towards zero, is 1.
    ASSERT_TRUE(ApplyCommunityMemory(w, 3, 1, INCIDENT_ROBBERY, 5, 4, 2));
    EXPECT_EQ(w.persons[2].communityOpinion, 1);
    // Seen at first hand (source 0 names the person itself); an older
    // incident afterwards is ignored, the same one is taken once.
    ASSERT_TRUE(ApplyCommunityMemory(w, 4, 1, INCIDENT_HURT, 7, 0, 0));
    EXPECT_EQ(w.persons[3].incidentSource, 4u);
    EXPECT_EQ(w.persons[3].communityOpinion, -7);
    EXPECT_FALSE(ApplyCommunityMemory(w, 4, 1, INCIDENT_HELP, 6, 0, 0));
    EXPECT_FALSE(ApplyCommunityMemory(w, 4, 1, INCIDENT_HURT, 7, 0, 0));
    EXPECT_EQ(w.persons[3].incidentId, 7u);
    EXPECT_EQ(w.persons[3].communityOpinion, -7);
    // Refusals: an id not yet handed out, scope 3, kind 5, an unknown source.
    EXPECT_FALSE(ApplyCommunityMemory(w, 2, 1, INCIDENT_HURT, 10, 0, 0));
    // Id 8 is newer than the incident 5 this person already holds, so its age cannot be the reason
    // for the refusal; only the scope is wrong here.
    EXPECT_FALSE(ApplyCommunityMemory(w, 2, 1, INCIDENT_HURT, 8, 0, 3));
    EXPECT_FALSE(ApplyCommunityMemory(w, 2, 1, 5, 8, 0, 0));
    EXPECT_FALSE(ApplyCommunityMemory(w, 2, 1, INCIDENT_HURT, 8, 5, 0));
}

// A journal person also feels half of the opinion change: -18 moves affinity from 40 to 31 and
// adds 9 grievance. For family of the one killed, a feud overrides this gradual reckoning, blocks
// the person and drives the values to their limits.
TEST(CommunityMemory, JournalPersonsTakeItPersonallyAndFamilyFeudsOverAKilling) {
    World w = Persons(3);
    w.nextIncidentId = 10;
    ASSERT_TRUE(AddConnection(w, 2, 1, CONN_SIBLING));
    PersonRecord& witness = w.persons[2];
    witness.journal = 1;
    witness.affinity = 40;
    ASSERT_TRUE(ApplyCommunityMemory(w, 3, 1, INCIDENT_KILLED, 1, 0, 0));
    EXPECT_EQ(witness.communityOpinion, -18);
    EXPECT_EQ(witness.affinity, 31);
    EXPECT_EQ(witness.grievance, 9u);
    EXPECT_EQ(witness.feud, 0u);  // not family

    PersonRecord& sibling = w.persons[1];
    ASSERT_TRUE(ApplyCommunityMemory(w, 2, 1, INCIDENT_KILLED, 1, 0, 0));
    EXPECT_EQ(sibling.feud, 1u);
    EXPECT_EQ(sibling.blocked, 1u);
    EXPECT_EQ(sibling.affinity, -100);
    EXPECT_EQ(sibling.anger, 100u);
    EXPECT_EQ(sibling.grievance, 100u);
}

// The arguments are teller and listener. A listener gets the teller's incident at one scope
// higher, with the teller as source, so its effect shrinks with each retelling.
TEST(CommunityMemory, NewsPassAlongConnectionsOnceAnHour) {
    World w = Persons(5);
    w.clock = 3000;
    w.nextIncidentId = 10;
    ASSERT_TRUE(AddConnection(w, 2, 3, CONN_FRIEND));
    ASSERT_TRUE(AddConnection(w, 2, 4, CONN_RIVAL));
    ASSERT_TRUE(AddConnection(w, 2, 5, CONN_FRIEND));
    PersonRecord& teller = w.persons[1];
    ASSERT_TRUE(ApplyCommunityMemory(w, 2, 1, INCIDENT_HELP, 4, 0, 0));
    PersonRecord& listener = w.persons[2];
    listener.journal = 1;
    listener.knowledge = 1;
    w.persons[0].knowledge = 1;

    EXPECT_FALSE(SpreadCommunityNews(w, 2, 4));  // rivals do not talk
    EXPECT_FALSE(SpreadCommunityNews(w, 2, 1));  // not connected
    w.clock = 3100;
    ASSERT_TRUE(SpreadCommunityNews(w, 2, 3));
    EXPECT_EQ(listener.incidentScope, 1u);
    EXPECT_EQ(listener.incidentSource, 2u);
    EXPECT_EQ(listener.communityOpinion, 2);  // 5 / 2
    EXPECT_EQ(listener.affinity, 1);          // a journal person: 2 / 2
    EXPECT_EQ(teller.lastTold, 3101u);
    ASSERT_EQ(w.storyNews.size(), 1u);  // the listener is a named contact
    // The entry names the person the incident concerns, and the teller as the other one.
    EXPECT_EQ(w.storyNews[0].person, 1u);
    EXPECT_EQ(w.storyNews[0].kind, 3u);
    EXPECT_EQ(w.storyNews[0].other, 2u);

    // The same listener takes an incident once; another waits for the hour.
    EXPECT_FALSE(SpreadCommunityNews(w, 2, 3));
    // The teller last spoke at minute 3100: 59 minutes later is refused, 60 is enough.
    w.clock = 3159;
    EXPECT_FALSE(SpreadCommunityNews(w, 2, 5));
    w.clock = 3160;
    EXPECT_TRUE(SpreadCommunityNews(w, 2, 5));
    EXPECT_EQ(w.persons[4].incidentScope, 1u);
    // News older than two days are not told; a new incident may be told at once.
    ASSERT_TRUE(ApplyCommunityMemory(w, 2, 1, INCIDENT_HURT, 6, 0, 0));  // seen at minute 3160
    // Taking in a newer incident clears the stamp of the last telling, so the teller need not wait
    // out the hour for it.
    EXPECT_EQ(teller.lastTold, 0u);
    // An age of 2880 minutes, exactly two days, is still told; 2881 is not. The refused attempt
    // comes first, since a successful one would use up the incident for this listener.
    w.clock = 3160 + 2881;
    EXPECT_FALSE(SpreadCommunityNews(w, 2, 3));
    w.clock = 3160 + 2880;
    EXPECT_TRUE(SpreadCommunityNews(w, 2, 3));
    EXPECT_EQ(listener.incidentKind, 3u);
    // The division is cut towards zero before adding: -7 / 2 is -3, and 2 - 3 = -1.
    EXPECT_EQ(listener.communityOpinion, -1);  // 2 + -7 / 2
}

}  // namespace
