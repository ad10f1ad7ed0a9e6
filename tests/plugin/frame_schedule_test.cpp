#include "plugin/frame_schedule.h"

#include "sim_fixture.h"
#include "runtime/controls.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_player.h"
#include "world/pregnancies.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "society/spawning.h"
#include "street/side_events.h"
#include "plugin/render_frame.h"
#include "plugin/tick.h"
#include "sim/sim_draw.h"
#include "sim/sim_input.h"
#include "sim/sim_saves.h"

namespace {

class ScheduleTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
    }
    static void SetClock(int hour, int minute) {
        sim::ScreenState().hour = static_cast<uint8_t>(hour);
        sim::ScreenState().minute = static_cast<uint8_t>(minute);
    }
    // One press of a key: down for a frame, then up for a frame.
    static void Press(int vk) {
        sim::SetKeyDown(vk, true);
        sim::RunFrames(1);
        sim::SetKeyDown(vk, false);
        sim::RunFrames(1);
    }
};

TEST_F(ScheduleTest, GameMinutesAddUpAcrossMidnight) {
    SetClock(23, 58);
    sim::RunFrames(1);
    uint64_t start = world.clock;
    worldDirty = 0;
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 60000;  // no autosave in this frame
    SetClock(0, 3);
    sim::RunFrames(1);
    EXPECT_EQ(world.clock, start + 5);
    EXPECT_EQ(worldDirty, 1);
}

TEST_F(ScheduleTest, JumpsOfMoreThanTenMinutesAreNotCounted) {
    SetClock(8, 0);
    sim::RunFrames(1);
    uint64_t start = world.clock;
    SetClock(14, 0);  // the game skipped six hours
    sim::RunFrames(1);
    EXPECT_EQ(world.clock, start);
    SetClock(14, 10);
    sim::RunFrames(1);
    EXPECT_EQ(world.clock, start + 10);
    SetClock(14, 21);
    sim::RunFrames(1);
    EXPECT_EQ(world.clock, start + 10);
}

TEST_F(ScheduleTest, PregnancyRunsOnGameMinutesAndEndsInABirthOnce) {
    AddPersonRecord(world, 1);
    AddPersonRecord(world, 1);
    world.persons[0].pregnancy = 1;
    world.persons[0].pregnancyMinutes = kPregnancyMinutes - 3;
    world.persons[1].pregnancy = 1;
    world.persons[1].alive = 0;
    NoteExpectingPerson(1);  // as the romance files a pregnancy it starts
    NoteExpectingPerson(2);
    SetClock(10, 0);
    sim::RunFrames(1);
    SetClock(10, 5);
    sim::RunFrames(1);
    EXPECT_EQ(world.persons[0].pregnancy, 2u);
    EXPECT_EQ(world.persons[0].pregnancyMinutes, kPregnancyMinutes);
    EXPECT_EQ(statusMessage, "ROMANCE_BIRTH");
    EXPECT_EQ(world.persons[1].pregnancyMinutes, 0u);  // the dead do not go on
    statusMessage.clear();
    SetClock(10, 9);
    sim::RunFrames(1);
    EXPECT_EQ(statusMessage, "");
}

TEST_F(ScheduleTest, ALoadedWorldsExpectingPersonGoesOnCounting) {
    AddPersonRecord(world, 1);
    world.persons[0].pregnancy = 1;
    world.persons[0].pregnancyMinutes = kPregnancyMinutes - 3;
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    world.persons[0].pregnancy = 0;  // what the game does after its save is not loaded
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    SetClock(10, 0);
    sim::RunFrames(2);  // binds the slot's World and sees the clock
    ASSERT_EQ(world.persons.size(), 1u);
    ASSERT_EQ(world.persons[0].pregnancy, 1u);
    statusMessage.clear();
    SetClock(10, 4);
    sim::RunFrames(1);
    EXPECT_EQ(world.persons[0].pregnancy, 2u);
    EXPECT_EQ(world.persons[0].pregnancyMinutes, kPregnancyMinutes);
    EXPECT_EQ(statusMessage, "ROMANCE_BIRTH");
}

TEST_F(ScheduleTest, AutosaveEveryFifteenSecondsWhileDirty) {
    std::vector<uint64_t> flushes;
    uint32_t deadline = frameSchedule.nextWorldFlushTick;
    uint64_t start = sim::OsState().tick;
    for (int i = 0; i < 2000; ++i) {  // 32 s
        worldDirty = 1;
        sim::RunFrames(1);
        if (frameSchedule.nextWorldFlushTick != deadline) {
            deadline = frameSchedule.nextWorldFlushTick;
            flushes.push_back(sim::OsState().tick - start);
        }
    }
    ASSERT_EQ(flushes.size(), 3u);
    EXPECT_EQ(flushes[1] - flushes[0], 15008u);  // the first frame at or after the deadline
    EXPECT_EQ(flushes[2] - flushes[1], 15008u);
    uint32_t clean = frameSchedule.nextWorldFlushTick;
    worldDirty = 0;
    sim::RunFrames(1000);
    EXPECT_EQ(frameSchedule.nextWorldFlushTick, clean);
}

