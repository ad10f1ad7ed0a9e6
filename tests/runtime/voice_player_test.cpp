/*
 * Drives the voice player over a simulated clock and checks what it plays, at which level and what
 * it logs. Clips reach a channel by a direct PlayVoiceFile call, from the single queued pedestrian
 * line or from the honor queue; the last two start from the per-frame UpdateVoicePlayer step. That
 * step also takes in the game volume and stops clips that have reached their end tick, so the
 * tests run it after choosing a volume or moving the clock. The tests share the global voicePlayer
 * and the simulated audio state, which the fixture sets up before each test.
 */
#include <cmath>

#include "voice_fixture.h"
#include "runtime/log.h"

namespace {

using VoicePlayerTest = VoiceTest;

TEST_F(VoicePlayerTest, AudioSettingsAreClampedAsUnsignedAndLogged) {
    struct Case {
        const char* keys;
        uint8_t enabled;
        uint32_t voice, npc, honor;
    };
    // A negative percent is read as a huge unsigned number, so -5 ends at the upper limit 100 and
    // not at 0. A key left out takes its default: 45, 30 and 10 percent, with audio enabled.
    const Case cases[] = {
        {"", 1, 45, 30, 10},
        {"VoicePercent=-5\r\nNpcVoicePercent=0\r\nHonorPercent=150\r\n", 1, 100, 0, 100},
        {"Enabled=0\r\nVoicePercent=60\r\n", 0, 60, 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Configure(c.keys);
        EXPECT_EQ(voicePlayer.enabled, c.enabled);
        EXPECT_EQ(voicePlayer.voicePercent, c.voice);
        EXPECT_EQ(voicePlayer.npcVoicePercent, c.npc);
        EXPECT_EQ(voicePlayer.honorPercent, c.honor);
        EXPECT_TRUE(LogHas("AUDIO ready; voice=" + std::to_string(c.voice) + " npc=" + std::to_string(c.npc) +
                           " honor=" + std::to_string(c.honor)));
    }
}

// The arguments are the state folder, the resource folder and the settings path. An empty resource
// folder puts the audio folder under the state folder; a given one replaces it.
TEST_F(VoicePlayerTest, EmptySettingsPathReadsTheStateFolderAndResourcesFallBackToIt) {
    WriteHostFile(SettingsPath(), "[Audio]\r\nVoicePercent=77\r\n");
    ConfigureAudio(sim::StateFolder(), u"", u"");
    EXPECT_EQ(voicePlayer.voicePercent, 77u);
    EXPECT_EQ(voicePlayer.audioDirectory, sim::StateFolder() + u"\\audio");
    ConfigureAudio(sim::StateFolder(), u"C:\\Res", u"");
    EXPECT_EQ(voicePlayer.audioDirectory, u"C:\\Res\\audio");
}

// Levels are hundredths of a decibel: 2000 * log10(host / 127 * percent / 100), cut towards zero,
// with 0 as full volume.
TEST_F(VoicePlayerTest, VolumeLevelFollowsTheGameVolumeAndThePercent) {
    struct Case {
        uint8_t host;
        uint32_t percent;
        int32_t level;
    };
    // Host 64 at 45% is a factor of 0.2268, which gives -1288.8 and so -1288. Host 200 counts as
    // 127, hence the same -602 as the second case.
    const Case cases[] = {{127, 100, 0}, {127, 50, -602}, {64, 45, -1288}, {200, 50, -602}, {1, 1, -8207}};
    AddWav(u"a.wav", 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.host) + " at " + std::to_string(c.percent) + "%");
        // PlayVoiceFile takes no game volume of its own; it uses the one from the last update, so
        // this call has to come first.
        UpdateVoicePlayer(c.host);
        ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", c.percent));
        ASSERT_NE(Playing(VOICE_PLAYER), nullptr);
        EXPECT_EQ(Playing(VOICE_PLAYER)->levels, std::vector<int32_t>{c.level});
        EXPECT_TRUE(Playing(VOICE_PLAYER)->running);
    }
}

// Each refusal comes before a graph is opened. Closed graphs stay in the simulated list, so an
// empty list proves that none was ever made.
TEST_F(VoicePlayerTest, SilentGameOrZeroPercentOrDisabledPlaysNothing) {
    AddWav(u"a.wav", 1000);
    UpdateVoicePlayer(0);
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    UpdateVoicePlayer(kFullHostVolume);
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 0));
    Configure("Enabled=0\r\n");
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    EXPECT_TRUE(sim::AudioState().graphs.empty());
}

