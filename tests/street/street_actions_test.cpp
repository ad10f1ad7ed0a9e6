#include <gmock/gmock.h>

#include "street_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "street/street_lines.h"
#include "street/street_replies.h"
#include "plugin/render_frame.h"

namespace {

class StreetActionTest : public StreetScene {
protected:
    // A person in front of the player: identity 1, the first one registered.
    // Worked out for identity 1 with no encounters and no talks yet: variant
    // 0, reply hash h1 = HashMix32(131) with h1 % 31 = 10, h1 % 12 = 10,
    // h1 % 6 = 4, h1 & 3 = 2, h1 & 1 = 0; greeting budget 2 + (HashMix32(1)
    // & 3) = 2; block threshold clamp(3 + 1 + 1, 2, 5) = 5.
    int32_t PlaceFirst(int32_t type = kCivilian) {
        int32_t slot = PlaceRegistered(0, 3.0f, type);
        EXPECT_EQ(IdOf(slot), 1u);
        return slot;
    }
    // The line on screen now, empty when none.
    static std::string Said() { return SubtitleShowing(host::OsTickCount()) ? subtitle.text : std::string(); }
};

TEST_F(StreetActionTest, RepliesOfFreshAndKnownPersons) {
    // What the person's record holds before the action.
    struct Start {
        uint32_t knowledge = 0;
        uint8_t journal = 0;
        int32_t affinity = 0;
        uint32_t encounters = 0;
        uint32_t familiarity = 0;
        uint32_t anger = 0;
        uint32_t grievance = 0;
        uint32_t blocked = 0;
    };
    struct Case {
        const char* what;
        int32_t type;
        Start start;
        StreetAction action;
        uint32_t reaction;
        uint32_t anger;
        int32_t affinity;
        uint32_t journal;
        // The line said: h1 for a person not yet met, h4 = HashMix32(4 x 23
        // + 131) (h4 & 3 = 3, h4 & 1 = 1) for one met four times.
        const char* said;
    };
    const Case cases[] = {
        // mood 10 + 25 + 10 = 45: warm; affinity +7, anger -8.
        {"stranger, Greet", kCivilian, {}, GREET, 1, 0, 7, 0, "STREET_HELLO_10"},
        // grievance 14: affinity -16 - 1, anger 25 + 2; not brave, no fight.
        {"stranger, Provoke", kCivilian, {}, PROVOKE, 3, 27, -17, 0, "Bugun benimle ugrasma!"},
        // cut 24: 40 - 24.
        {"angry stranger, Defuse",
         kCivilian,
         {.anger = 40},
         DEFUSE,
         2,
         16,
         0,
         0,
         "Anlastik. Biraz sakinlik iyi gelir."},
        {"police stranger, Provoke", kPolice, {}, PROVOKE, 3, 27, -17, 0, "Beni sinama. Bu son uyari."},
        // A contact: the known hello; +7 affinity stays below a close
        // friend's 55.
        {"contact, Greet",
         kCivilian,
         {.knowledge = 1, .journal = 1, .affinity = 40, .encounters = 4, .familiarity = 10},
         GREET,
         1,
         0,
         47,
         1,
         "Bak kim gelmis! Nasil gidiyor CJ?"},
        {"close friend, Greet",
         kCivilian,
         {.knowledge = 1, .journal = 1, .affinity = 60, .encounters = 4, .familiarity = 10},
         GREET,
         1,
         0,
         67,
         1,
         "Hey dostum! Bugun nasil gidiyor?"},
        // The first provocation of a person who knows CJ: cold, never a fight.
        {"contact, Provoke",
         kCivilian,
         {.knowledge = 1, .journal = 1, .affinity = 40, .encounters = 4},
         PROVOKE,
         3,
         27,
         23,
         1,
         "Bu ne simdi? Seni anlayamiyorum."},
        // grievance 40, anger 60: cut 18, 42 above the floor 24.
        {"hurt contact, Defuse",
         kCivilian,
         {.knowledge = 1, .journal = 1, .anger = 60, .grievance = 40},
         DEFUSE,
         2,
         42,
         0,
         1,
         "Anlastik. Biraz sakinlik iyi gelir."},
        // Blocked: a refusal by HashMix32(131 + talks) = h1, even, nothing
        // changes.
        {"blocked, Greet", kCivilian, {.blocked = 1}, GREET, 3, 0, 0, 0, "Seninle konusmuyorum."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceFirst(c.type);
        PersonRecord& p = Person(slot);
        p.knowledge = c.start.knowledge;
        p.journal = c.start.journal;
        p.affinity = c.start.affinity;
        p.encounters = c.start.encounters;
        p.familiarity = c.start.familiarity;
        p.anger = c.start.anger;
        p.grievance = c.start.grievance;
        p.blocked = c.start.blocked;
        Act(c.action);
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(p.anger, c.anger);
        EXPECT_EQ(p.affinity, c.affinity);
        EXPECT_EQ(p.journal, c.journal);
        EXPECT_EQ(LastLogText(), WalkSocial(1, c.journal, c.action, c.reaction, c.anger));
        EXPECT_EQ(WalkSocialLines().size(), 1u);
        if (c.action == DEFUSE) {
            EXPECT_TRUE(LogHas("SOCIAL defused identity=1"));
        }
    }
}

TEST_F(StreetActionTest, NothingToDefuseDoesNothing) {
    int32_t slot = PlaceFirst();
    Act(DEFUSE);
    EXPECT_TRUE(WalkSocialLines().empty());
    EXPECT_EQ(Said(), "");
    EXPECT_EQ(interactionCooldownTick, 0u);
    // Calm but holding a grudge, with personal stories off: "no problem".
    Person(slot).grudge = 20;
    freeRoamSettings.personalStories = 0;
    Act(DEFUSE);
    EXPECT_EQ(Said(), "Bir sorun yok. Iyi gunler.");
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, DEFUSE, 2, 0));
}