TEST_F(ScheduleTest, AHeldLetterIsTypedOnce) {
    // The code has a double L: a held L gives one, so a second press is
    // needed and a held L alone leaves the code one letter short.
    struct Case {
        const char* what;
        bool pressAgain;
        int32_t honor;
    };
    const Case cases[] = {{"held L, then pressed", true, 100}, {"held L only", false, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.honor = -20;
        for (char ch : std::string("QUI")) Press(ch);
        sim::SetKeyDown('L', true);
        sim::RunFrames(60);  // about a second held down
        sim::SetKeyDown('L', false);
        sim::RunFrames(1);
        if (c.pressAgain) Press('L');
        for (char ch : std::string("BATONWIS")) Press(ch);
        EXPECT_EQ(world.honor, -20);  // not yet
        Press('P');
        EXPECT_EQ(world.honor, c.honor);
        ClosePhone();  // P is also the phone's second key
        sim::RunFrames(1);
    }
    EXPECT_EQ(LogCount("HONOR cheat activated"), 1u);
}

TEST_F(ScheduleTest, WorldLineEveryThirtySeconds) {
    EXPECT_EQ(LogCount("WORLD records=0"), 1u);
    sim::RunFrames(1000);  // 16 s
    EXPECT_EQ(LogCount("WORLD records=0"), 1u);
    sim::RunFrames(1000);
    EXPECT_EQ(LogCount("WORLD records=0"), 2u);
}

// A session without clips: CJ's and the peds' lines keep asking for files that
// are not there. The log names the first and counts the rest with the World
// line, once per interval that met new ones.
TEST_F(ScheduleTest, MissingClipsAreCountedWithTheWorldLine) {
    UpdateVoicePlayer(kMaxHostVolume);
    for (const char16_t* file : {u"a.wav", u"b.wav", u"a.wav", u"c.wav", u"b.wav"}) {
        EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, file, 100));
    }
    const std::string named = "AUDIO missing: C:\\Games\\GTA San Andreas\\Mirevale\\audio\\a.wav";
    const std::string two =
        "AUDIO missing: 2 more files under C:\\Games\\GTA San Andreas\\Mirevale\\audio "
        "(voice clips are not shipped; their lines show as subtitles)";
    EXPECT_EQ(LogCount(named), 1u);
    EXPECT_EQ(LogCount(two), 0u);
    sim::RunFrames(1900);  // past the next World line, 30 s after the first
    std::vector<std::string> texts = sim::MainLogTexts();
    auto at = std::find(texts.begin(), texts.end(), two);
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(*(at - 1), "WORLD records=0");
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("AUDIO missing"); }),
        2);
    // Another interval with one new file and old ones again.
    UpdateVoicePlayer(kMaxHostVolume);
    for (const char16_t* file : {u"a.wav", u"d.wav", u"c.wav"}) EXPECT_FALSE(PlayVoiceFile(VOICE_NPC, file, 100));
    sim::RunFrames(1900);
    EXPECT_EQ(LogCount("AUDIO missing: 1 more file under C:\\Games\\GTA San Andreas\\Mirevale\\audio (voice "
                       "clips are not shipped; their lines show as subtitles)"),
              1u);
    EXPECT_EQ(LogCount(named), 1u);
    EXPECT_EQ(LogCount(two), 1u);
}

TEST_F(ScheduleTest, TypedHonorCodeSetsHonorOnce) {
    world.honor = -20;
    for (char c : std::string("QUILLBATONWISP")) Press(c);
    EXPECT_EQ(world.honor, 100);
    EXPECT_EQ(statusMessage, "HONOR_CHEAT");
    EXPECT_EQ(LogCount("HONOR cheat activated"), 1u);
    // The code's last letter is also the phone's second key: the phone is open
    // now, and letters typed while it is open do not count.
    EXPECT_EQ(phoneOpen, 1);
    world.honor = 0;
    for (char c : std::string("QUILLBATONWISP")) Press(c);
    EXPECT_EQ(world.honor, 0);
    EXPECT_EQ(LogCount("HONOR cheat activated"), 1u);
}

TEST_F(ScheduleTest, PhoneKeyTogglesUnlessFocusIsHeld) {
    Press(0x75);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(sim::GameState().padLockWord, 0x4000);
    Press(0x50);  // P, the second phone key
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0);
    sim::SetKeyDown(0xA4, true);  // left Alt: focus
    Press(0x75);
    EXPECT_EQ(phoneOpen, 0);
}

