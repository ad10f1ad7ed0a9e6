/*
 * Decides which recording goes with a spoken line and how long its subtitle stays up. SpeakLine is
 * the main path: it sets the subtitle, derives a category from the text key if asked, picks a file
 * through PickNpcVoiceFile and hands it to the queue in voicePlayer. A pedestrian's set follows
 * from the identity number, so one person keeps one voice. Player lines come from separate lists
 * through a shuffle bag for each kind. Choosers and bags remember earlier picks, so results depend
 * on call history as well as on the seed.
 */
#include "runtime/voice_clips.h"

#include <map>
#include <utility>

#include "runtime/fresh_variant.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/voice_player.h"

// Shared by whoever draws it; an endTick of 0 means hidden, even though speaker and text keep
// their last values.
Subtitle subtitle;

namespace {
// Mixed into the identity for the two choices of a person's voice set.
constexpr uint32_t kVoiceFamilySalt = 0x4E455756;  // the "own recordings" sets 6 and 7, one in four
constexpr uint32_t kVoiceSetSalt = 0x564F4943;     // which of the three sets of the person's sex
constexpr uint32_t kFirstMaleSet = 3;
constexpr uint32_t kFemaleOwnSet = 6;
constexpr uint32_t kMaleOwnSet = 7;
// The lowest romance level at which flirt, partner greeting and hurt-romance clips may play.
constexpr uint32_t kRomanceForFlirt = 2;

// Indexed by category number, so the words must keep the order of the VoiceCategory values; one
// word out of place gives wrong file names from there on.
constexpr const char* kCategoryWords[VOICE_CATEGORY_COUNT] = {
    "",          "",         "hello",   "friendhello",  "flirt",       "partnerhello", "busy",
    "reject",    "angry",    "fight",   "thank",        "help",        "riderequest",  "contact",
    "honorhigh", "honorlow", "gossip",  "meetingstart", "romancehurt", "goodbye",      "calm",
    "drivewarn", "driveend", "dropoff", "robpaid",      "robfear",     "robrefuse"};
// Indexed by set number: 0 to 2 are female, 3 to 5 male, then 6 female and 7 male. That is why
// npc_f4 stands after npc_m3.
constexpr const char* kSetPrefixes[kVoiceSetCount] = {"npc_f1", "npc_f2", "npc_f3", "npc_m1",
                                                      "npc_m2", "npc_m3", "npc_f4", "npc_m4"};

// One recording as written in the table. The file number is not stored but counted, so inserting
// or moving a row renumbers the later rows of the same set and category, and their names no longer
// fit the recordings.
struct ClipRow {
    uint32_t set;
    VoiceCategory category;
    // Must match the recording's real length, because SpeakLine uses it to keep the subtitle up
    // until the clip has ended.
    uint32_t durationMs;
};

// In table order: candidates are taken in this order, and a file's number is
// its place among the rows of the same set and category.
constexpr ClipRow kClipRows[] = {
    {0, VOICE_HELLO, 801},         {0, VOICE_HELLO, 975},         {0, VOICE_HELLO, 848},
    {0, VOICE_HELLO, 1103},        {0, VOICE_FLIRT, 1103},        {0, VOICE_BUSY, 1184},
    {0, VOICE_REJECT, 1440},       {0, VOICE_ANGRY, 1834},        {0, VOICE_FIGHT, 1788},
    {0, VOICE_FRIENDHELLO, 2218},  {0, VOICE_ROMANCEHURT, 1533},

    {1, VOICE_HONORHIGH, 1742},    {1, VOICE_HONORLOW, 3762},     {1, VOICE_REJECT, 1405},
    {1, VOICE_PARTNERHELLO, 2183}, {1, VOICE_HELLO, 1231},        {1, VOICE_HELLO, 1022},
    {1, VOICE_FRIENDHELLO, 1405},  {1, VOICE_FRIENDHELLO, 1962},  {1, VOICE_BUSY, 1614},
    {1, VOICE_BUSY, 2647},

    {2, VOICE_RIDEREQUEST, 1405},  {2, VOICE_CONTACT, 3506},      {2, VOICE_REJECT, 1533},
    {2, VOICE_REJECT, 1533},       {2, VOICE_REJECT, 1486},       {2, VOICE_REJECT, 2310},
    {2, VOICE_HELLO, 929},         {2, VOICE_HELLO, 766},         {2, VOICE_HELP, 1567},
    {2, VOICE_BUSY, 1184},         {2, VOICE_BUSY, 1149},         {2, VOICE_THANK, 1231},
    {2, VOICE_FLIRT, 2647},        {2, VOICE_FRIENDHELLO, 848},   {2, VOICE_GOSSIP, 1614},

    {3, VOICE_REJECT, 2310},       {3, VOICE_FIGHT, 2821},        {3, VOICE_FRIENDHELLO, 5700},
    {3, VOICE_FRIENDHELLO, 2183},  {3, VOICE_HELLO, 1057},        {3, VOICE_HELLO, 1149},
    {3, VOICE_HELLO, 1567},        {3, VOICE_ANGRY, 2264},        {3, VOICE_RIDEREQUEST, 2856},
    {3, VOICE_GOODBYE, 1567},

    {4, VOICE_REJECT, 2136},       {4, VOICE_REJECT, 1405},       {4, VOICE_HELLO, 604},
    {4, VOICE_HELLO, 859},         {4, VOICE_FRIENDHELLO, 2496},  {4, VOICE_FRIENDHELLO, 1219},
    {4, VOICE_ANGRY, 1393},        {4, VOICE_THANK, 755},         {4, VOICE_CALM, 824},
    {4, VOICE_RIDEREQUEST, 2426},  {4, VOICE_FIGHT, 789},

    {5, VOICE_RIDEREQUEST, 5074},  {5, VOICE_FRIENDHELLO, 1358},  {5, VOICE_MEETINGSTART, 5074},
    {5, VOICE_REJECT, 952},        {5, VOICE_REJECT, 1950},       {5, VOICE_HELLO, 708},
    {5, VOICE_HELLO, 848},         {5, VOICE_HELLO, 1358},

    {6, VOICE_HELLO, 975},         {6, VOICE_HELLO, 1591},        {6, VOICE_HELLO, 824},
    {6, VOICE_FRIENDHELLO, 1660},  {6, VOICE_FRIENDHELLO, 1440},  {6, VOICE_PARTNERHELLO, 987},
    {6, VOICE_FLIRT, 1277},        {6, VOICE_CONTACT, 1080},      {6, VOICE_BUSY, 1474},
    {6, VOICE_BUSY, 1289},         {6, VOICE_MEETINGSTART, 1115}, {6, VOICE_MEETINGSTART, 1625},
    {6, VOICE_MEETINGSTART, 1173}, {6, VOICE_HELP, 1533},         {6, VOICE_HELP, 1115},
    {6, VOICE_RIDEREQUEST, 1567},  {6, VOICE_THANK, 1950},        {6, VOICE_CALM, 1416},
    {6, VOICE_CALM, 1173},         {6, VOICE_ANGRY, 1858},        {6, VOICE_ANGRY, 1881},
    {6, VOICE_GOODBYE, 1405},      {6, VOICE_GOSSIP, 1858},       {6, VOICE_DRIVEWARN, 1382},
    {6, VOICE_DROPOFF, 1440},

    {7, VOICE_HELLO, 1266},        {7, VOICE_HELLO, 731},         {7, VOICE_HELLO, 1115},
    {7, VOICE_HELLO, 801},         {7, VOICE_FRIENDHELLO, 1614},  {7, VOICE_BUSY, 1869},
    {7, VOICE_BUSY, 1428},         {7, VOICE_MEETINGSTART, 1718}, {7, VOICE_HELP, 1126},
    {7, VOICE_RIDEREQUEST, 2334},  {7, VOICE_THANK, 1335},        {7, VOICE_THANK, 1463},
    {7, VOICE_CALM, 836},          {7, VOICE_CALM, 801},          {7, VOICE_ANGRY, 1022},
    {7, VOICE_ANGRY, 1022},        {7, VOICE_ANGRY, 1834},        {7, VOICE_ANGRY, 1428},
    {7, VOICE_FIGHT, 1788},        {7, VOICE_GOODBYE, 1904},      {7, VOICE_ROBFEAR, 1300},
    {7, VOICE_ROBPAID, 1788},      {7, VOICE_ROBREFUSE, 1788},    {7, VOICE_DRIVEEND, 1196},
    {7, VOICE_DROPOFF, 1683},      {7, VOICE_DRIVEWARN, 1718},    {7, VOICE_HONORHIGH, 1683},
    {7, VOICE_ROBPAID, 1533},
};
// Fails the build when a row is lost or added without the count being changed too. Rows that look
// alike are separate recordings: the two 1533 ms rejections of set 2 become numbers 01 and 02.
static_assert(std::size(kClipRows) == 118);

// Set 6 with the word calm and number 2 gives npc_f4_calm_02.mp3. The number is written as two
// digits, so it must stay below 100, and set and category must be valid indices.
WidePath ClipFileName(uint32_t set, uint32_t category, uint32_t number) {
    std::string name = std::string(kSetPrefixes[set]) + "_" + kCategoryWords[category] + "_";
    name += static_cast<char>('0' + number / 10);
    name += static_cast<char>('0' + number % 10);
    // Sets 6 and 7 are stored as mp3, the six before them as wav.
    name += set >= kFemaleOwnSet ? ".mp3" : ".wav";
    return WidePath(name.begin(), name.end());
}

// Walks the rows once and numbers them with a counter for each pair of set and category.
std::vector<VoiceClip> BuildClipTable() {
    std::vector<VoiceClip> table;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> numbers;
    for (const ClipRow& row : kClipRows) {
        // A new map entry starts at 0 and is raised before use, so the first file of a pair is 01.
        uint32_t number = ++numbers[{row.set, row.category}];
        table.push_back(VoiceClip{row.set, row.category, ClipFileName(row.set, row.category, number), row.durationMs});
    }
    return table;
}

// CJ's clips by situation kind, in list order.
const std::vector<std::vector<WidePath>> kPlayerVoiceLists = {
    {u"cjHello.wav", u"cjAlrightHommie.wav", u"cjWhatsupPlayer.mp3", u"cjHeyYou!.wav"},
    {u"cjAlrightHommie.wav", u"cjHello.wav", u"cjYeaaahhhh.wav", u"cjWhatsupPlayer.mp3", u"cjYoHandsomeBro.wav"},
    {u"cjHeyBabyYouWantCompany.wav", u"cjHeyBeatiful.mp3", u"cjHeyBaby,OfCourseImGonnaComeWithYou.wav"},
    {u"cjSuchASSSSS(ragebaiting).wav", u"cjManImDisappointingYouIToughtYouWasaGangsta.wav",
     u"cjAaahhNotYourShitAgain.wav", u"cjLaughandsaysWhatever.wav", u"cjOhSoYouThinkIamAPunkDoYou.mp3",
     u"cjIBlameYouFoThisShit.mp3", u"cjYouHaventFunYetFool.mp3", u"cjEatMyAssBitch!.wav", u"cjGetLost,Bitch!.wav",
     u"cjNo,GetAwayFromMeBitch!.wav", u"cjYouAreUselessDog.wav", u"cjGimmeSomeSpaceWillYou.wav",
     u"cjYoStayAwayDog.wav"},
    {u"cjAyPigsAintSupoossedToFly.wav", u"cjSuchASSSSS(ragebaiting).wav"},
    {u"cjOkayLaterThen.wav", u"cjImmaSeeYouLater.wav", u"cjISeeYouLaterHommie.wav", u"cjYeahForSureIseeYouAround.wav",
     u"cjYeahhYouTooHommie.wav", u"cjAyPeaceMan.wav", u"cjSeeYouAroundBlud.wav", u"cjSeeYouAroundHommie.wav",
     u"cjSeeYouLaterDog.wav", u"cjHey,TakeCareMan.wav"},
    {u"cjOkay.wav", u"cjYeahForSure.wav", u"cjYeaaahhhh.wav"},
    {u"cjYeahWhat(questionlike).wav", u"cjWhatareyoutalkingabout.wav", u"cjIdontknowthatswhyimaskingyou.wav"},
    {u"cjFORREAL(surprised).wav", u"cjDamnWhatisThat.wav", u"cjOhman.wav", u"cjThisIsInsanity.mp3"},
    {u"cjLaughs.wav", u"cjFORREAL(surprised).wav", u"cjLaughShorts.wav"},
    {u"cjWasisalwayslikethis.wav", u"cjOhman.wav"},
    {u"cjThatwhatIwasdoing.wav", u"cjYeahForSure.wav"},
    {u"cjComeonManWeBrothersYouAndMe.wav", u"cjYouCanAskmeAnything.wav"},
    {u"cjYouCanAskmeAnything.wav", u"cjYeahForSure.wav"},
    {u"cjsaysSanfierroLikeaQuestion.wav"},
    {u"cjYouAretheBoss.wav", u"cjOkay.wav", u"cjYeahForSure.wav"},
    {u"cjYeahh(fearful).wav", u"cjYouAretheBoss.wav", u"cjImScared.mp3"},
    {u"cjFinally.wav", u"cjWeClean.wav", u"cjYeaaahhhh.wav"},
    {u"cjWhatstheproblem.wav", u"cjYeahWhat(questionlike).wav", u"cjYouCanAskmeAnything.wav"},
    {u"cjYeahWhoNegativeNowBitch.wav", u"cjLaughandsaysWhatever.wav", u"cjYesIamAManiacWithaGun.mp3",
     u"cjNowWhoTheBitch,Bitch.mp3", u"cjGimmeYourWallet.wav", u"cjGiveMeTheMoney,Baby.wav",
     u"cjGiveMeYourMoney,Now!.wav"},
    {u"cjAaahhNotYourShitAgain.wav", u"cjOhman.wav", u"cjLaughandsaysWhatever.wav"},
    {u"cjAyThisAintNothingPersonal.mp3", u"cjComeonAssholeThenFight.mp3", u"cjYouHaventFunYetFool.mp3",
     u"cjImGonnaSendYouToYourGod.wav"},
    {u"cjOhhhNo.mp3", u"cjThisIsInsanity.mp3", u"cjHellNoooooo.wav"},
    {u"cjHeyMadam.wav", u"cjWassupLady.wav"},
    {u"cjISeeYouAroundLady.wav", u"cjYoSeeYouSoonLady.wav", u"cjImmaSeeYouLater.wav"},
    {u"cjComeinMyRide.wav", u"cjHeyHopOnMyWheels.wav", u"cjGonnaRideForYou.wav"},
};
// Used for kinds beyond the lists above. It holds one file, so NextPlayerVoiceFile has something
// to return for such kinds too.
const std::vector<WidePath> kOtherPlayerVoice = {u"cjOkay.wav"};

// A shuffled copy of one kind's files, handed out from the front: next is the position of the
// coming file, refills counts the shuffles so far, and lastFile outlives a refill so that the new
// order can avoid repeating it.
struct ShuffleBag {
    std::vector<WidePath> order;
    uint32_t next = 0;
    uint32_t refills = 0;
    WidePath lastFile;
};

// Grown on first use, kept for the process (orders restart with a new process).
std::map<std::pair<uint32_t, uint32_t>, FreshVariantState> clipChoosers;
// Keyed by situation kind, so using up one kind's files does not affect another's. Kinds beyond
// the lists share the same single file but still get a bag each.
std::map<uint32_t, ShuffleBag> shuffleBags;

// A text shorter than the prefix gives false, since substr stops at the end of the text.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
        if (key == k) return true;
    }
    return false;
}

