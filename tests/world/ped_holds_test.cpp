/*
 * Checks how an ambient ped is claimed for an identity and given back to the game. Entries in
 * pedHolds are keyed by pool slot, but a hold counts only for the very ped it was taken for, since
 * the game can reuse a slot. The tests take holds through PedRefs, change the simulated game
 * behind them, release them by owner, by idleness or all at once, and then look at the ped and the
 * table. The later tests add what ties an identity to a ped, namely appointments, drop-offs,
 * street tasks and meetings, and check which of these keep a hold alive.
 */
#include "world/ped_holds.h"

#include "sim_fixture.h"
#include "runtime/ped_refs.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/meetings.h"
#include "street/street_actions.h"

namespace {

class PedHoldsTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        a_ = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
        b_ = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    }
    // The result is dereferenced unchecked, so the index must name a live ped.
    static PedRef RefOf(int32_t index) { return *RefOfLivePed(host::HostPedPool(), sim::PedAddress(index)); }
    static sim::Ped& Ped(int32_t index) { return sim::GameState().peds[static_cast<size_t>(index)]; }
    int32_t a_ = -1;
    int32_t b_ = -1;
};

TEST_F(PedHoldsTest, AHeldPedBecomesAMissionPedAndComesBack) {
    AddPedHold(RefOf(a_), 5);
    EXPECT_EQ(Ped(a_).creator, 2);
    EXPECT_TRUE(IsHeldPed(sim::PedAddress(a_)));
    // Held peds stay eligible although they are no longer random peds.
    EXPECT_TRUE(IsEligibleAmbientPed(sim::PedAddress(a_), host::HostGetPlayerPed()));
    ReleasePedHoldsOf(5);
    EXPECT_EQ(Ped(a_).creator, 1);
    EXPECT_FALSE(IsHeldPed(sim::PedAddress(a_)));
    EXPECT_TRUE(pedHolds.empty());
}

TEST_F(PedHoldsTest, TheFirstOwnerKeepsThePed) {
    AddPedHold(RefOf(a_), 5);
    // The second claim changes nothing, so releasing owner 6 finds no hold of its own and the ped
    // stays with owner 5.
    AddPedHold(RefOf(a_), 6);
    ReleasePedHoldsOf(6);
    EXPECT_EQ(Ped(a_).creator, 2);
    EXPECT_EQ(pedHolds.at(a_).owner, 5u);
}

TEST_F(PedHoldsTest, MissionPedsAreNeverHeldOrChanged) {
    Ped(a_).creator = 2;
    AddPedHold(RefOf(a_), 5);
    EXPECT_TRUE(pedHolds.empty());
    // The direct assignment above is not counted, so zero shows that AddPedHold wrote nothing to a
    // ped that was already a mission ped.
    EXPECT_EQ(Ped(a_).creatorChanges, 0u);
    // A hold whose ped the game turned into something else is dropped untouched.
    AddPedHold(RefOf(b_), 5);
    Ped(b_).creator = 3;
    // Taken after the hold's own change, so that only a write made by the release could raise it,
    // even one that stored the same value again.
    uint32_t changes = Ped(b_).creatorChanges;
    ReleasePedHoldsOf(5);
    EXPECT_EQ(Ped(b_).creator, 3);
    EXPECT_EQ(Ped(b_).creatorChanges, changes);
    EXPECT_TRUE(pedHolds.empty());
}

TEST_F(PedHoldsTest, AGoneOrReplacedPedIsPassedOverAndItsEntryRemoved) {
    AddPedHold(RefOf(a_), 5);
    sim::RemovePed(a_);
    int32_t again = sim::SpawnAmbientPed(9, 4, 10, 10, 0);
    ASSERT_EQ(again, a_);  // the same slot, a new ped
    // The hold was taken for the removed ped and must not pass to the newcomer in its slot.
    EXPECT_FALSE(IsHeldPed(sim::PedAddress(again)));
    AddPedHold(RefOf(again), 6);  // takes the slot's entry over
    EXPECT_EQ(pedHolds.at(a_).owner, 6u);
    ReleaseAllPedHolds();
    EXPECT_TRUE(pedHolds.empty());
    EXPECT_EQ(Ped(again).creator, 1);
}

