// Play on Worlds at the archive's caps: the clock at its cap, persons on the
// map's limits, every list and counter full. Whatever the running tick writes
// into such a World, the archive writer still takes it at every autosave, so a
// long game never reaches a World that can no longer be saved.
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "street/focus.h"
#include "street/street_actions.h"
#include "plugin/frame_schedule.h"
#include "sim/sim_draw.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"
#include "tests/world/world_builders.h"

namespace {

using world_builders::CappedWorld;
using world_builders::CappedWorldShape;
using world_builders::kEdgeXY;

class CappedWorldPlay : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
    }
    void TearDown() override {
        FinishAutosave();
        SimTest::TearDown();
    }

    // The World as a player comes back to it: saved with the game in slot 1
    // and loaded from there, so the load's own steps run on it.
    static void LoadWorld(World w) {
        MoveAssignWorld(world, w);
        worldDirty = 1;
        ASSERT_EQ(sim::SaveToSlot(1), 1);
        ASSERT_EQ(sim::LoadFromSlot(1), 1);
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
        ASSERT_EQ(saveErrorLogged, 0);
    }

    // The game runs `seconds` on; every autosave in that time must have been
    // written: after each 16 s the write in flight is collected and checked,
    // and the World the tick holds is one the writer takes.
    static void PlayAndCheckEverySave(uint32_t seconds) {
        for (uint32_t played = 0; played < seconds; played += 16) {
            SCOPED_TRACE("after " + std::to_string(played + 16) + " s of play");
            sim::RunFrames(1000);  // 16 s
            ASSERT_TRUE(FinishAutosave());
            // A save asked while that write was in flight is copied by the
            // next frame; its write is waited for too, so the checks below
            // and the live file see every save asked in those 16 s.
            sim::RunFrames(1);
            ASSERT_TRUE(FinishAutosave());
            EXPECT_EQ(saveErrorLogged, 0);
            EXPECT_EQ(sim::WorldWriterRefusal(), "");
            EXPECT_FALSE(LogHas("Invalid consequence"));
            EXPECT_FALSE(LogHas("Invalid presence state"));
        }
    }

    // The live file the autosave wrote, read back.
    static World LiveFile() { return ReadCheckpointFile(livePath); }

    static sim::Ped& PlayerPed() { return sim::GameState().peds.at(static_cast<size_t>(sim::GameState().playerIndex)); }
};

// Fault (a): at the clock's cap the next midnight lies past it. A birthday
// mail's day mark is dated at the cap (1,000,000,000), and since the stopped
// clock never reaches the next day, the mark stands: one mail a person.
TEST_F(CappedWorldPlay, BirthdayMailsAtTheClocksCapAreSavedAndSentOnce) {
    CappedWorldShape shape;
    shape.persons = 240;
    shape.fullLists = false;
    shape.edgeOfMap = false;
    shape.countersAtCap = false;
    World w = CappedWorld(shape);
    w.nextMessageId = 1000;  // room for the mails
    // Fond enough of CJ for a birthday mail (20), not for mails about their
    // own lives (35), which would crowd the birthday mails out of the mailbox.
    for (PersonRecord& p : w.persons.AllForWriting()) p.affinity = 30;
    LoadWorld(std::move(w));
    ASSERT_EQ(world.clock, 1000000000u);
    sim::ScreenState().hour = 12;  // within the hours birthday mails are sent

    std::vector<uint32_t> birthdays;
    for (const PersonRecord& p : world.persons) {
        if (p.journal != 0 && IsBirthdayToday(world, p)) birthdays.push_back(p.id);
    }
    ASSERT_FALSE(birthdays.empty());

    PlayAndCheckEverySave(48);
    for (uint32_t id : birthdays) {
        SCOPED_TRACE(id);
        uint32_t mails = 0;
        for (const Message& m : world.mailbox) mails += m.personId == id && m.text.rfind("MAIL_BDAY_", 0) == 0;
        EXPECT_EQ(mails, 1u);
        uint32_t marks = 0;
        for (const Consequence& c : world.consequences) {
            if (c.person != id || c.kind != kDayMarkKindB) continue;
            ++marks;
            EXPECT_EQ(c.due, 1000000000u);
        }
        EXPECT_EQ(marks, 1u);
        EXPECT_TRUE(HasDayMark(world, id, kDayMarkKindB));
    }
    // The live file holds them too.
    World saved = LiveFile();
    EXPECT_EQ(saved.consequences.size(), birthdays.size());
}

// Fault (b): relatives stand on a circle of 52 units around their root; a
// root on the map's limit would put some of them past it. The load that
// places them keeps every one inside, and the autosave writes them.
TEST_F(CappedWorldPlay, RelativesOfPersonsOnTheMapsLimitsStandInsideIt) {
    CappedWorldShape shape;
    shape.persons = 16;
    shape.fullLists = false;
    LoadWorld(CappedWorld(shape));
    // Each root is married with a child: mother, father, spouse, sibling and
    // child, 5 relatives each.
    ASSERT_EQ(world.persons.size(), 96u);
    for (const PersonRecord& p : world.persons) {
        SCOPED_TRACE(p.id);
        EXPECT_TRUE(IsValidWorldPosition(p.position[0], p.position[1], p.position[2]));
    }
    // Root 1 stands at (29999.998, -29999.998, 12.5); its mother (record 17)
    // at angle 1.2566 would be 52 cos = +16.07 east of it, past the limit, so
    // she stands on it; 52 sin = +49.45 north of it is inside.
    const PersonRecord& mother = world.persons[16];
    ASSERT_EQ(mother.familyRoot, 1u);
    ASSERT_EQ(mother.familyRole, 1u);
    EXPECT_EQ(mother.position[0], kEdgeXY);
    EXPECT_NEAR(mother.position[1], -29950.55f, 0.01f);
    EXPECT_EQ(mother.position[2], 12.5f);

    worldDirty = 1;
    PlayAndCheckEverySave(16);
    EXPECT_EQ(LiveFile().persons.size(), 96u);
}

