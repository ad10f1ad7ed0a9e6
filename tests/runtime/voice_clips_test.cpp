/*
 * Checks how a spoken line gets its sound and its subtitle. For a pedestrian the text key gives a
 * category, the identity gives a voice set, and the two pick a clip, which SpeakLine queues while
 * it sets the subtitle's end. CJ's clips come from shuffled lists, one per kind of situation. Both
 * choosers remember what they handed out, so results depend on the calls made before. The plain
 * tests call the choosers alone, and those on the fixture also move the simulated clock and look
 * at the player's state.
 */
#include "runtime/voice_clips.h"

#include <algorithm>
#include <map>
#include <set>

#include "voice_fixture.h"
#include "world/person_voice.h"
#include "world/world.h"

namespace {

using VoiceClipsTest = VoiceTest;

// Cuts each UTF-16 unit to one byte, which is enough for the ASCII clip names here and lets them
// be joined to log text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A person whose identity puts it in the voice set asked for.
PersonRecord PersonInSet(uint32_t set, bool female, uint32_t romanceLevel = 0) {
    // Tries identities from 1 upward and takes the first that VoiceSetFor puts in the set, so the
    // tests need not know its formula. A set that does not belong to the given sex is never found:
    // that adds a failure and returns an empty record.
    for (uint32_t id = 1; id < 100000; ++id) {
        if (VoiceSetFor(id, female) == set) {
            PersonRecord person;
            person.id = id;
            person.female = female ? 1 : 0;
            person.romanceLevel = romanceLevel;
            return person;
        }
    }
    ADD_FAILURE() << "no identity in set " << set;
    return {};
}

TEST(VoiceClipTable, HoldsTheRowsInOrderWithTheirNamesAndDurations) {
    const std::vector<VoiceClip>& table = VoiceClipTable();
    // The cases index rows up to 117, so a shorter table must stop the test here.
    ASSERT_EQ(table.size(), 118u);
    struct Case {
        size_t row;
        uint32_t set, category;
        const char16_t* file;
        uint32_t ms;
    };
    const Case cases[] = {
        {0, 0, VOICE_HELLO, u"npc_f1_hello_01.wav", 801},
        {3, 0, VOICE_HELLO, u"npc_f1_hello_04.wav", 1103},
        {26, 2, VOICE_REJECT, u"npc_f3_reject_04.wav", 2310},
        {38, 3, VOICE_FRIENDHELLO, u"npc_m1_friendhello_01.wav", 5700},
        {65, 6, VOICE_HELLO, u"npc_f4_hello_01.mp3", 975},
        {117, 7, VOICE_ROBPAID, u"npc_m4_robpaid_02.mp3", 1533},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(table[c.row].voiceSet, c.set);
        EXPECT_EQ(table[c.row].category, c.category);
        EXPECT_EQ(table[c.row].file, c.file);
        EXPECT_EQ(table[c.row].durationMs, c.ms);
    }
    // The counts add up to the 118 rows. Sets 0 to 5 hold 65 of them, which agrees with row 65
    // above being the first clip of set 6.
    std::map<uint32_t, size_t> perSet;
    for (const VoiceClip& clip : table) ++perSet[clip.voiceSet];
    EXPECT_EQ(perSet,
              (std::map<uint32_t, size_t>{{0, 11}, {1, 10}, {2, 15}, {3, 10}, {4, 11}, {5, 8}, {6, 25}, {7, 28}}));
    EXPECT_EQ(VoiceClipDurationMs(u"npc_m3_meetingstart_01.wav"), 5074u);
    // A name that is not in the table, such as one of CJ's clips, has a duration of 0 and is no
    // error.
    EXPECT_EQ(VoiceClipDurationMs(u"cjOkay.wav"), 0u);
}

TEST(VoiceCategory, TextKeysMapToTheirCategories) {
    // Keys are matched with their case, so ambient_hello_2 has no category. A number at the end
    // can matter: ACT_CHAT_8 is gossip while ACT_CHAT_7 is nothing. Plain text and the empty
    // string give VOICE_NONE as well.
    const std::pair<const char*, uint32_t> cases[] = {
        {"AMBIENT_HELLO_2", VOICE_HELLO},
        {"INSIDE_HELLO_0", VOICE_HELLO},
        {"AMBIENT_KNOWN_1", VOICE_FRIENDHELLO},
        {"RECOG_APPROACH_3", VOICE_FRIENDHELLO},
        {"AMBIENT_GROVE_PROUD", VOICE_FRIENDHELLO},
        {"AMBIENT_GROVE_WARY", VOICE_HONORLOW},
        {"COMMUNITY_WARM", VOICE_HONORHIGH},
        {"ACT_HONOR_WARY", VOICE_HONORLOW},
        {"RECOG_AVOID", VOICE_REJECT},
        {"LIFE_ASK_RIDE", VOICE_RIDEREQUEST},
        {"LIFE_ASK_ADDICT", VOICE_HELP},
        {"LIFE_THANK_CASH", VOICE_THANK},
        {"LIFE_RIDE_THANK_KNOWN", VOICE_THANK},
        {"ACT_POOL_START", VOICE_MEETINGSTART},
        {"ACT_REPLY_BAD_JOKE", VOICE_ANGRY},
        {"ACT_GOOD_END", VOICE_GOODBYE},
        {"ACT_BAD_END", VOICE_ROMANCEHURT},
        {"BOUND_DRIVE_WARN", VOICE_DRIVEWARN},
        {"BOUND_DRIVE_END", VOICE_DRIVEEND},
        {"LIFE_DROP_OFF", VOICE_DROPOFF},
        {"ACT_WITNESS_KILL", VOICE_ANGRY},
        {"ACT_WITNESS_HELP", VOICE_THANK},
        {"ACT_CHAT_8", VOICE_GOSSIP},
        {"FEUD_LINE", VOICE_FIGHT},
        {"ambient_hello_2", VOICE_NONE},
        {"Merhaba!", VOICE_NONE},
        {"ACT_CHAT_7", VOICE_NONE},
        {"", VOICE_NONE},
    };
    for (const auto& [key, category] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(VoiceCategoryForKey(key), category);
    }
}

TEST(VoiceSet, APersonAlwaysSpeaksWithTheSameSetOfItsSex) {
    std::set<uint32_t> seenFemale;
    std::set<uint32_t> seenMale;
    for (uint32_t id = 1; id <= 400; ++id) {
        uint32_t female = VoiceSetFor(id, true);
        uint32_t male = VoiceSetFor(id, false);
        // The second call must agree with the first, as a person's voice may not depend on how
        // often it is asked for.
        EXPECT_EQ(VoiceSetFor(id, true), female);
        // Women have sets 0, 1, 2 and 6, men 3, 4, 5 and 7. The fourth set of each stands outside
        // the run of three, so 6 pairs with 7 where the others pair by adding 3.
        EXPECT_TRUE(female <= 2 || female == 6) << id;
        // The same identity draws the same place among the sets of either sex.
        EXPECT_EQ(male, female == 6 ? 7u : female + 3) << id;
        seenFemale.insert(female);
        seenMale.insert(male);
    }
    // 400 identities must reach all four sets of each sex, so a choice that leaves one out fails
    // here.
    EXPECT_EQ(seenFemale, (std::set<uint32_t>{0, 1, 2, 6}));
    EXPECT_EQ(seenMale, (std::set<uint32_t>{3, 4, 5, 7}));
}

TEST(NpcVoiceFile, RomanceAcquaintanceAndFallbacks) {
    struct Case {
        const char* name;
        PersonRecord person;
        bool acquainted;
        uint32_t category;
        const char16_t* file;
    };
    // An empty name means that no clip is played. Partner hello falls back to flirt, and fight to
    // reject, when the set has no clip of its own; busy has no such substitute. Set 0 does own
    // npc_f1_flirt_01.wav, as the second row shows, so in the flirt row it is romance level 1 that
    // rules it out. In the same way contact gives a clip to set 2 only once the two are
    // acquainted.
    const Case cases[] = {
        {"partner hello in set 1", PersonInSet(1, true, 2), false, VOICE_PARTNERHELLO, u"npc_f2_partnerhello_01.wav"},
        {"partner hello falls back to flirt", PersonInSet(0, true, 3), false, VOICE_PARTNERHELLO,
         u"npc_f1_flirt_01.wav"},
        {"partner hello in set 2", PersonInSet(2, true, 2), false, VOICE_PARTNERHELLO, u"npc_f3_flirt_01.wav"},
        {"no flirt rows for set 3", PersonInSet(3, false, 2), false, VOICE_PARTNERHELLO, u""},
        {"flirt needs romance", PersonInSet(0, true, 1), false, VOICE_FLIRT, u""},
        {"fight falls back to reject", PersonInSet(1, true), false, VOICE_FIGHT, u"npc_f2_reject_01.wav"},
        {"contact needs acquaintance", PersonInSet(2, true), false, VOICE_CONTACT, u""},
        {"contact when acquainted", PersonInSet(2, true), true, VOICE_CONTACT, u"npc_f3_contact_01.wav"},
        {"no category", PersonInSet(7, false), true, VOICE_NONE, u""},
        {"busy has no fallback", PersonInSet(3, false), true, VOICE_BUSY, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickNpcVoiceFile(VoiceSpeakerOf(c.person), c.acquainted, c.category, 12345), c.file);
    }
    // angry for set 2 (no angry rows) takes one of its four reject clips.
    std::u16string angry = PickNpcVoiceFile(VoiceSpeakerOf(PersonInSet(2, true)), false, VOICE_ANGRY, 7);
    // The prefix alone is compared, its 14 characters ending before the number, because the seed
    // decides which of the four it is.
    EXPECT_EQ(angry.substr(0, 14), u"npc_f3_reject_");
}

TEST(NpcVoiceFile, ClipsOfASetCycleWithoutRepeating) {
    PersonRecord person = PersonInSet(0, true);
    std::vector<std::u16string> picks;
    // Set 0 has four hello clips, so twelve picks make three cycles. The seed changes with each
    // call and still must not disturb the cycle.
    for (uint32_t seed = 0; seed < 12; ++seed)
        picks.push_back(PickNpcVoiceFile(VoiceSpeakerOf(person), false, VOICE_HELLO, seed * 977));
    for (size_t cycle = 0; cycle < 3; ++cycle) {
        std::set<std::u16string> inCycle(picks.begin() + cycle * 4, picks.begin() + cycle * 4 + 4);
        EXPECT_EQ(inCycle.size(), 4u) << "cycle " << cycle;
    }
    // The sets above look inside each cycle; this also covers the borders, such as picks 3 and 4.
    for (size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]) << i;
}