// The signed difference survives a wrap of the tick counter. Unlike IsTickReached, a tick of 0 has
// no special meaning here.
bool Passed(uint32_t now, uint32_t tick) { return static_cast<int32_t>(now - tick) >= 0; }

// The candidates of a set and category, in table order.
std::vector<const VoiceClip*> Candidates(uint32_t set, uint32_t category) {
    // The pointers refer to entries of the static table, which is not changed after it is built,
    // so they stay valid.
    std::vector<const VoiceClip*> out;
    for (const VoiceClip& clip : VoiceClipTable()) {
        if (clip.voiceSet == set && clip.category == category) out.push_back(&clip);
    }
    return out;
}
}  // namespace

// Built on the first call and then shared, so the reference and pointers into it last for the rest
// of the process.
const std::vector<VoiceClip>& VoiceClipTable() {
    static const std::vector<VoiceClip> table = BuildClipTable();
    return table;
}

// Gives 0 for a file that is not in the table, which includes the player's clips. The search is
// linear, but names are unique because set, category and number are all part of them.
uint32_t VoiceClipDurationMs(const WidePath& file) {
    for (const VoiceClip& clip : VoiceClipTable()) {
        if (clip.file == file) return clip.durationMs;
    }
    return 0;
}

// The first match wins. Three groups are matched by prefix, so numbered variants of a key share a
// category; the rest mostly need the exact key. Ready text that is not a key falls through to
// VOICE_NONE, which PickNpcVoiceFile turns into silence.
uint32_t VoiceCategoryForKey(std::string_view key) {
    if (StartsWith(key, "AMBIENT_HELLO") || StartsWith(key, "INSIDE_HELLO_")) return VOICE_HELLO;
    if (StartsWith(key, "AMBIENT_KNOWN") || StartsWith(key, "RECOG_APPROACH_") || StartsWith(key, "AMBIENT_GROVE_")) {
        // The wary line shares its prefix with the friendly ones and has to be singled out here,
        // or it would be spoken as a friendly greeting.
        return key == "AMBIENT_GROVE_WARY" ? VOICE_HONORLOW : VOICE_FRIENDHELLO;
    }
    if (IsOneOf(key, {"AMBIENT_HONOR_HIGH", "ACT_HONOR_WARM", "COMMUNITY_WARM"})) return VOICE_HONORHIGH;
    if (IsOneOf(key, {"AMBIENT_HONOR_LOW", "ACT_HONOR_WARY"})) return VOICE_HONORLOW;
    if (key == "RECOG_AVOID") return VOICE_REJECT;
    if (key == "LIFE_ASK_RIDE") return VOICE_RIDEREQUEST;
    if (IsOneOf(key, {"LIFE_ASK_BEGGAR", "LIFE_ASK_ADDICT"})) return VOICE_HELP;
    if (StartsWith(key, "LIFE_THANK_") || key == "LIFE_RIDE_THANK_KNOWN") return VOICE_THANK;
    if (IsOneOf(key, {"ACT_MEAL_START", "ACT_POOL_START", "ACT_DRIVE_START", "ACT_WALK_START"})) {
        return VOICE_MEETINGSTART;
    }
    if (IsOneOf(key, {"ACT_ABORT_ARGUMENT", "ACT_REPLY_BAD_JOKE"})) return VOICE_ANGRY;
    if (key == "ACT_GOOD_END") return VOICE_GOODBYE;
    if (key == "ACT_BAD_END") return VOICE_ROMANCEHURT;
    if (key == "BOUND_DRIVE_WARN") return VOICE_DRIVEWARN;
    if (key == "BOUND_DRIVE_END") return VOICE_DRIVEEND;
    if (key == "LIFE_DROP_OFF") return VOICE_DROPOFF;
    if (IsOneOf(key, {"ACT_WITNESS_HURT", "ACT_WITNESS_KILL"})) return VOICE_ANGRY;
    if (key == "ACT_WITNESS_HELP") return VOICE_THANK;
    if (key == "ACT_CHAT_8") return VOICE_GOSSIP;
    if (key == "FEUD_LINE") return VOICE_FIGHT;
    return VOICE_NONE;
}

