// Voice clip selection: the subtitle of a spoken line, the pedestrians' clip
// table with their voice sets and categories, and CJ's clips per situation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/paths.h"

// The line shown under the speaker's name while endTick is ahead.
struct Subtitle {
    std::string speaker;  // UTF-8
    std::string text;     // a text key or a line
    uint32_t endTick = 0;
};
extern Subtitle subtitle;

// The situation a line voices; the word of each is the word in its clip file
// names.
enum VoiceCategory : uint32_t {
    VOICE_DERIVE = 0,  // taken from the line's text key
    VOICE_NONE = 1,    // subtitle only
    VOICE_HELLO,
    VOICE_FRIENDHELLO,
    VOICE_FLIRT,
    VOICE_PARTNERHELLO,
    VOICE_BUSY,
    VOICE_REJECT,
    VOICE_ANGRY,
    VOICE_FIGHT,
    VOICE_THANK,
    VOICE_HELP,
    VOICE_RIDEREQUEST,
    VOICE_CONTACT,
    VOICE_HONORHIGH,
    VOICE_HONORLOW,
    VOICE_GOSSIP,
    VOICE_MEETINGSTART,
    VOICE_ROMANCEHURT,
    VOICE_GOODBYE,
    VOICE_CALM,
    VOICE_DRIVEWARN,
    VOICE_DRIVEEND,
    VOICE_DROPOFF,
    VOICE_ROBPAID,
    VOICE_ROBFEAR,
    VOICE_ROBREFUSE,
    VOICE_CATEGORY_COUNT
};

// Voice sets 0..2 and 6 are women's, 3..5 and 7 men's; 6 and 7 are mp3.
constexpr uint32_t kVoiceSetCount = 8;

struct VoiceClip {
    uint32_t voiceSet = 0;
    uint32_t category = 0;
    WidePath file;  // relative to the audio folder
    uint32_t durationMs = 0;
};

// A subtitle lasts this long, and a queued clip starts this late (ms).
constexpr uint32_t kSubtitleMs = 5500;
constexpr uint32_t kLineDelayMs = 300;
// CJ's situation kinds with a list of their own; any other kind says "cjOkay.wav".
constexpr uint32_t kPlayerVoiceKinds = 26;

// What a line needs to know of its speaker beyond the record.
struct SpeakerFacts {
    std::string displayName;
    bool nearPlayer = false;
    bool acquainted = false;
};

// What the clip choice reads of the person who speaks.
struct VoiceSpeaker {
    uint32_t id = 0;
    bool female = false;
    uint32_t romanceLevel = 0;
};

// The one entry point for a pedestrian's spoken line: the subtitle, and a
// clip queued when the person stands near the player. The World's persons
// speak through world/person_voice.h.
void SpeakLine(const VoiceSpeaker& speaker, const SpeakerFacts& facts, std::string_view line, uint32_t category);
uint32_t VoiceCategoryForKey(std::string_view key);
// The voice set a person always speaks with.
uint32_t VoiceSetFor(uint32_t identityId, bool female);
// The clip for a line of the person, empty when there is none.
WidePath PickNpcVoiceFile(const VoiceSpeaker& speaker, bool acquainted, uint32_t category, uint32_t seed);
// The next of CJ's clips for a situation from its shuffle bag.
WidePath NextPlayerVoiceFile(uint32_t kind, uint32_t seed);
const std::vector<WidePath>& PlayerVoiceFiles(uint32_t kind);

// The 118 rows of pedestrian clips, in their fixed order.
const std::vector<VoiceClip>& VoiceClipTable();
// The table's duration of a clip file, 0 when the name is not in the table.
uint32_t VoiceClipDurationMs(const WidePath& file);

bool SubtitleShowing(uint32_t now);
// Ends the subtitle at once.
void HideSubtitle();

// Everything back to load time (a fresh process image of the simulated game).
void ResetVoiceClipsForNewProcess();