TEST(PlayerVoice, ListsPerSituationKind) {
    // One size for each kind, in order. If the number of kinds grows, the entries left out here
    // are zero, and a new kind with clips fails until its size is added.
    const size_t sizes[kPlayerVoiceKinds] = {4, 5, 3, 13, 2, 10, 3, 3, 4, 3, 2, 2, 2,
                                             2, 1, 3, 3,  3, 3,  7, 3, 4, 3, 2, 3, 3};
    for (uint32_t kind = 0; kind < kPlayerVoiceKinds; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(PlayerVoiceFiles(kind).size(), sizes[kind]);
    }
    EXPECT_EQ(PlayerVoiceFiles(3).front(), u"cjSuchASSSSS(ragebaiting).wav");
    EXPECT_EQ(PlayerVoiceFiles(19).back(), u"cjGiveMeYourMoney,Now!.wav");
    for (uint32_t seed : {1u, 99u, 12345u}) {
        // Kind 14 has a single clip, so no seed can change the result, and the rule against
        // repeats cannot apply.
        EXPECT_EQ(NextPlayerVoiceFile(14, seed), u"cjsaysSanfierroLikeaQuestion.wav");
        // A kind beyond the last one is answered with a fixed clip instead of an error.
        EXPECT_EQ(NextPlayerVoiceFile(99, seed), u"cjOkay.wav");
    }
}