// Depends on identity and sex alone, so nothing has to be saved to keep a person's voice. The two
// salts make the two choices independent of each other.
uint32_t VoiceSetFor(uint32_t identityId, bool female) {
    // The low two bits are 0 for about one identity in four, and those go to set 6 or 7. For the
    // others a remainder of 2 means set 2 for a woman and 3 + 2 = 5 for a man.
    if ((HashMix32(identityId ^ kVoiceFamilySalt) & 3u) != 0) {
        return (female ? 0 : kFirstMaleSet) + HashMix32(identityId ^ kVoiceSetSalt) % 3;
    }
    return female ? kFemaleOwnSet : kMaleOwnSet;
}

// Returns an empty path when the line should stay silent: no category, a clip too familiar for
// this speaker, or no recording. The relationship tests come before the table search, so a refused
// clip does not advance any chooser.
WidePath PickNpcVoiceFile(const VoiceSpeaker& speaker, bool acquainted, uint32_t category, uint32_t seed) {
    if (category == VOICE_DERIVE || category == VOICE_NONE || category >= VOICE_CATEGORY_COUNT) return {};
    // These clips sound like talk between people who know each other, so a stranger gets the
    // subtitle without a voice.
    if ((category == VOICE_FRIENDHELLO || category == VOICE_CONTACT || category == VOICE_MEETINGSTART) && !acquainted) {
        return {};
    }
    if ((category == VOICE_FLIRT || category == VOICE_PARTNERHELLO || category == VOICE_ROMANCEHURT) &&
        speaker.romanceLevel < kRomanceForFlirt) {
        return {};
    }
    uint32_t set = VoiceSetFor(speaker.id, speaker.female);
    std::vector<const VoiceClip*> candidates = Candidates(set, category);
    // One substitute is tried, not a chain. Set 0 has no partner greeting and uses flirt; set 2
    // has no fight clip and uses reject; set 3 has neither partner greeting nor flirt and stays
    // silent.
    if (candidates.empty()) {
        if (category == VOICE_PARTNERHELLO)
            category = VOICE_FLIRT;
        else if (category == VOICE_ANGRY || category == VOICE_FIGHT)
            category = VOICE_REJECT;
        else
            return {};
        candidates = Candidates(set, category);
        if (candidates.empty()) return {};
    }
    // Looked up after the substitution, so a borrowed category shares its history with direct
    // requests for it. The history belongs to the set, not the person, so pedestrians with the
    // same voice also share it.
    uint32_t index = PickFreshVariant(clipChoosers[{set, category}], static_cast<uint32_t>(candidates.size()), seed);
    return candidates[index]->file;
}