// A meeting arranged on the phone while CJ stands on the map's limit, far
// from every venue: it is held at a free spot beside him, which would lie
// 18 units past the limit; the meeting point is kept on it, and saved.
TEST_F(CappedWorldPlay, AMeetingArrangedOnTheMapsLimitIsHeldInsideIt) {
    CappedWorldShape shape;
    shape.persons = 4;
    shape.fullLists = false;
    shape.countersAtCap = false;
    LoadWorld(CappedWorld(shape));
    PlayerPed().position = host::HostVec3{29999.0f, 29990.0f, 12.5f};
    // The game's ground reaches past the limit there.
    sim::GameState().groundPatches.push_back({29900.0f, 29900.0f, 30100.0f, 30100.0f, 11.5f});
    sim::ScreenState().hour = 20;
    phoneState.selectedId = 2;
    phoneState.activityChoice = ACTIVITY_WALK;
    InviteToMeeting(host::HostGetPlayerPed());
    ASSERT_EQ(world.appointments.size(), 1u);
    const Appointment& a = world.appointments[0];
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_ACCEPT");
    EXPECT_EQ(a.personId, 2u);
    // The first spot tried, 18 east of CJ: x 30017 stands on the limit.
    EXPECT_EQ(a.x, kEdgeXY);
    EXPECT_EQ(a.y, 29990.0f);
    PlayAndCheckEverySave(16);
    ASSERT_EQ(LiveFile().appointments.size(), 1u);
}

// Every cap at once, and the player at play among the persons on the map's
// corner: new peds met there, a stranger greeted, meetings and consequences
// due, the birthday, routine, life and community passes; each autosave is
// written.
TEST_F(CappedWorldPlay, PlayOnAWorldAtEveryCapIsSavedAtEveryAutosave) {
    CappedWorldShape shape;
    shape.persons = 64;
    LoadWorld(CappedWorld(shape));
    // 64 roots, each with its 5 relatives placed by the load.
    ASSERT_EQ(world.persons.size(), 384u);
    // Root 3 stands at (29999.998, 29999.998, 12.5); CJ beside it, six
    // strangers around him.
    PlayerPed().position = host::HostVec3{29994.0f, 29994.0f, 12.5f};
    for (int i = 0; i < 6; ++i) {
        sim::SpawnAmbientPed(7, 4, 29996.0f - static_cast<float>(i), 29997.0f, 12.5f);
    }
    PlayAndCheckEverySave(16);
    EXPECT_EQ(world.persons.size(), 390u);
    EXPECT_TRUE(LogHas("LATER 1 identity=1"));  // the consequences due are delivered
    // CJ greets the person in focus.
    focusTarget.nextScanTick = 0;
    SelectFocusTarget(host::HostPedPool(), host::HostGetPlayerPed());
    const uint32_t greeted = focusTarget.identity;
    ASSERT_NE(greeted, 0u);
    HandleStreetAction(host::HostPedPool(), host::HostGetPlayerPed(), GREET);
    EXPECT_TRUE(LogHas("WALK SOCIAL identity=" + std::to_string(greeted) + " journal=0 action=0 reaction=1 anger=0"));
    PlayAndCheckEverySave(32);
    for (const PersonRecord& p : world.persons) {
        SCOPED_TRACE(p.id);
        EXPECT_TRUE(IsValidWorldPosition(p.position[0], p.position[1], p.position[2]));
    }
    EXPECT_EQ(LiveFile().persons.size(), 390u);
}

// A machine whose clock stands past 2100: the save time stamped on the World
// is the archive's latest, 4102444800 (2100-01-01 00:00:00 UTC), and both the
// autosave and the game's save still write.
TEST_F(CappedWorldPlay, AClockPast2100StillSaves) {
    sim::FilesState().unixTimeBase = 4200000000;
    CappedWorldShape shape;
    shape.persons = 8;
    shape.fullLists = false;
    LoadWorld(CappedWorld(shape));
    worldDirty = 1;
    PlayAndCheckEverySave(16);
    EXPECT_EQ(LiveFile().savedAt, 4102444800u);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    EXPECT_TRUE(LogHas("PROFILE checkpoint saved key=" + ComputeSaveFingerprint(sim::SaveSlotPath(2))));
    EXPECT_EQ(world.savedAt, 4102444800u);
}

// The person list full as well: nothing more can be added, the rest is
// recycled or refused quietly, and the autosave still writes.
TEST_F(CappedWorldPlay, PlayOnAFullWorldAtTheMapsCornerIsSaved) {
    CappedWorldShape shape;
    shape.persons = static_cast<uint32_t>(kMaxPersons);
    LoadWorld(CappedWorld(shape));
    PlayerPed().position = host::HostVec3{-29994.0f, -29994.0f, 12.5f};
    for (int i = 0; i < 4; ++i) {
        sim::SpawnAmbientPed(7, 4, -29996.0f + static_cast<float>(i), -29997.0f, 12.5f);
    }
    PlayAndCheckEverySave(16);
    EXPECT_EQ(world.persons.size(), kMaxPersons);
}

}  // namespace
