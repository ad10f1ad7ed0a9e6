// The activity's conversation: the partner's own chat, the replies to CJ's
// talk choices and street actions, and what the partner makes of the deeds
// CJ does in view.
#include <algorithm>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "phone/activities.h"
#include "phone/meal_scene.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "society/community_memory.h"
#include "street/cj_voice.h"
#include "street/focus.h"
#include "street/street_actions.h"

namespace {
// Each line has one bit in the 32-bit chatMask, so the number can't grow past 32 without a wider
// mask.
constexpr uint32_t kChatLines = 24;
constexpr uint32_t kChatSpacingMs = 6500;
// Added to the spacing as a remainder of 0 to 3999, so chats come 6500 to 10499 ms apart.
constexpr uint32_t kChatJitterMs = 4000;
constexpr uint32_t kOpeningMoodChats = 2;  // the first two chat lines lift the mood
constexpr uint32_t kSpouseChatEvery = 4;
constexpr uint32_t kTalkSpacingMs = 2800;
constexpr uint32_t kStreetCooldownMs = 4000;
constexpr uint32_t kTalkKinds = 3;
constexpr int32_t kLandedMood = 2;
constexpr int32_t kFailedJokeMood = 1;
constexpr int32_t kTalkGesture = 12;
constexpr uint32_t kWitnessCommentMs = 5000;
constexpr float kWitnessRangeSq = 35.0f * 35.0f;
constexpr uint32_t kConnectedWitnessSpace = 20;
constexpr uint32_t kStrangerWitnessSpace = 8;
constexpr int32_t kHelpMood = 2;
constexpr int32_t kMaxHelpMood = 8;
constexpr int32_t kHelpAffinity = 2;
constexpr uint32_t kHelpSpace = 3;
constexpr uint32_t kArgumentAnger = 30;
constexpr uint32_t kArgumentGrievance = 15;
// CJ's voice kinds for his answers: laughter at his joke, else brotherly talk,
// and his greeting to a friend when the meal starts.
constexpr uint32_t kJokeVoice = 9;
constexpr uint32_t kTalkVoice = 12;
constexpr uint32_t kMealVoice = 1;

// The values index talkTicks and talkCounts, which have three entries, and give the bit in
// talkMask.
enum TalkKind : uint32_t { TALK_CATCHUP = 0, TALK_JOKE = 1, TALK_LISTEN = 2 };
// The frame update sends CHOICE_GREET as its own constant, kMealChoice, to start a meal; the two
// values must stay equal.
enum StreetChoice : uint32_t { CHOICE_GREET = 0, CHOICE_PROVOKE = 1, CHOICE_DEFUSE = 2 };
enum Deed : uint32_t { DEED_HELP = 0, DEED_PROVOKE = 1, DEED_HURT = 2, DEED_KILL = 3 };

const char* const kSpouseChat[] = {"REL_CHAT_0", "REL_CHAT_1", "REL_CHAT_2", "REL_CHAT_3"};
const char* const kCatchUp[] = {"ACT_REPLY_CATCHUP", "ACT_CATCHUP_1", "ACT_CATCHUP_2", "ACT_CATCHUP_3"};
const char* const kListen[] = {"ACT_REPLY_LISTEN", "ACT_LISTEN_1", "ACT_LISTEN_2", "ACT_LISTEN_3"};
const char* const kJoke[] = {"ACT_REPLY_JOKE", "ACT_JOKE_1", "ACT_JOKE_2"};

PersonRecord* PartnerRecord() {
    const uint32_t id = activityState.partner;
    return id != 0 && id <= world.persons.size() ? &world.persons[id - 1] : nullptr;
}

std::string ChatKey(uint32_t index) { return "ACT_CHAT_" + std::to_string(index); }

// The joke lands the same way for a partner until the next outing.
bool JokeLands(const PersonRecord& partner) { return (HashMix32(partner.outings + partner.id) & 3u) != 0; }

// Setting the stage is what hands over control: from the next frame UpdateActivity calls
// UpdateMealScene, and talk choices are ignored.
void StartMeal(const PersonRecord& partner) {
    const uint32_t now = host::OsTickCount();
    activityState.stage = STAGE_MEAL_SCENE;
    activityState.sceneTick = now;
    const host::HostPool pool = host::HostPedPool();
    if (IsHostPoolUsable(pool)) {
        PlayEatAnimation(pool, activityState.partnerPed.ped);
        // Without a live reference to CJ's ped his animation is skipped, and the scene starts all
        // the same.
        if (auto player = RefOfLivePed(pool, host::HostGetPlayerPed())) PlayEatAnimation(pool, *player);
    }
    SpeakLine(partner, "ACT_MEAL_SCENE", 0);
    PlayCjVoiceKind(kMealVoice, now);
}

// The partner's ped may see the person's recorded place from where it stands.
bool PartnerSees(const PersonRecord& person) {
    const host::HostPool pool = host::HostPedPool();
    if (!IsHostPoolUsable(pool)) return false;
    const host::HostAddress ped = PedRefAddress(pool, activityState.partnerPed.ped);
    // Positions are compared only within one area, since coordinates of different areas don't
    // describe a shared view.
    if (ped == 0 || host::HostPedArea(ped) != person.area) return false;
    const host::HostVec3 place{person.position[0], person.position[1], person.position[2]};
    return SquaredDistance(GetEntityPosition(ped), place) <= kWitnessRangeSq && HasLineOfSightToPoint(ped, place);
}
}  // namespace

