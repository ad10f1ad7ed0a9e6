/*
 * Checks whom CJ focuses on, how long that choice lasts, and two things that also follow a person:
 * street encounters and the help event's map marker. Most tests place and register peds, alter one
 * condition, run a selection and read focusTarget; one drives it with the real key instead. A ped
 * needs an identity before it can be chosen, so registration comes before selection. The marker
 * test calls its function repeatedly and watches the game's blips.
 */
#include <cmath>

#include "street_scene.h"

namespace {

class FocusTest : public StreetScene {};

TEST_F(FocusTest, PicksTheNearestEligibleVisiblePersonInRange) {
    // Nearer than the winner, each of these is passed over for its own reason.
    int32_t mission = Place(0, 2.0f);
    // The peds passed over stand closer to CJ than the winner's 5 m, so distance alone would have
    // picked one of them.
    int32_t dead = Place(0.5f, 2.0f);
    int32_t driving = Place(-0.5f, 2.0f);
    int32_t indoors = Place(1.0f, 2.0f);
    // At 4.5 m it would beat the winner if only the distance from CJ counted.
    int32_t behind = Place(0, -4.5f);  // behind the camera, which follows 4 m behind the player
    int32_t walled = Place(-1.0f, 2.0f);
    int32_t winner = Place(0, 5.0f);
    int32_t farther = Place(0.5f, 6.0f);
    Register();
    int32_t unbound = Place(0, 1.5f);  // came after the registration pass
    PedIn(mission).creator = 2;
    PedIn(dead).health = 0.0f;
    int32_t car = sim::SpawnVehicle(400, -0.5f, 2.0f, 0.0f, 3);
    sim::PutPedInVehicle(driving, car, -1);
    PedIn(indoors).area = 3;
    // The line from CJ at the origin to the walled ped at (-1, 2) is at x -0.75 when it reaches y
    // 1.5, inside the box's -1.5 to -0.6. The line to the winner stays at x 0 and misses it.
    G().sightBlockers.push_back(sim::SightBlocker{{-1.5f, 1.5f, 0.5f}, {-0.6f, 1.6f, 2.0f}});

    Focus();
    ASSERT_NE(IdOf(winner), 0u);
    EXPECT_EQ(focusTarget.identity, IdOf(winner));
    EXPECT_TRUE(SamePed(focusTarget.ped, RefOf(winner)));
    // Selecting does not register anybody: the nearest ped of all still has no identity
    // afterwards.
    EXPECT_EQ(IdOf(unbound), 0u);
    // These three do have identities, so they lost for their position or the wall and not for want
    // of registration.
    for (int32_t bound : {behind, walled, farther}) EXPECT_NE(IdOf(bound), 0u);
}

TEST_F(FocusTest, RangeEndsAtEightMetres) {
    struct Case {
        float distance;
        bool focused;
    };
    // The limit is inclusive: a ped at exactly 8 m is still focused.
    const Case cases[] = {{7.99f, true}, {8.0f, true}, {8.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Restart();
        int32_t slot = PlaceRegistered(0, c.distance);
        Focus();
        EXPECT_EQ(focusTarget.identity, c.focused ? IdOf(slot) : 0u);
    }
}

TEST_F(FocusTest, EqualDistancesGoToTheLowerSlot) {
    // Both are exactly 5 m away (3, 4, 5), so only the slot order can decide.
    int32_t left = Place(-3.0f, 4.0f);
    int32_t right = Place(3.0f, 4.0f);
    Register();
    // Guards the setup: the test means nothing unless the ped placed first got the lower slot.
    ASSERT_LT(left, right);
    Focus();
    EXPECT_EQ(focusTarget.identity, IdOf(left));
}

TEST_F(FocusTest, TheTargetKeepsTheFocusUntilAnotherIsClearlyNearer) {
    // Current target at 4 m (16); the other takes over only at 0.72 * 16 =
    // 11.52 or less.
    struct Case {
        float other;
        bool switches;
    };
    // Squared distances are compared: 3.4 gives 11.56, just over 11.52, so the focus stays; 3.39
    // gives 11.49 and takes it. The margin keeps the focus from flickering between two people at
    // nearly the same distance.
    const Case cases[] = {{3.4f, false}, {3.39f, true}, {4.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        Restart();
        int32_t current = PlaceRegistered(0, 4.0f);
        Focus();
        ASSERT_EQ(focusTarget.identity, IdOf(current));
        int32_t other = PlaceRegistered(0.0f, c.other);
        Focus();
        EXPECT_EQ(focusTarget.identity, c.switches ? IdOf(other) : IdOf(current));
    }
}

TEST_F(FocusTest, AKeptTargetIsRescannedOnlyEvery100Ms) {
    int32_t first = PlaceRegistered(0, 5.0f);
    // Called directly, with the clock moved by hand, so that the time between scans is exact.
    SelectFocusTarget(Pool(), Player());
    ASSERT_EQ(focusTarget.identity, IdOf(first));
    // It walks behind a wall: still focused until the next scan is due.
    G().sightBlockers.push_back(sim::SightBlocker{{-1.0f, 4.0f, 0.0f}, {1.0f, 4.5f, 3.0f}});
    // 99 ms after the scan the old choice still stands although the wall hides the ped; one more
    // millisecond makes the next scan due and drops it.
    sim::AdvanceTicks(99);
    SelectFocusTarget(Pool(), Player());
    EXPECT_EQ(focusTarget.identity, IdOf(first));
    sim::AdvanceTicks(1);
    SelectFocusTarget(Pool(), Player());
    EXPECT_EQ(focusTarget.identity, 0u);
}

TEST_F(FocusTest, AVanishedTargetIsReplacedAtOnce) {
    int32_t first = PlaceRegistered(0, 3.0f);
    int32_t second = PlaceRegistered(0, 6.0f);
    SelectFocusTarget(Pool(), Player());
    ASSERT_EQ(focusTarget.identity, IdOf(first));
    // Read while both peds are in place, then compared after the first has been removed.
    uint32_t secondId = IdOf(second);
    sim::RemovePed(first);
    SelectFocusTarget(Pool(),
                      Player());  // no time has passed: the scan runs because the ped is gone
    EXPECT_EQ(focusTarget.identity, secondId);
}

TEST_F(FocusTest, NothingIsFocusedWhileTheGamesOwnConversationRuns) {
    int32_t slot = PlaceRegistered(0, 3.0f);
    int32_t partner = PlaceRegistered(0, 5.0f);
    G().conversationActive = true;
    // The partner is the farther ped. The nearer one, who takes no part in the conversation, may
    // not be focused either.
    G().conversationPartner = partner;
    Focus();
    EXPECT_EQ(focusTarget.identity, 0u);
    // The partner is left set: the active flag alone decides.
    G().conversationActive = false;
    Focus();
    EXPECT_EQ(focusTarget.identity, IdOf(slot));
}

TEST_F(FocusTest, FocusHoldsWhileTheControlIsHeldAndDropsWhenThePedLeaves) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);  // a registration pass
    ASSERT_NE(IdOf(slot), 0u);
    HoldFocusKey(true);
    sim::RunFrames(2);
    EXPECT_EQ(focusActive, 1);
    EXPECT_EQ(focusTarget.identity, IdOf(slot));
    sim::RunFrames(30);
    EXPECT_EQ(focusTarget.identity, IdOf(slot));
    sim::RemovePed(slot);
    sim::RunFrames(1);
    EXPECT_EQ(focusTarget.identity, 0u);
    // Holding the key and having a target are separate: focus mode stays on with nobody in it,
    // until the key is released.
    EXPECT_EQ(focusActive, 1);
    HoldFocusKey(false);
    sim::RunFrames(1);
    EXPECT_EQ(focusActive, 0);
}

TEST_F(FocusTest, EncountersGoStaleWhenTheirPersonLeaves) {
    struct Case {
        const char* what;
        void (*change)(int32_t slot);
        bool stale;
    };
    // An encounter stays fresh up to and including 15 m. Beyond that it depends on the very ped
    // and the very identity it began with: a newcomer standing 3 m away in the old slot does not
    // continue it, nor does the same ped under another identity.
    const Case cases[] = {
        {"stays near", [](int32_t) {}, false},
        {"at 15 m",
         [](int32_t slot) {
             PedIn(slot).position = {0, 15.0f, 0};
         },
         false},
        {"beyond 15 m",
         [](int32_t slot) {
             PedIn(slot).position = {0, 15.01f, 0};
         },
         true},
        {"left the pool", [](int32_t slot) { sim::RemovePed(slot); }, true},
        {"slot taken by a new ped beside CJ",
         [](int32_t slot) {
             sim::RemovePed(slot);
             Place(0, 3.0f);
             Register();
         },
         true},
        {"bound to another identity",
         [](int32_t slot) {
             uint32_t other = AddPersonRecord(world, 0).id;
             // The old binding is taken off before the ped is given its new identity.
             UnbindIdentityFromPed(slot);
             BindPedToIdentity(RefOf(slot), other);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceRegistered(0, 3.0f);
        uint32_t id = IdOf(slot);
        StreetEncounter& encounter = StreetEncounterFor(id);
        RestartStreetEncounter(encounter, id);
        // The encounter is tied to the ped by hand, since no conversation has run to do it.
        encounter.ped = RefOf(slot);
        c.change(slot);
        MarkStaleStreetContacts(Pool(), Player());
        EXPECT_EQ(encounter.stale, c.stale ? 1 : 0);
    }
}

TEST_F(FocusTest, TalkRangeIsEightMetresInSight) {
    // The first argument is a squared distance: 64 is 8 m, and that end is included. The second
    // says whether the person is in sight; without it even 1 m is too far.
    EXPECT_TRUE(IsInTalkRange(64.0f, 1));
    EXPECT_FALSE(IsInTalkRange(64.01f, 1));
    EXPECT_FALSE(IsInTalkRange(1.0f, 0));
}

TEST_F(FocusTest, TheHelpMarkerFollowsTheHelpEventsPerson) {
    int32_t a = PlaceRegistered(0, 20.0f);
    int32_t b = PlaceRegistered(5.0f, 20.0f);
    PedRef refA = RefOf(a);
    KeepHelpEventMarkerOn(Pool(), &refA);
    ASSERT_NE(helpEventMarker.blip, -1);
    // Kept as a copy, because helpEventMarker.blip changes when the marker moves to another
    // person.
    int32_t first = helpEventMarker.blip;
    const sim::Blip& blip = G().blips.at(first);
    // The handle packs the pool slot above the low 8 bits, which hold the slot's generation.
    EXPECT_EQ(blip.pedHandle, a * 256 + PedIn(a).generation);
    EXPECT_EQ(blip.display, kBlipShownOnRadar);
    EXPECT_EQ(blip.colour, kHelpBlipColour);

    KeepHelpEventMarkerOn(Pool(), &refA);  // the same person: the same blip
    EXPECT_EQ(helpEventMarker.blip, first);
    EXPECT_EQ(G().blips.size(), 1u);

    PedRef refB = RefOf(b);
    KeepHelpEventMarkerOn(Pool(), &refB);  // another person: the marker moves
    // The old blip must be removed and not just forgotten, or it would stay on the map beside the
    // new one.
    EXPECT_EQ(G().blips.count(first), 0u);
    ASSERT_EQ(G().blips.size(), 1u);
    EXPECT_TRUE(SamePed(helpEventMarker.ped, refB));

    // The reference still names the person, but its ped no longer exists; the marker has to go
    // although the event was not ended.
    sim::RemovePed(b);  // its ped is gone
    KeepHelpEventMarkerOn(Pool(), &refB);
    EXPECT_EQ(helpEventMarker.blip, -1);
    EXPECT_TRUE(G().blips.empty());

    // Puts a marker up again, so that the null call has one to take down.
    KeepHelpEventMarkerOn(Pool(), &refA);
    KeepHelpEventMarkerOn(Pool(), nullptr);  // the event ended
    EXPECT_EQ(helpEventMarker.blip, -1);
    EXPECT_TRUE(G().blips.empty());

    // When the game gives no blip, the marker keeps no person either, so both fields read as
    // empty.
    G().refuseBlips = true;
    KeepHelpEventMarkerOn(Pool(), &refA);
    EXPECT_EQ(helpEventMarker.blip, -1);
    EXPECT_EQ(helpEventMarker.ped.poolIndex, -1);
}

}  // namespace