TEST_F(StreetActionTest, AGrudgeAnswersGreetWithItsStance) {
    int32_t slot = PlaceFirst();
    PersonRecord& p = Person(slot);
    p.grudge = 30;
    p.nextReaction = 1000000;  // the street's own reaction to the grudge is days away
    const std::pair<uint32_t, const char*> stances[] = {
        {1, "ST_STREET_AVOID"}, {3, "ST_STREET_DEMAND"}, {2, "ST_STREET_REMEMBER"}};
    for (const auto& [stance, key] : stances) {
        SCOPED_TRACE(key);
        p.stance = stance;
        Act(GREET);
        EXPECT_EQ(Said(), key);
        EXPECT_EQ(interactionCooldownTick, host::OsTickCount() + kGrudgeCooldownMs);
    }
    EXPECT_TRUE(WalkSocialLines().empty());
    // Armed, CJ is told to come closer without a weapon to make peace.
    PedIn(0).weapons[0] = 22;
    Act(DEFUSE);
    EXPECT_EQ(Said(), "ST_PEACE_NEAR");
}

TEST_F(StreetActionTest, GreetingWalksThroughTheBudgetToTheMustGoLine) {
    int32_t slot = PlaceFirst();
    PersonRecord& p = Person(slot);
    const StreetEncounter& e = StreetEncounterFor(1);
    Act(GREET);
    EXPECT_EQ(e.budget, 2u);
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, GREET, 1, 0));
    // Affinity 7 + 5 reaches the 10 a timid person's name needs: talkCount,
    // encounters and streetTalks 1, h = HashMix32(7 + 23 + 131 + 1), h % 3 =
    // 2: "INTRO_NAME_2" (the name itself is the household generator's).
    Act(GREET);
    EXPECT_EQ(Said(), "Bana " + BuildFamilyView(p)[0].name + " derler. Sen de CJ'sin, de\xC4\x9Fil mi?");
    EXPECT_EQ(p.knowledge, 1u);
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, GREET, 1, 0));
    // The budget of 2 is spent: an excuse, h = HashMix32(14 + 23 + 131 + 2),
    // h & 15 = 2.
    Act(GREET);
    EXPECT_EQ(Said(), "Cocugu almaya gidecegim. Kendine iyi bak.");
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, GREET, 2, 0));
    // Then one must-go line, without a reply.
    Act(GREET);
    EXPECT_THAT(Said(), ::testing::AnyOf("Simdi gitmem gerekiyor. Sonra konusuruz.", "Kendine iyi bak CJ. Ben gideyim.",
                                         "Sonra devam ederiz dostum.", "Bugunluk bu kadar. Gorusuruz!"));
    EXPECT_EQ(e.mustGoCount, 1u);
    EXPECT_EQ(WalkSocialLines().size(), 3u);
    // Then nothing at all.
    const uint32_t lastLine = subtitle.endTick;
    Act(GREET);
    EXPECT_EQ(subtitle.endTick, lastLine);
    EXPECT_EQ(WalkSocialLines().size(), 3u);
    // A Provoke still gets its own reply.
    Act(PROVOKE);
    EXPECT_EQ(WalkSocialLines().size(), 4u);
    EXPECT_EQ(e.talkCount, 4u);
}