// Says at most one line per call. A pending remark on a witnessed help goes first; while the phone
// is open or a subtitle shows, both that remark and ordinary chat wait.
void UpdateActivityChat(const PersonRecord& partner, uint32_t now) {
    if (activityState.witnessLineTick != 0 && IsTickReached(now, activityState.witnessLineTick) &&
        !SubtitleShowing(now) && !phoneOpen) {
        // Cleared before speaking, so the remark is made once for each help noted.
        activityState.witnessLineTick = 0;
        SpeakLine(partner, "ACT_WITNESS_HELP", 0);
        activityState.nextChatTick = now + kChatSpacingMs;
        return;
    }
    // A nextChatTick of 0 counts as due at once.
    if ((activityState.nextChatTick != 0 && !IsTickReached(now, activityState.nextChatTick)) || phoneOpen ||
        SubtitleShowing(now)) {
        return;
    }
    // Set before a line is looked for, so once all lines are used up the search still repeats only
    // at this spacing.
    activityState.nextChatTick = now + kChatSpacingMs + HashMix32(partner.id + activityState.chatCount) % kChatJitterMs;
    // Fixed for the whole outing, so it gives each partner and outing its own starting line.
    const uint32_t base = HashMix32(partner.outings * 7 + partner.id);
    uint32_t index = kChatLines;
    for (uint32_t i = 0; i < kChatLines; ++i) {
        const uint32_t candidate = (activityState.chatRotation + i + base) % kChatLines;
        if ((activityState.chatMask & (1u << candidate)) == 0) {
            index = candidate;
            break;
        }
    }
    if (index == kChatLines) return;  // every line of this outing was said
    activityState.chatRotation += 1;
    // The line is marked as used even when an honor or spouse line is spoken in its place below,
    // so it won't be heard on this outing.
    activityState.chatMask |= 1u << index;
    if (activityState.chatCount == 0 && world.honor >= kWarmHonor) {
        SpeakLine(partner, "ACT_HONOR_WARM", 0);
    } else if (activityState.chatCount == 0 && world.honor <= kWaryHonor) {
        SpeakLine(partner, "ACT_HONOR_WARY", 0);
    } else if (partner.commitment == COMMIT_MARRIED && activityState.chatCount % kSpouseChatEvery == 0) {
        SpeakLine(partner, kSpouseChat[(activityState.chatCount / kSpouseChatEvery) % 4], 0);
    } else {
        SpeakLine(partner, ChatKey(index), 0);
    }
    activityState.chatCount += 1;
    // The count was just raised, so chats 1 and 2 add one mood each and later ones add none.
    if (activityState.chatCount <= kOpeningMoodChats) activityState.mood += 1;
}

// Handles one talk choice: a spacing check, the counters, the mood, then the reply with its
// gesture and voice. Once the meal scene or a ceremony has begun, it does nothing.
void OnActivityTalk(uint32_t kind) {
    PersonRecord* partner = PartnerRecord();
    if (partner == nullptr || kind >= kTalkKinds || activityState.stage >= STAGE_MEAL_SCENE) return;
    const uint32_t now = host::OsTickCount();
    // talkTotal lets the first talk through whatever the tick is. A choice made too soon is not
    // counted and doesn't restart the wait.
    if (activityState.talkTotal != 0 && now - activityState.talkLastTick < kTalkSpacingMs) {
        ShowStatusMessage("ACT_TALK_WAIT");
        return;
    }
    activityState.talkLastTick = now;
    activityState.talkTicks[kind] = now;
    activityState.talkTotal += 1;
    const uint32_t n = std::min(activityState.talkCounts[kind] + 1, kCounterCap);
    activityState.talkCounts[kind] = n;
    activityState.talkMask |= 1u << kind;
    const bool lands = kind != TALK_JOKE || JokeLands(*partner);
    // Only the first talk of a kind moves the mood, so repeating one gains nothing. All three
    // kinds add 6 when the joke lands, and 2 + 2 - 1 = 3 when it doesn't.
    if (n == 1) activityState.mood += lands ? kLandedMood : -kFailedJokeMood;
    std::string reply;
    if (kind == TALK_CATCHUP) {
        reply = kCatchUp[(n - 1) % 4];
    } else if (kind == TALK_LISTEN) {
        reply = kListen[(n - 1) % 4];
    } else {
        reply = lands ? kJoke[(n - 1) % 3] : "ACT_REPLY_BAD_JOKE";
    }
    SpeakLine(*partner, reply, 0);
    interactionCooldownTick = now + kStreetCooldownMs;
    // Pushes the partner's own chat back, so it doesn't follow right on the reply.
    activityState.nextChatTick = now + kChatSpacingMs;
    const host::HostPool pool = host::HostPedPool();
    const PedRef& ref = activityState.partnerPed.ped;
    const host::HostAddress ped = PedRefAddress(pool, ref);
    // The gesture is given on foot only; a seated partner answers by voice alone.
    if (ped != 0 && !host::HostPedInVehicle(ped)) {
        GivePedSecondaryTask(pool, ref.poolIndex, ref.generation, ref.modelId, kTalkGesture);
    }
    PlayCjVoiceKind(kind == TALK_JOKE ? kJokeVoice : kTalkVoice, now);
}