TEST_F(PedHoldsTest, AGuardedHoldGivesItsFightSettingsBack) {
    struct Case {
        bool flagBefore;
        uint8_t flagAfter;
    };
    // Both cases use the same ped, which works because the release at the end of the first makes
    // it free to hold again.
    for (const Case c : {Case{true, 0x03}, Case{false, 0x02}}) {
        SCOPED_TRACE(c.flagBefore);
        AddPedHold(RefOf(a_), 5);
        PedHold& hold = pedHolds.at(a_);
        hold.guarded = true;
        hold.savedFlag = c.flagBefore;
        hold.savedDwords = {0x10, 0x20, 0x40, 0x80};
        Ped(a_).fightFlagByte = 0x03;        // the guard set bit 0
        Ped(a_).fightDwords = {0, 1, 0, 0};  // the game set a bit meanwhile
        ReleasePedHoldsOf(5);
        // Only bit 0 follows the saved flag: 0x03 stays 0x03 when it was set before, and becomes
        // 0x02 when it was not. Bit 1 is kept either way.
        EXPECT_EQ(Ped(a_).fightFlagByte, c.flagAfter);
        // The saved bits are joined with those now set, so what the game added survives: 0x20 with
        // 1 gives 0x21, and the other three return to their saved values.
        EXPECT_EQ(Ped(a_).fightDwords, (std::array<uint32_t, 4>{0x10, 0x21, 0x40, 0x80}));
    }
}

TEST_F(PedHoldsTest, IdentitiesInUseKeepTheirHolds) {
    world = ConstructWorld();
    for (int i = 0; i < 3; ++i) AddPersonRecord(world, 0);
    // A scheduled appointment keeps identity 1 in use, while the one already met does not do so
    // for identity 2.
    world.appointments.push_back(Appointment{1, APPT_SCHEDULED, 1000, 0, 0, 0, 0, 0});
    world.appointments.push_back(Appointment{2, APPT_MET, 0, 0, 0, 0, 0, 0});
    AddPedHold(RefOf(a_), 1);
    AddPedHold(RefOf(b_), 2);
    ReleaseIdentityIfIdle(1);
    ReleaseIdentityIfIdle(2);
    EXPECT_TRUE(HasValidHoldAt(a_));
    EXPECT_FALSE(HasValidHoldAt(b_));
    // The drop-off list keeps a person in use too, until it is released.
    dropOffList.push_back(DropOffEntry{3, RefOf(b_), 0, 0});
    // The ped is free for identity 3 because the hold of identity 2 was released above.
    AddPedHold(RefOf(b_), 3);
    ReleaseIdentityIfIdle(3);
    EXPECT_TRUE(HasValidHoldAt(b_));
    ReleaseDropOffPeds();
    EXPECT_FALSE(HasValidHoldAt(b_));
    EXPECT_TRUE(dropOffList.empty());
}

TEST_F(PedHoldsTest, DropIdentityPedTasksTakesBackOnlyItsOwnTasks) {
    world = ConstructWorld();
    AddPersonRecord(world, 0);
    AddPersonRecord(world, 0);
    host::HostAddress mine = sim::GiveGameTask(a_, 3, 900);
    host::HostAddress other = sim::GiveGameTask(b_, 3, 901);
    streetHoldList.push_back(StreetHoldEntry{1, RefOf(a_), mine, 0});
    streetHoldList.push_back(StreetHoldEntry{2, RefOf(b_), other, 0});
    streetHoldList.push_back(StreetHoldEntry{1, RefOf(b_), mine, 0});           // not b's task
    streetHoldList.push_back(StreetHoldEntry{1, PedRef{77, 1, 7}, 0x1234, 0});  // a ped that is gone
    AddPedHold(RefOf(a_), 1);
    // The three entries of identity 1 all go, but only the task on its own ped is ended. The
    // second ped carries another task than the entry names, so that one stays, and the entry for
    // the gone ped is dropped without touching a ped.
    DropIdentityPedTasks(1);
    ASSERT_EQ(streetHoldList.size(), 1u);
    EXPECT_EQ(streetHoldList[0].identity, 2u);
    EXPECT_EQ(Ped(a_).primaryTasks[3], 0u);
    EXPECT_EQ(Ped(b_).primaryTasks[3], other);
    EXPECT_FALSE(HasValidHoldAt(a_));
}

TEST_F(PedHoldsTest, ReleasingMeetingsEndsTasksAndBlipsButKeepsDropOffs) {
    host::HostAddress walk = sim::GiveGameTask(a_, 3, 905);
    meetingRuntimes[1].ped = PedTaskRef{RefOf(a_), walk};
    meetingRuntimes[1].blip = host::HostAddCoordBlip(host::HostVec3{1, 2, 3}, 2);
    // A zero task stands for a meeting whose ped has nothing to take back.
    meetingRuntimes[2].ped = PedTaskRef{RefOf(b_), 0};
    AddPedHold(RefOf(a_), 1);
    AddPedHold(RefOf(b_), 2);
    dropOffList.push_back(DropOffEntry{2, RefOf(b_), 0, 0});
    // Both runtimes are erased, yet the second ped keeps its hold because identity 2 is still on
    // the drop-off list.
    ReleaseMeetingPeds();
    EXPECT_TRUE(meetingRuntimes.empty());
    EXPECT_EQ(Ped(a_).primaryTasks[3], 0u);
    EXPECT_FALSE(HasValidHoldAt(a_));
    EXPECT_TRUE(HasValidHoldAt(b_));
    EXPECT_TRUE(sim::GameState().blips.empty());
}

}  // namespace