TEST(PlayerVoice, ShuffledRoundsUseEveryClipOnceAndNeverRepeatBackToBack) {
    // The lists hold 13, 10, 2 and 2 clips. Two is the tightest case: without repeats across
    // rounds the clips must strictly alternate.
    for (uint32_t kind : {3u, 5u, 10u, 23u}) {
        SCOPED_TRACE(kind);
        const std::vector<WidePath>& list = PlayerVoiceFiles(kind);
        std::vector<WidePath> handed;
        for (size_t i = 0; i < list.size() * 6; ++i) handed.push_back(NextPlayerVoiceFile(kind, 1000 + 16 * i));
        for (size_t round = 0; round < 6; ++round) {
            // These slices match the shuffled rounds only if nothing has drawn from the same kind
            // earlier in the process; a round already begun would shift every border.
            std::vector<WidePath> got(handed.begin() + round * list.size(), handed.begin() + (round + 1) * list.size());
            std::vector<WidePath> want = list;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "round " << round;
        }
        for (size_t i = 1; i < handed.size(); ++i) EXPECT_NE(handed[i], handed[i - 1]) << i;
    }
}

TEST(PlayerVoice, TheShuffleOfASeedGivesItsOrder) {
    // The number of refills goes into the hash, so the expected orders hold only when counting
    // starts from 0.
    ResetVoiceClipsForNewProcess();
    // Kind 0: Hello, AlrightHommie, WhatsupPlayer, HeyYou. Worked out by hand,
    // seed = HashMix32(seed + n + refills), j = seed % n, swap n - 1 and j:
    struct Round {
        uint32_t seed;  // of the call that refills; the others hand out
        const char16_t* order[4];
    };
    // Each refill shuffles the listed order anew, not the result of the last round. In refill 0, j
    // = 3 and j = 2 swap a clip with itself, and j = 0 swaps the first two, which puts
    // AlrightHommie before Hello.
    const Round rounds[] = {
        // refill 0, seed 7: j = 3, 2, 0.
        {7, {u"cjAlrightHommie.wav", u"cjHello.wav", u"cjWhatsupPlayer.mp3", u"cjHeyYou!.wav"}},
        // refill 1, seed 100: j = 1, 2, 0 gives HeyYou, Hello, WhatsupPlayer,
        // AlrightHommie; HeyYou was handed out last, so the first two swap.
        {100, {u"cjHello.wav", u"cjHeyYou!.wav", u"cjWhatsupPlayer.mp3", u"cjAlrightHommie.wav"}},
        // refill 2, seed 5: j = 3, 1, 0.
        {5, {u"cjWhatsupPlayer.mp3", u"cjHello.wav", u"cjAlrightHommie.wav", u"cjHeyYou!.wav"}},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.seed);
        for (const char16_t* expected : round.order) {
            EXPECT_EQ(Narrow(NextPlayerVoiceFile(0, round.seed)), Narrow(expected));
        }
    }
}