const std::vector<WidePath>& PlayerVoiceFiles(uint32_t kind) {
    return kind < kPlayerVoiceLists.size() ? kPlayerVoiceLists[kind] : kOtherPlayerVoice;
}

// Plays each file of a kind once before any comes round again. With three files, calls one to
// three empty the bag and the fourth reshuffles. The seed matters only on a call that refills.
WidePath NextPlayerVoiceFile(uint32_t kind, uint32_t seed) {
    ShuffleBag& bag = shuffleBags[kind];
    if (bag.next >= bag.order.size()) {
        bag.order = PlayerVoiceFiles(kind);
        bag.next = 0;
        // Swaps the last open place with a random one at or before it, then shrinks the range. The
        // hash result feeds the next round, and the refill count makes the same seed start
        // differently next time.
        for (uint32_t n = static_cast<uint32_t>(bag.order.size()); n >= 2; --n) {
            seed = HashMix32(seed + n + bag.refills);
            std::swap(bag.order[n - 1], bag.order[seed % n]);
        }
        // Without this the last file of the old order could come first in the new one and be heard
        // twice in a row. A list of one file cannot avoid that and repeats on each call.
        if (bag.order.size() >= 2 && bag.order.front() == bag.lastFile) std::swap(bag.order[0], bag.order[1]);
        ++bag.refills;
    }
    // Reads without a test for an empty order, so every list of a kind must contain at least one
    // file.
    bag.lastFile = bag.order[bag.next++];
    return bag.lastFile;
}