TEST_F(StreetActionTest, TheSharedCooldownHoldsEveryAction) {
    PlaceFirst();
    Act(GREET);
    const uint32_t said = host::OsTickCount();
    ASSERT_EQ(interactionCooldownTick, said + kStreetReplyCooldownMs);
    Pass(kStreetReplyCooldownMs - 100);  // the line is long handed out by now
    ASSERT_TRUE(voicePlayer.queued.path.empty());
    for (StreetAction action : {GREET, PROVOKE, DEFUSE}) {
        Focus();
        HandleStreetAction(Pool(), Player(), action);
    }
    EXPECT_EQ(WalkSocialLines().size(), 1u);
    Pass(100);
    Focus();
    HandleStreetAction(Pool(), Player(), PROVOKE);
    EXPECT_EQ(WalkSocialLines().size(), 2u);
    // A line still waiting to be spoken holds the street too.
    Pass(kQuietMs);
    voicePlayer.queued.path = u"npc_f1_hello_01.wav";
    Focus();
    HandleStreetAction(Pool(), Player(), PROVOKE);
    EXPECT_EQ(WalkSocialLines().size(), 2u);
}

TEST_F(StreetActionTest, KeysDriveFocusAndActions) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);
    ASSERT_NE(IdOf(slot), 0u);
    Press(CTRL_GREET);  // without focus nothing happens
    EXPECT_TRUE(WalkSocialLines().empty());
    HoldFocusKey(true);
    sim::RunFrames(1);
    Press(CTRL_GREET);
    EXPECT_EQ(WalkSocialLines().size(), 1u);
    Press(CTRL_PROVOKE);  // within the cooldown
    EXPECT_EQ(WalkSocialLines().size(), 1u);
    Pass(kQuietMs);
    Press(CTRL_PROVOKE);
    ASSERT_EQ(WalkSocialLines().size(), 2u);
    EXPECT_NE(WalkSocialLines()[1].find(" action=1 "), std::string::npos);
}

TEST_F(StreetActionTest, BusyPersonsSayLaterAndGangMembersNeverAre) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t slot;  // the game's task slot
        bool busy;
    };
    // Task type 400 is none the plug-in may replace.
    const Case cases[] = {
        {"civilian with a task of its own", kCivilian, 3, true},
        {"civilian reacting to an event", kCivilian, 1, true},
        {"gang member with a task of its own", kBallas, 3, false},
        {"gang member reacting to an event", kBallas, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceFirst(c.type);
        Person(slot).affinity = 60;  // a warm greeting when it answers
        sim::GiveGameTask(slot, c.slot, 400);
        Pass(kQuietMs);
        Focus();
        HandleStreetAction(Pool(), Player(), GREET);
        const StreetEncounter& e = StreetEncounterFor(1);
        if (c.busy) {
            EXPECT_THAT(Said(),
                        ::testing::AnyOf("Su an mesgulum, sonra konusalim.", "Biraz acelem var. Sonra olur mu?",
                                         "Simdi kafam dolu, musade et.", "Bir isi halletmem gerekiyor. Gorusuruz."));
            EXPECT_EQ(e.busySaid, 1);
            EXPECT_EQ(e.talkClosed, 1);
            EXPECT_TRUE(WalkSocialLines().empty());
            const uint32_t lastLine = subtitle.endTick;
            Act(GREET);  // no must-go line after a busy one
            EXPECT_EQ(subtitle.endTick, lastLine);
        } else {
            EXPECT_EQ(WalkSocialLines().size(), 1u);
        }
    }
}

TEST_F(StreetActionTest, AnArrestRaisesTheWantedLevelToTwo) {
    for (int32_t before : {0, 4}) {
        SCOPED_TRACE(before);
        Restart();
        int32_t slot = PlaceFirst(kPolice);
        G().wantedLevel = before;
        Act(PROVOKE);
        Act(PROVOKE);
        EXPECT_EQ(G().wantedLevel, before);
        Act(PROVOKE);
        EXPECT_EQ(Said(), "Yeter! Tutuklaniyorsun. Eller basinin ustune!");
        EXPECT_EQ(G().wantedLevel, std::max(before, 2));
        EXPECT_EQ(statusMessage, "POLICE_ARREST");
        EXPECT_EQ(Person(slot).blocked, 1u);
        // A cold reply: the officer turns to CJ and shakes its head.
        EXPECT_EQ(PedIn(slot).lookTarget, Player());
        host::HostAddress gesture = PedIn(slot).secondaryTasks[4];
        ASSERT_NE(sim::TaskAt(gesture), nullptr);
        EXPECT_EQ(sim::TaskAt(gesture)->argument, 144);
    }
}