// True means that the action belonged to the running partner, even when a scene is on and the
// action is dropped. False tells the caller that it is about someone else.
bool OnActivityChoice(uint32_t identityId, uint32_t action) {
    PersonRecord* partner = PartnerRecord();
    if (partner == nullptr || identityId != activityState.partner) return false;
    if (activityState.stage >= STAGE_MEAL_SCENE) return true;
    if (action == CHOICE_GREET && activityState.kind == ACTIVITY_MEAL) {
        StartMeal(*partner);
    } else if (action == CHOICE_PROVOKE) {
        // Raised to at least 30 and not lowered if already higher. At that anger StartActivity
        // refuses the person.
        partner->anger = std::max(partner->anger, kArgumentAnger);
        partner->flags |= kFlagArgued;
        partner->grievance = std::max(partner->grievance, kArgumentGrievance);
        SpeakLine(*partner, "ACT_ABORT_ARGUMENT", 0);
        // The failed release adds its own cost for each due appointment, so a grievance of 15 set
        // above becomes 21 with one due.
        ReleaseActivity(true);
        SaveArchiveSoon();
    } else if (action == CHOICE_DEFUSE) {
        OnActivityTalk(TALK_LISTEN);
    } else {
        // The first greeting becomes a catch-up, which sets bit 0; later ones become jokes.
        OnActivityTalk((activityState.talkMask & 1u) != 0 ? TALK_JOKE : TALK_CATCHUP);
    }
    return true;
}

void OnActivityWitness(uint32_t identityId, uint32_t deed) {
    // The community hears of the incident before the checks below, so this happens without an
    // activity too. A provocation is not reported here.
    if (deed == DEED_HELP) ObserveCommunityIncident(identityId, INCIDENT_HELP);
    if (deed == DEED_HURT) ObserveCommunityIncident(identityId, INCIDENT_HURT);
    if (deed == DEED_KILL) ObserveCommunityIncident(identityId, INCIDENT_KILLED);
    PersonRecord* partner = PartnerRecord();
    if (partner == nullptr || identityId == 0 || identityId > world.persons.size() ||
        identityId == activityState.partner || IsStoryActive() || deed > DEED_KILL) {
        return;
    }
    const PersonRecord& person = world.persons[identityId - 1];
    if (!PartnerSees(person)) return;
    if (deed == DEED_HELP) {
        // Compares with the last person helped alone: helping the same one twice in a row counts
        // once, but helping another in between makes it count again.
        if (identityId == activityState.lastWitnessedHelp) return;
        activityState.lastWitnessedHelp = identityId;
        activityState.mood = std::min(activityState.mood + kHelpMood, kMaxHelpMood);
        partner->affinity = std::min(partner->affinity + kHelpAffinity, 100);
        // Space is unsigned, so values up to 3 go to 0 instead of wrapping.
        partner->space = partner->space > kHelpSpace ? partner->space - kHelpSpace : 0;
        // The remark comes 5 s later at the earliest, from UpdateActivityChat.
        activityState.witnessLineTick = host::OsTickCount() + kWitnessCommentMs;
    } else {
        const bool connected = FindConnection(world, activityState.partner, identityId) != 0;
        // Harming someone the partner is connected to weighs more: from a space of 30 it goes to
        // 50, for a stranger to 38.
        partner->space = std::min(partner->space + (connected ? kConnectedWitnessSpace : kStrangerWitnessSpace), 100u);
        MarkLetDown(*partner);
        SpeakLine(*partner,
                  deed == DEED_KILL      ? "ACT_WITNESS_KILL"
                  : deed == DEED_PROVOKE ? "ACT_WITNESS_PROVOKE"
                                         : "ACT_WITNESS_HURT",
                  0);
        ShowStatusMessage("ACT_WITNESS_CANCEL");
        // One bad deed in view ends the outing as failed, however good the mood was.
        ReleaseActivity(true);
    }
    phoneRedraw = 1;
    worldDirty = 1;
    SaveArchiveSoon();
}