TEST_F(ScheduleTest, ContactsWinOverMeetingsInOneFrame) {
    Press(0x75);
    ASSERT_EQ(phoneOpen, 1);
    phoneState.page = PAGE_SETTINGS;
    phoneState.cursor = 4;
    sim::SetKeyDown(0x76, true);  // F7 contacts
    sim::SetKeyDown(0x77, true);  // F8 meetings
    sim::RunFrames(1);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACTS));
    EXPECT_EQ(phoneState.cursor, 0u);
    sim::SetKeyDown(0x76, false);
    sim::SetKeyDown(0x77, false);
    sim::RunFrames(1);
    Press(0x77);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_MEETINGS));
}

TEST_F(ScheduleTest, AWantedLevelEndsFreeRoamAndStopsTheSideEventClock) {
    sim::RunFrames(2);
    EXPECT_TRUE(frameSchedule.freeRoam);
    uint32_t before = sideEventClock.freeRoamMs;
    sim::RunFrames(10);
    EXPECT_EQ(sideEventClock.freeRoamMs, before + 160);
    sim::GameState().wantedLevel = 1;
    sim::RunFrames(10);
    EXPECT_FALSE(frameSchedule.freeRoam);
    EXPECT_EQ(sideEventClock.freeRoamMs, before + 160);
}

TEST_F(ScheduleTest, NativeConversationWithABoundPersonEnds) {
    int32_t partner = sim::SpawnAmbientPed(7, 4, 5, 5, 0);
    sim::RunFrames(20);  // registered and bound
    sim::GameState().conversationActive = true;
    sim::GameState().conversationPartner = partner;
    sim::RunFrames(1);
    EXPECT_FALSE(sim::GameState().conversationActive);
    EXPECT_EQ(sim::GameState().conversationsEnded, 1u);
    EXPECT_EQ(sim::GameState().conversationStamp, sim::GameState().gameMs);
}

TEST_F(ScheduleTest, SaveKeyReportsTheSaveInTheBanner) {
    Press(0x79);  // F10
    bool saved = statusMessage == "Gunluk ve dunya kaydedildi.";
    bool failed = statusMessage == "Kayit hatasi. Log dosyasina bak.";
    EXPECT_TRUE(saved || failed) << statusMessage;
    EXPECT_EQ(saved, HostFileExists(livePath));
}

// The reunion key (F9, with [Development] EnableReunion) brings back the
// contact whose page the phone showed last: here the only contact, opened
// from the contacts list. Nothing before a page was shown, nothing with the
// switch off; with it on, she is spawned 8 m east of CJ and the phone opens.
TEST_F(ScheduleTest, TheReunionKeyBringsBackTheContactWhosePageThePhoneShowed) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        sim::StartProcess(root_ / (enabled ? "on" : "off"));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
        startupSettings.enableReunion = enabled ? 1 : 0;
        sim::Ped& cj = sim::GameState().peds.at(static_cast<size_t>(sim::GameState().playerIndex));
        cj.position = host::HostVec3{0.0f, 0.0f, 0.0f};
        PersonRecord& her = AddPersonRecord(world, 1);
        her.journal = 1;
        her.knowledge |= 1u;
        her.present = 1;
        her.model = 20;
        her.pedType = 4;
        her.position = {400.0f, 0.0f, 0.0f};
        her.health = 80.0f;
        const uint32_t id = her.id;

        Press(0x78);  // F9 before any page was shown
        EXPECT_FALSE(SpawnRequestPending());

        Press(0x75);  // the phone opens on its contacts
        ASSERT_EQ(phoneOpen, 1);
        ASSERT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACTS));
        Press(0x0D);  // Enter: her page
        ASSERT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACT));
        ASSERT_EQ(phoneState.selectedId, id);
        Press(0x75);
        ASSERT_EQ(phoneOpen, 0);

        statusMessage.clear();
        Press(0x78);
        sim::RunFrames(1000 / 16);
        const int32_t slot = BoundSlotOf(id);
        if (!enabled) {
            EXPECT_EQ(slot, -1);
            EXPECT_EQ(statusMessage, "");
            EXPECT_EQ(phoneOpen, 0);
            continue;
        }
        EXPECT_TRUE(LogHas("RESTORED identity=" + std::to_string(id) + " model=20 manual"));
        ASSERT_GE(slot, 0);
        const sim::Ped& ped = sim::GameState().peds.at(static_cast<size_t>(slot));
        EXPECT_FLOAT_EQ(ped.position.x, 8.0f);
        EXPECT_FLOAT_EQ(ped.position.y, 0.0f);
        EXPECT_EQ(phoneOpen, 1);
        EXPECT_EQ(statusMessage, "Bulusma hazir.");
    }
}

}  // namespace