// The record keeps each level applied, in order. At 50% the clip starts at -602; host 64 makes the
// factor 0.252, which is -1197.
TEST_F(VoicePlayerTest, ChangingTheGameVolumeReappliesAtOnce) {
    AddWav(u"a.wav", 5000);
    ASSERT_TRUE(PlayVoiceFile(VOICE_NPC, u"a.wav", 50));
    RunVoiceFrames(1, 64);
    EXPECT_EQ(Playing(VOICE_NPC)->levels, (std::vector<int32_t>{-602, -1197}));
    RunVoiceFrames(1, 64);  // unchanged: not applied again
    EXPECT_EQ(Playing(VOICE_NPC)->levels.size(), 2u);

    sim::AudioState().volumeFails = true;  // a channel whose volume cannot be set stops
    // The volume must differ from the 64 already applied, otherwise the player would not set it
    // and the fault would not be met.
    RunVoiceFrames(1, 100);
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
}

// The end tick is the start tick plus the clip's duration, held between 100 and 30000 ms. The
// upper limit keeps a long or wrongly labelled file from holding a channel for longer.
TEST_F(VoicePlayerTest, ClipEndTicksAreKeptWithin100MsAnd30s) {
    struct Case {
        const char16_t* file;
        uint32_t fileMs;
        bool seeking;
        uint32_t expected;
    };
    // In the last case the file lasts 1000 ms, but without seeking its duration cannot be read, so
    // the lower limit of 100 applies.
    const Case cases[] = {{u"short.wav", 40, true, 100},
                          {u"one.wav", 1000, true, 1000},
                          {u"long.wav", 45000, true, 30000},
                          {u"plain.wav", 1000, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
        AddWav(c.file, c.fileMs);
        sim::AudioState().noSeeking = !c.seeking;
        ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, c.file, 100));
        EXPECT_EQ(voicePlayer.channels[VOICE_PLAYER].endTick - Now(), c.expected);
    }
}

// The end tick itself already counts as over: a 1000 ms clip is still busy after 999 ms and
// stopped at 1000.
TEST_F(VoicePlayerTest, ClipStopsOnceItsEndTickPasses) {
    AddWav(u"a.wav", 1000);
    ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    // The handle is copied now because an idle channel no longer leads to its graph, and the test
    // must still look up whether that graph was closed.
    host::AudioGraph graph = voicePlayer.channels[VOICE_PLAYER].graph;
    sim::AdvanceTicks(999);
    UpdateVoicePlayer(kFullHostVolume);
    EXPECT_TRUE(VoiceChannelBusy(VOICE_PLAYER));
    sim::AdvanceTicks(1);
    UpdateVoicePlayer(kFullHostVolume);
    EXPECT_FALSE(VoiceChannelBusy(VOICE_PLAYER));
    EXPECT_TRUE(sim::AudioGraphInfo(graph)->closed);
}

// A missing file is remembered by its path, whichever channel asked for it. The first is logged by
// name; later ones only add to a count that LogMissingVoiceFileCount writes.
TEST_F(VoicePlayerTest, TheFirstMissingClipIsNamedAndTheOthersCounted) {
    // Paths are written in UTF-8 like every other line of the log.
    const std::string first =
        "AUDIO missing: C:\\Games\\GTA San Andreas\\Mirevale\\audio\\\xC3\xA7"
        "a\xC4\x9F"
        "r\xC4\xB1.wav";
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"\u00E7a\u011Fr\u0131.wav", 100));
    EXPECT_FALSE(PlayVoiceFile(VOICE_NPC, u"\u00E7a\u011Fr\u0131.wav", 100));
    EXPECT_EQ(LogCount(first), 1u);
    EXPECT_TRUE(sim::AudioState().graphs.empty());
    // Two more files, one of them tried three times: counted once each, not named.
    for (const char16_t* file : {u"gone.wav", u"gone.wav", u"lost.wav", u"gone.wav"}) {
        EXPECT_FALSE(PlayVoiceFile(VOICE_NPC, file, 100));
    }
    EXPECT_EQ(LogCount("AUDIO missing: C:\\Games\\GTA San Andreas\\Mirevale\\audio\\gone.wav"), 0u);
    const std::string count =
        "AUDIO missing: 2 more files under C:\\Games\\GTA San Andreas\\Mirevale\\audio (voice clips are not "
        "shipped; their lines show as subtitles)";
    // Four attempts name two different files, gone.wav and lost.wav, so the line says 2.
    LogMissingVoiceFileCount();
    EXPECT_EQ(LogCount(count), 1u);
    // Counted once: nothing new, no second line; a file named before is not counted again.
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"lost.wav", 100));
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"\u00E7a\u011Fr\u0131.wav", 100));
    LogMissingVoiceFileCount();
    EXPECT_EQ(LogCount(count), 1u);
    EXPECT_EQ(LogCount(first), 1u);
}