TEST_F(VoiceClipsTest, LineOutOfRangeShowsTheSubtitleAndCutsThePedestrianClip) {
    AddWav(u"old.wav", 5000);
    // This clip has 5000 ms to go and no time passes before the line, so a free channel afterwards
    // can only mean that the line cut it.
    ASSERT_TRUE(PlayVoiceFile(VOICE_NPC, u"old.wav", 30));
    PersonRecord person = PersonInSet(0, true);
    // The false marks the speaker as out of range. VOICE_DERIVE leaves the category to be worked
    // out from the text key.
    SpeakLine(person, SpeakerFacts{"Ayse Demir", false, true}, "AMBIENT_HELLO_1", VOICE_DERIVE);
    EXPECT_EQ(subtitle.speaker, "Ayse Demir");
    EXPECT_EQ(subtitle.text, "AMBIENT_HELLO_1");
    EXPECT_EQ(subtitle.endTick, Now() + 5500);
    EXPECT_TRUE(SubtitleShowing(Now()));
    EXPECT_FALSE(VoiceChannelBusy(VOICE_NPC));
    EXPECT_EQ(voicePlayer.queued.path, u"");
    EXPECT_EQ(voicePlayer.speakingIdentity, 0u);
    // The end tick is exclusive: at exactly 5500 ms the subtitle is gone.
    sim::AdvanceTicks(5500);
    EXPECT_FALSE(SubtitleShowing(Now()));
}

