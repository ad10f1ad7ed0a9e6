// The voice player: CJ's clips, pedestrians' clips and the honor sounds on
// three playback channels, the one queued pedestrian line, the honor sound
// queue, and the volumes of [Audio] scaled by the game's own volume setting.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "runtime/host/audio.h"
#include "runtime/paths.h"

enum VoiceChannelId : uint32_t { VOICE_PLAYER = 0, VOICE_NPC = 1, VOICE_HONOR = 2, VOICE_CHANNEL_COUNT = 3 };

// One playback at a time; all zero when idle.
struct VoiceChannel {
    host::AudioGraph graph = 0;
    uint32_t endTick = 0;  // GetTickCount when the clip counts as ended
    uint32_t percent = 0;  // 0..100 of the game's volume
};

// A pedestrian line waiting for CJ to finish; empty path = nothing queued.
struct QueuedVoiceLine {
    WidePath path;  // relative to the audio folder
    uint32_t speaker = 0;
    uint32_t dueTick = 0;
    uint32_t expiryTick = 0;
};

// Clip lengths count from the start of playback: at least this much, at most
// that much, whatever the file says (ms).
constexpr uint32_t kMinClipMs = 100;
constexpr uint32_t kMaxClipMs = 30000;
// Honor sounds play at least this far apart (ms).
constexpr uint32_t kHonorSoundSpacingMs = 2500;
constexpr size_t kHonorQueueLimit = 4;
// The game's volume byte runs 0..127.
constexpr uint32_t kMaxHostVolume = 127;

using VoiceLog = void (*)(std::string_view line);

struct VoicePlayer {
    std::array<VoiceChannel, VOICE_CHANNEL_COUNT> channels{};
    QueuedVoiceLine queued;
    WidePath audioDirectory;
    VoiceLog log = nullptr;  // set by ConfigureAudio
    uint32_t voicePercent = 45;
    uint32_t npcVoicePercent = 30;
    uint32_t honorPercent = 10;
    uint32_t lastHostVolume = 0;
    uint32_t speakingIdentity = 0;  // whose line is queued or playing on the pedestrian channel
    uint32_t lastHonorSoundTick = 0;
    std::deque<int8_t> honorQueue;  // +1 or -1, oldest first
    // Missing clip files met this process: the first is named in the log,
    // the others are counted and the count is logged with the World line.
    std::set<WidePath> reportedMissing;
    uint32_t missingNotNamed = 0;  // counted since the last count line
    uint8_t enabled = 1;
    uint8_t comInitialised = 0;
};
// The one process-wide player.
extern VoicePlayer voicePlayer;

// Reads [Audio] from settingsPath (the state folder's settings.ini when that
// is empty) and sets the audio folder: the resources folder, or the state
// folder when there is none, joined with "audio". Logs "AUDIO ready; ...".
void ConfigureAudio(const WidePath& stateDirectory, const WidePath& resourcesDirectory, const WidePath& settingsPath);
// Plays a clip (a path relative to the audio folder) on a channel at a
// percentage of the game's volume; false when nothing plays.
bool PlayVoiceFile(uint32_t channel, const WidePath& file, uint32_t percent);
// Logs how many missing clip files were met, and not named one by one, since
// the last call: "AUDIO missing: N more files under <audio folder> ...".
// Nothing when there were none. Called with the World line of the log.
void LogMissingVoiceFileCount();
void StopVoiceChannel(uint32_t channel);
bool ApplyChannelVolume(uint32_t channel);
// A ".wav" path plays from the ".mp3" of the same name when that file exists.
WidePath ResolveVoiceFile(const WidePath& path);
// The queued line's path once it is due and no voice is busy; an expired
// line is dropped. Empty when nothing is handed out.
WidePath TakeDueVoiceLine(uint32_t now, bool busy);
// The per-frame step with the game's volume byte.
void UpdateVoicePlayer(uint8_t hostVolume);
// Stops every channel and empties the queued line and the honor queue.
void ResetVoicePlayer();
// The speaking person walked out of range: its clip stops, its queued line
// is dropped and nobody speaks.
void DropPedestrianLine();
// Queues the sound of an honor change (the sign of delta; 0 does nothing).
void PushHonorSound(int32_t delta);
bool VoiceChannelBusy(uint32_t channel);

// Everything back to load time (a fresh process image of the simulated game).
void ResetVoicePlayerForNewProcess();