// The swap happens when the path is resolved, so callers go on asking for the .wav name. Without
// an .mp3 beside it the path comes back unchanged.
TEST_F(VoicePlayerTest, WavNamePlaysTheMp3OfTheSameNameWhenItExists) {
    AddWav(u"both.wav", 1000);
    AddOpaque(u"both.mp3");
    AddWav(u"only.wav", 1000);
    EXPECT_EQ(ResolveVoiceFile(AudioPath(u"both.wav")), AudioPath(u"both.mp3"));
    EXPECT_EQ(ResolveVoiceFile(AudioPath(u"only.wav")), AudioPath(u"only.wav"));
    EXPECT_EQ(ResolveVoiceFile(AudioPath(u"both.WAV")), AudioPath(u"both.WAV"));  // exactly ".wav"
    ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"both.wav", 100));
    EXPECT_EQ(Playing(VOICE_PLAYER)->path, AudioPath(u"both.mp3"));
}

// Unlike a missing file, these failures are not remembered: two attempts write two lines.
TEST_F(VoicePlayerTest, PlaybackFailuresAreLoggedEveryTimeAndLeaveTheChannelIdle) {
    AddWav(u"a.wav", 1000);
    const std::string path = "C:\\Games\\GTA San Andreas\\Mirevale\\audio\\a.wav";
    struct Case {
        const char* name;
        void (*fault)(sim::Audio&);
        std::string line;
    };
    // The HRESULT is logged as a signed decimal, so 0x80004005 appears as -2147467259.
    const Case cases[] = {
        {"open", [](sim::Audio& a) { a.openFailure = static_cast<int32_t>(0x80004005u); },
         "AUDIO open failed: " + path + " HRESULT=-2147467259"},
        {"volume", [](sim::Audio& a) { a.volumeFails = true; }, "AUDIO volume control unavailable; playback refused."},
        {"run", [](sim::Audio& a) { a.runFails = true; }, "AUDIO playback failed: " + path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fault and the graphs of the case before, so that each case meets just its own
        // fault.
        sim::ResetAudio();
        c.fault(sim::AudioState());
        EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
        EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
        EXPECT_EQ(LogCount(c.line), 2u);
        EXPECT_FALSE(VoiceChannelBusy(VOICE_PLAYER));
        // A volume or run failure comes after the graph was opened, so the player has to close it
        // on the way out or it would leak.
        for (const sim::AudioGraphRecord& g : sim::AudioState().graphs) EXPECT_TRUE(g.closed);
    }
}

// The count of 2 is the failed start plus the one that worked; the third clip finds COM running
// and does not start it again.
TEST_F(VoicePlayerTest, ComStartFailureIsRetriedOnTheNextClip) {
    AddWav(u"a.wav", 1000);
    sim::AudioState().comFails = true;
    EXPECT_FALSE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    sim::AudioState().comFails = false;
    EXPECT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    EXPECT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"a.wav", 100));
    EXPECT_EQ(sim::AudioState().comInitialisations, 2u);  // once started, never again
}

// The fields are path, speaker, due tick and expiry tick. A line can be taken from its due tick up
// to, but not including, its expiry tick. While something is playing it stays queued; taking or
// dropping it empties the slot.
TEST_F(VoicePlayerTest, QueuedLineWaitsForItsDueTickAndForQuiet) {
    voicePlayer.queued = QueuedVoiceLine{u"x.wav", 7, 1300, 6500};
    EXPECT_EQ(TakeDueVoiceLine(1299, false), u"");
    EXPECT_EQ(TakeDueVoiceLine(1300, true), u"");
    EXPECT_EQ(voicePlayer.queued.path, u"x.wav");
    EXPECT_EQ(TakeDueVoiceLine(1300, false), u"x.wav");
    EXPECT_EQ(voicePlayer.queued.path, u"");

    voicePlayer.queued = QueuedVoiceLine{u"x.wav", 7, 1300, 6500};
    EXPECT_EQ(TakeDueVoiceLine(6500, false), u"");  // expired: dropped
    EXPECT_EQ(voicePlayer.queued.path, u"");
    EXPECT_EQ(voicePlayer.queued.speaker, 0u);
}