TEST_F(StreetActionTest, GesturesKeepComingLongAfterTheFirstEight) {
    // Ten strangers provoked one after another, each of its own model so that
    // none is taken for the one before; each answers coldly with gesture 144. A
    // gesture is listed for 1300 ms and the running tick ends it then, so the
    // list of eight never stays full.
    for (int16_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        int32_t slot = sim::SpawnAmbientPed(static_cast<int16_t>(20 + i), kCivilian, 0.0f, 3.0f, 0.0f);
        Register();
        ASSERT_NE(IdOf(slot), 0u);
        // A spray can in slot 5: no unarmed civilian, so no brave one among
        // them fights, and no armed ped either.
        PedIn(slot).weapons[5] = 41;
        Act(PROVOKE);
        host::HostAddress gesture = PedIn(slot).secondaryTasks[4];
        ASSERT_NE(sim::TaskAt(gesture), nullptr);
        EXPECT_EQ(sim::TaskAt(gesture)->kind, sim::TaskKind::Gesture);
        EXPECT_EQ(sim::TaskAt(gesture)->argument, 144);
        Pass(1300);
        EXPECT_EQ(PedIn(slot).secondaryTasks[4], 0u);
        // Played (0x01) and no longer looped: 0x02 cleared, 0x18 set.
        EXPECT_EQ(sim::TaskAt(gesture)->animationFlags, 0x19);
        sim::RemovePed(slot);
    }
}

TEST_F(StreetActionTest, AFightFollowsNoGesture) {
    int32_t slot = PlaceFirst();
    Person(slot).anger = 50;  // 50 + 27 reaches 65: an unarmed civilian fights
    Act(PROVOKE);
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, PROVOKE, 4, 77));
    EXPECT_EQ(PedIn(slot).secondaryTasks[4], 0u);
    ASSERT_NE(sim::TaskAt(PedIn(slot).primaryTasks[3]), nullptr);
    EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Attack);

    // Calmed (60 - 22 = 38), it gives up the attack.
    Person(slot).anger = 60;
    StreetEncounterFor(1).defused = 0;
    StreetEncounterFor(1).provokedAfterDefuse = 0;
    Act(DEFUSE);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_TRUE(trackedPedTasks.empty());
    EXPECT_TRUE(LogHas("SOCIAL defused identity=1"));
}

TEST_F(StreetActionTest, AProvocationCancelsThePersonsMeetings) {
    int32_t slot = PlaceFirst();
    AddPersonRecord(world, 1);  // person 2, somewhere else
    // Countdowns long enough that the meeting runtime leaves the states alone.
    world.appointments.push_back(Appointment{1, APPT_SCHEDULED, 3600000, 600000});
    world.appointments.push_back(Appointment{1, APPT_MET});
    world.appointments.push_back(Appointment{2, APPT_DUE, 0, 600000});
    Act(PROVOKE);
    EXPECT_EQ(world.appointments[0].state, APPT_CANCELLED);
    EXPECT_EQ(world.appointments[1].state, APPT_MET);
    EXPECT_EQ(world.appointments[2].state, APPT_DUE);
    EXPECT_EQ(statusMessage, TextWithArgument("MEET_CANCEL_PROVOKE", PersonDisplayName(Person(slot))));
    // Let down first (anger 30, grievance 15), then provoked: grievance 29,
    // anger 30 + 25 + 5.
    EXPECT_EQ(Person(slot).flags & 2u, 2u);
    EXPECT_EQ(Person(slot).grievance, 29u);
    EXPECT_EQ(LastLogText(), WalkSocial(1, 0, PROVOKE, 3, 60));

    // A meeting that already took place is not cancelled, and lets nobody down.
    Restart();
    slot = PlaceFirst();
    world.appointments.push_back(Appointment{1, APPT_MET});
    Act(PROVOKE);
    EXPECT_EQ(world.appointments[0].state, APPT_MET);
    EXPECT_EQ(Person(slot).flags & 2u, 0u);
}