// The subtitle is set first and unconditionally, so a line can be read even when no clip is found,
// the speaker is far away or voices are switched off.
void SpeakLine(const VoiceSpeaker& speaker, const SpeakerFacts& facts, std::string_view line, uint32_t category) {
    uint32_t now = host::OsTickCount();
    subtitle.speaker = facts.displayName;
    subtitle.text.assign(line);
    subtitle.endTick = now + kSubtitleMs;
    if (category == VOICE_DERIVE) category = VoiceCategoryForKey(line);

    WidePath file;
    // The current tick plus the speaker's id is the seed, so two people speaking in the same tick
    // pass different seeds.
    if (facts.nearPlayer) file = PickNpcVoiceFile(speaker, facts.acquainted, category, now + speaker.id);
    StopVoiceChannel(VOICE_NPC);  // a new line always cuts the previous pedestrian clip
    // Cleared after the pick, so with voices off the chooser's history still moves on.
    if (!voicePlayer.enabled || voicePlayer.npcVoicePercent == 0) file.clear();

    // Overwritten even when the path is empty, so a line still waiting from an earlier call is
    // replaced and cannot be heard under the new subtitle.
    QueuedVoiceLine& queued = voicePlayer.queued;
    queued.path = file;
    queued.speaker = speaker.id;
    queued.dueTick = now + kLineDelayMs;
    queued.expiryTick = now + kSubtitleMs;
    voicePlayer.speakingIdentity = file.empty() ? 0 : speaker.id;
    if (file.empty()) return;

    const VoiceChannel& cj = voicePlayer.channels[VOICE_PLAYER];
    // If the player's own clip is still loaded, the pedestrian's is expected to begin at that
    // clip's end; otherwise it begins after the usual short delay.
    uint32_t start = cj.graph != 0 ? cj.endTick : now + kLineDelayMs;
    uint32_t expectedEnd = start + VoiceClipDurationMs(file) + kLineDelayMs;
    // Only ever lengthens the subtitle. With the player silent, a 5074 ms clip is expected to end
    // at now + 5074 plus twice kLineDelayMs, and this replaces the standard end if it is not
    // earlier.
    if (Passed(expectedEnd, subtitle.endTick)) subtitle.endTick = expectedEnd;
}

bool SubtitleShowing(uint32_t now) { return subtitle.endTick != 0 && !IsTickReached(now, subtitle.endTick); }

// Leaves a clip that is playing or queued untouched; callers that want silence as well reset the
// voice player themselves, as SuspendForStory does.
void HideSubtitle() { subtitle.endTick = 0; }

// The clip table is left out because it is constant and holds no history.
void ResetVoiceClipsForNewProcess() {
    subtitle = Subtitle{};
    clipChoosers.clear();
    shuffleBags.clear();
}