// The line is due after 300 ms. Eighteen frames reach 288 ms, which is too early; the nineteenth
// reaches 304 and starts it. The speaker's identity was set beforehand and must last for as long
// as the clip.
TEST_F(VoicePlayerTest, DueLinePlaysOnThePedestrianChannel) {
    AddWav(u"npc.wav", 1000);
    Configure("NpcVoicePercent=50\r\n");
    voicePlayer.queued = QueuedVoiceLine{u"npc.wav", 9, Now() + 300, Now() + 5500};
    voicePlayer.speakingIdentity = 9;
    RunVoiceFrames(18);  // 288 ms
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
    RunVoiceFrames(1);
    ASSERT_NE(Playing(VOICE_NPC), nullptr);
    EXPECT_EQ(Playing(VOICE_NPC)->levels, std::vector<int32_t>{-602});
    EXPECT_TRUE(LogHas("AUDIO npc: npc.wav"));
    EXPECT_EQ(voicePlayer.speakingIdentity, 9u);
    // 63 frames are 1008 ms, the first frame count to pass the clip's 1000 ms; 62 would give only
    // 992.
    RunVoiceFrames(63);  // the clip ends: nobody speaks any more
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
    EXPECT_EQ(voicePlayer.speakingIdentity, 0u);
}

// The player's own speech holds back the pedestrian line although the two use different channels.
// The line expires at 5500 ms, before the 6000 ms clip ends, so there is no moment at which it may
// start.
TEST_F(VoicePlayerTest, LineThatExpiresWhileCjTalksIsDroppedNotPlayedLate) {
    AddWav(u"cj.wav", 6000);
    AddWav(u"npc.wav", 1000);
    ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"cj.wav", 100));
    voicePlayer.queued = QueuedVoiceLine{u"npc.wav", 9, Now() + 300, Now() + 5500};
    RunVoiceFrames(400);  // 6.4 s: CJ finished after the line expired
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
    EXPECT_FALSE(LogHas("AUDIO npc: npc.wav"));
    EXPECT_EQ(voicePlayer.queued.path, u"");
}

// Only the sign of a change is queued, as 1 or -1. A change with the same sign as the last entry
// adds nothing, and neither does zero.
TEST_F(VoicePlayerTest, HonorQueueKeepsChangesOfSignOnlyAndAtMostFour) {
    struct Case {
        std::vector<int32_t> deltas;
        std::deque<int8_t> queue;
    };
    // In the third case five alternating signs arrive; the fifth pushes out the oldest, leaving
    // -1, 1, -1, 1.
    const Case cases[] = {
        {{0}, {}},
        {{5, 3, 1}, {1}},
        {{2, -2, 2, -2, 2}, {-1, 1, -1, 1}},
        {{-7, -1, 4}, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.deltas));
        voicePlayer.honorQueue.clear();
        for (int32_t d : c.deltas) PushHonorSound(d);
        EXPECT_EQ(voicePlayer.honorQueue, c.queue);
    }
}

TEST_F(VoicePlayerTest, ThreeHonorGainsPlayOneHighSound) {
    AddOpaque(u"high.mp3");
    for (int i = 0; i < 3; ++i) PushHonorSound(1);
    // 6.4 s leaves room for a second sound after the 2500 ms gap, so a single clip shows that the
    // gains were merged and not merely delayed.
    RunVoiceFrames(400);
    std::vector<sim::AudioGraphRecord> played = sim::PlayedClips();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].path, AudioPath(u"high.mp3"));
    EXPECT_EQ(played[0].levels, std::vector<int32_t>{-2000});  // HonorPercent 10
    EXPECT_EQ(LogCount("AUDIO honor up"), 1u);
}