TEST_F(VoiceClipsTest, LineNearThePlayerQueuesItsClipAndPlaysItAfter300Ms) {
    PersonRecord person = PersonInSet(3, false);
    // Which of the two clips is picked depends on the clock and the identity, so both files have
    // to exist.
    AddWav(u"npc_m1_friendhello_01.wav", 5700);
    AddWav(u"npc_m1_friendhello_02.wav", 2183);
    uint32_t start = Now();
    SpeakLine(person, SpeakerFacts{"Big Smoke", true, true}, "AMBIENT_KNOWN_2", VOICE_DERIVE);
    const std::u16string file = voicePlayer.queued.path;
    EXPECT_EQ(file.substr(0, 19), u"npc_m1_friendhello_");
    EXPECT_EQ(voicePlayer.queued.speaker, person.id);
    EXPECT_EQ(voicePlayer.queued.dueTick, start + 300);
    EXPECT_EQ(voicePlayer.queued.expiryTick, start + 5500);
    EXPECT_EQ(voicePlayer.speakingIdentity, person.id);
    // The subtitle covers the 300 ms delay, the clip and 300 ms more, but never less than 5500 ms.
    // The first clip gives 300 + 5700 + 300 = 6300; the second gives 2783 and is raised to 5500.
    uint32_t expectedEnd = start + 300 + VoiceClipDurationMs(file) + 300;
    EXPECT_EQ(subtitle.endTick, std::max(expectedEnd, start + 5500));

    // At 16 ms a frame, 19 frames are 304 ms, just past the due time.
    RunVoiceFrames(19);
    ASSERT_NE(Playing(VOICE_NPC), nullptr);
    EXPECT_EQ(Playing(VOICE_NPC)->path, AudioPath(file));
    EXPECT_TRUE(LogHas("AUDIO npc: " + Narrow(file)));
}

TEST_F(VoiceClipsTest, SubtitleLastsUntilAClipQueuedBehindCjEnds) {
    AddWav(u"cj.wav", 1000);
    ASSERT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"cj.wav", 45));
    sim::AdvanceTicks(200);  // 800 ms of CJ's clip to go
    PersonRecord person = PersonInSet(3, false);
    // npc_m1_friendhello_01.wav (5700 ms) is the first pick of a fresh chooser
    // for seed now + id when that seed is even; odd seeds start at the second.
    uint32_t seed = Now() + person.id;
    const std::u16string first = seed % 2 == 0 ? u"npc_m1_friendhello_01.wav" : u"npc_m1_friendhello_02.wav";
    SpeakLine(person, SpeakerFacts{"Ryder", true, true}, "RECOG_APPROACH_1", VOICE_DERIVE);
    // No file was added for this clip: it is queued by name, and its length comes from the table
    // and not from the disk.
    ASSERT_EQ(voicePlayer.queued.path, first);
    // The rest of CJ's clip takes the place of the 300 ms delay and is not added to it. The first
    // clip gives 800 + 5700 + 300 = 6800; the second gives 3283, so the 5500 ms minimum holds.
    uint32_t end = Now() + 800 + VoiceClipDurationMs(first) + 300;
    EXPECT_EQ(subtitle.endTick, std::max(end, Now() + 5500));
}

TEST_F(VoiceClipsTest, SilencedPedestriansKeepTheSubtitleWhileCjStillSpeaks) {
    Configure("NpcVoicePercent=0\r\n");
    // Lets the voice player run once under the new setting before the line is spoken.
    UpdateVoicePlayer(kFullHostVolume);
    AddWav(u"cjHello.wav", 1000);
    SpeakLine(PersonInSet(0, true), SpeakerFacts{"Denise", true, false}, "AMBIENT_HELLO_1", VOICE_DERIVE);
    EXPECT_EQ(voicePlayer.queued.path, u"");
    EXPECT_EQ(subtitle.text, "AMBIENT_HELLO_1");
    EXPECT_TRUE(PlayVoiceFile(VOICE_PLAYER, u"cjHello.wav", voicePlayer.voicePercent));
    // The same file has just played for CJ, so it is the volume of 0 that refuses it here.
    EXPECT_FALSE(PlayVoiceFile(VOICE_NPC, u"cjHello.wav", voicePlayer.npcVoicePercent));
}

TEST_F(VoiceClipsTest, MissingClipIsReportedOnceAndTheLineStillShows) {
    PersonRecord person = PersonInSet(6, true);
    for (int i = 0; i < 2; ++i) {
        SpeakLine(person, SpeakerFacts{"Kendl", true, false}, "LIFE_DROP_OFF", VOICE_DERIVE);
        // 20 frames take the queued clip past its start delay, and it is at the start that the
        // file is found missing.
        RunVoiceFrames(20);
    }
    // The second round asks again, yet the count stays at 1, so a missing file cannot flood the
    // log.
    EXPECT_EQ(LogCount("AUDIO missing: C:\\Games\\GTA San Andreas\\Mirevale\\audio\\npc_f4_dropoff_01.mp3"), 1u);
    EXPECT_EQ(subtitle.text, "LIFE_DROP_OFF");
    EXPECT_TRUE(SubtitleShowing(Now()));
}

}  // namespace