TEST_F(StreetActionTest, AnEncounterOutlastsAShortAbsence) {
    // No side event takes her aside while CJ is away.
    freeRoamSettings.sideEvents = 0;
    int32_t slot = PlaceFirst();
    PersonRecord& p = Person(slot);
    Act(GREET);
    StreetEncounter& e = StreetEncounterFor(1);
    // Away past 15 m for a while, then back within five minutes.
    PedIn(slot).position.y = 20.0f;
    Pass(60000);
    EXPECT_EQ(e.stale, 1);
    PedIn(slot).position.y = 3.0f;
    Act(GREET);
    EXPECT_EQ(e.talkCount, 2u);
    EXPECT_EQ(e.budget, 2u);

    // Away again, this time for five minutes after the last action.
    p.grievance = 12;
    const uint32_t last = e.lastTick;
    PedIn(slot).position.y = 20.0f;
    Pass(kEncounterRestartMs - kQuietMs);
    PedIn(slot).position.y = 3.0f;
    Act(GREET);
    ASSERT_GE(host::OsTickCount() - last, kEncounterRestartMs);
    EXPECT_EQ(e.talkCount, 1u);  // a first greeting again
    EXPECT_EQ(p.grievance, 7u);
    EXPECT_EQ(e.stale, 0);
}

TEST_F(StreetActionTest, NewsAndMemoriesAreToldOnce) {
    int32_t slot = PlaceFirst();
    PersonRecord& p = Person(slot);
    PersonRecord& source = AddPersonRecord(world, 1);
    source.alive = 0;
    p.newsKind = 1;
    p.newsSource = source.id;
    Act(GREET);
    EXPECT_EQ(Said(), TextWithArgument("NET_LOSS", "NET_SOMEONE"));
    EXPECT_EQ(p.newsKind, 0u);
    EXPECT_TRUE(WalkSocialLines().empty());

    // Robbed once and known by name: the memory line, once in its life.
    p.robbed = 1;
    p.knowledge = 1;
    StreetEncounterFor(1) = StreetEncounter{};  // a new encounter
    Act(GREET);
    EXPECT_EQ(Said(), "MEM_ROBBERY");
    EXPECT_EQ(p.flags & 0x20u, 0x20u);
    StreetEncounterFor(1) = StreetEncounter{};
    Act(GREET);
    EXPECT_NE(Said(), "MEM_ROBBERY");
    EXPECT_EQ(WalkSocialLines().size(), 1u);
}

TEST_F(StreetActionTest, AFriendlyTalkHoldsThePedUntilTheLineIsOver) {
    int32_t slot = PlaceFirst();
    Act(GREET);
    ASSERT_EQ(streetHoldList.size(), 1u);
    const StreetHoldEntry hold = streetHoldList[0];
    EXPECT_EQ(hold.identity, 1u);
    EXPECT_EQ(hold.holdUntilTick, subtitle.endTick + 1000);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], hold.task);
    EXPECT_EQ(sim::TaskAt(hold.task)->kind, sim::TaskKind::Attend);
    EXPECT_EQ(PedIn(slot).creator, 2);  // held in the world

    Pass(hold.holdUntilTick - host::OsTickCount() + 32);
    EXPECT_TRUE(streetHoldList.empty());
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_EQ(PedIn(slot).creator, 1);

    // The player walking off ends a hold early.
    Act(GREET);
    ASSERT_EQ(streetHoldList.size(), 1u);
    PedIn(0).position = {0, -31.0f, 0};
    sim::RunFrames(1);
    EXPECT_TRUE(streetHoldList.empty());
    EXPECT_EQ(PedIn(slot).creator, 1);
}

TEST_F(StreetActionTest, ConfrontationsComeBackOneOrTwoDaysLater) {
    PersonRecord& p = AddPersonRecord(world, 0);
    world.clock = 5000;
    // 1440 + HashMix32(identity + demands) % 1440 minutes on: 225, 1213 and
    // 721 for demands 1..3; demands stay at 3.
    const uint32_t later[] = {225, 1213, 721, 721};
    for (uint32_t demands = 1; demands <= 4; ++demands) {
        SCOPED_TRACE(demands);
        RecordStoryConfrontation(world, p.id, 0);
        EXPECT_EQ(p.demands, std::min(demands, 3u));
        EXPECT_EQ(p.nextReaction, 5000u + 1440u + later[demands - 1]);
    }
    world.clock = 1000000000 - 100;
    RecordStoryConfrontation(world, p.id, 1);
    EXPECT_EQ(p.nextReaction, 1000000000u);
    RecordStoryConfrontation(world, p.id + 1, 1);  // no such person: nothing
    EXPECT_EQ(world.persons.size(), 1u);
}

}  // namespace