// The mp3 files have no readable duration and end after 100 ms, so the distance between two starts
// comes from the 2500 ms rule and not from the clips' length.
TEST_F(VoicePlayerTest, HonorSoundsAre2500MsApartAndWaitForSilence) {
    AddOpaque(u"high.mp3");
    AddOpaque(u"low.mp3");
    AddWav(u"cj.wav", 4000);
    for (int32_t d : {2, -2, 2, -2, 2}) PushHonorSound(d);
    ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"cj.wav", 100));
    uint32_t cjEnd = voicePlayer.channels[VOICE_PLAYER].endTick;

    std::vector<uint32_t> starts;
    std::vector<std::u16string> files;
    size_t seen = 0;
    // 1500 frames are 24 s, ample for the 4 s clip and the three gaps. The list of played clips
    // only grows, so `seen` marks where the new entries begin and each start is stamped with the
    // tick of its frame.
    for (int frame = 0; frame < 1500; ++frame) {
        RunVoiceFrames(1);
        std::vector<sim::AudioGraphRecord> played = sim::PlayedClips();
        for (; seen < played.size(); ++seen) {
            if (played[seen].path == AudioPath(u"cj.wav")) continue;
            starts.push_back(Now());
            files.push_back(PathFileName(played[seen].path));
        }
    }
    EXPECT_EQ(files, (std::vector<std::u16string>{u"low.mp3", u"high.mp3", u"low.mp3", u"high.mp3"}));
    ASSERT_EQ(starts.size(), 4u);
    // The signed difference stays correct even if the tick counter wraps between the two values.
    EXPECT_GE(static_cast<int32_t>(starts[0] - cjEnd), 0);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 2500u);
    EXPECT_EQ(LogCount("AUDIO honor down"), 2u);
}

// The entry leaves the queue even though nothing played, so a missing file cannot block later
// sounds. The last-sound tick stays 0, so the failure does not start the 2500 ms wait either.
TEST_F(VoicePlayerTest, FailedHonorSoundIsDroppedAllTheSame) {
    PushHonorSound(1);  // high.mp3 is missing
    RunVoiceFrames(1);
    EXPECT_TRUE(voicePlayer.honorQueue.empty());
    EXPECT_EQ(voicePlayer.lastHonorSoundTick, 0u);
    EXPECT_FALSE(LogHas("AUDIO honor up"));
}

// Clears what belongs to the pedestrian: the playing clip, the queued line and the speaker's
// identity. The honor queue holds one entry beforehand to show that it is kept.
TEST_F(VoicePlayerTest, DroppingThePedestrianLineLeavesCjAndHonorAlone) {
    AddWav(u"a.wav", 5000);
    for (uint32_t channel : {VOICE_PLAYER, VOICE_NPC, VOICE_HONOR}) ASSERT_TRUE(PlayVoiceFile(channel, u"a.wav", 100));
    voicePlayer.queued = QueuedVoiceLine{u"a.wav", 3, Now() + 300, Now() + 5500};
    voicePlayer.speakingIdentity = 3;
    PushHonorSound(1);
    DropPedestrianLine();
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
    EXPECT_EQ(voicePlayer.queued.path, u"");
    EXPECT_EQ(voicePlayer.speakingIdentity, 0u);
    EXPECT_TRUE(VoiceChannelBusy(VOICE_PLAYER));
    EXPECT_TRUE(VoiceChannelBusy(VOICE_HONOR));
    EXPECT_EQ(voicePlayer.honorQueue.size(), 1u);
}

// Differs from DropPedestrianLine in that the player and honor channels stop as well and waiting
// honor sounds are lost. Each graph must be closed, not just detached from its channel.
TEST_F(VoicePlayerTest, ResetStopsEveryChannelAndEmptiesTheQueues) {
    AddWav(u"a.wav", 5000);
    for (uint32_t channel : {VOICE_PLAYER, VOICE_NPC, VOICE_HONOR}) ASSERT_TRUE(PlayVoiceFile(channel, u"a.wav", 100));
    voicePlayer.queued = QueuedVoiceLine{u"a.wav", 3, Now() + 300, Now() + 5500};
    voicePlayer.speakingIdentity = 3;
    PushHonorSound(-1);
    ResetVoicePlayer();
    for (uint32_t channel : {VOICE_PLAYER, VOICE_NPC, VOICE_HONOR}) EXPECT_FALSE(VoiceChannelBusy(channel));
    for (const sim::AudioGraphRecord& g : sim::AudioState().graphs) EXPECT_TRUE(g.closed);
    EXPECT_EQ(voicePlayer.queued.path, u"");
    EXPECT_EQ(voicePlayer.speakingIdentity, 0u);
    EXPECT_TRUE(voicePlayer.honorQueue.empty());
}

}  // namespace
