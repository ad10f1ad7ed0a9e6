/*
 * Plays voice clips and honor sounds on three channels, decides when the waiting pedestrian line
 * may start, and turns the game's volume into playback levels. ConfigureAudio comes first, since
 * it sets the clip folder, the log and the percentages. After that UpdateVoicePlayer runs once per
 * frame: it takes over a changed volume, ends clips whose time is up, hands a due line to
 * PlayVoiceFile and lets an honor sound follow when all is quiet. These steps share the
 * voicePlayer record, in which a nonzero graph marks a channel as busy.
 */
#include "runtime/voice_player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"

VoicePlayer voicePlayer;

namespace {
constexpr int32_t kSilentLevel = -10000;  // hundredths of a decibel
constexpr int32_t kFullLevel = 0;
// 100-nanosecond units per millisecond.
constexpr uint64_t kDurationUnitsPerMs = 10000;
constexpr const char16_t* kHonorUpFile = u"high.mp3";
constexpr const char16_t* kHonorDownFile = u"low.mp3";

// True when `tick` is not ahead of now (signed difference).
bool Passed(uint32_t now, uint32_t tick) { return static_cast<int32_t>(now - tick) >= 0; }

void Log(const std::string& line) {
    if (voicePlayer.log != nullptr) voicePlayer.log(line);
}

// Paths in log lines are UTF-8 like every other line of the log.
std::string ForLog(const WidePath& path) { return WideToUtf8(path); }

uint32_t ReadPercent(const WidePath& settings, const char16_t* key, int32_t fallback) {
    return ClampUnsignedMax(host::OsProfileGetInt(u"Audio", key, fallback, settings), 100);
}

// Hundredths of a decibel for a share of full volume: 20 log10(linear) dB.
int32_t VolumeLevel(uint32_t hostVolume, uint32_t percent) {
    // 12700 is 127 times 100, so full game volume at 100 percent gives 1.0 and level 0. Volume 127
    // at 45 percent gives 0.45, whose logarithm times 2000 is about -693.57, cut to -693.
    double linear = static_cast<double>(hostVolume) * static_cast<double>(percent) / 12700.0;
    if (linear <= 0.0) return kSilentLevel;
    double level = std::trunc(2000.0 * std::log10(linear));
    return static_cast<int32_t>(std::clamp(level, static_cast<double>(kSilentLevel), static_cast<double>(kFullLevel)));
}

// A duration of 25000000 units is 2500 ms and ends at now + 2500; one of 500000 is 50 ms and is
// held for 100. The limits are compared in 64 bits, so a huge length is capped at 30000 ms before
// the cast could wrap it.
uint32_t ClipEndTick(uint32_t now, uint64_t duration) {
    uint64_t ms = duration / kDurationUnitsPerMs;
    if (ms < kMinClipMs) return now + kMinClipMs;
    if (ms <= kMaxClipMs) return now + static_cast<uint32_t>(ms);
    return now + kMaxClipMs;
}

bool LineQueued() { return !voicePlayer.queued.path.empty(); }

void ClearQueuedLine() { voicePlayer.queued = QueuedVoiceLine{}; }

// Ends a clip by the clock; the playback itself is not asked whether it has finished. An idle
// channel's endTick means nothing, so graph is tested first.
void StopIfEnded(uint32_t channel, uint32_t now) {
    VoiceChannel& c = voicePlayer.channels[channel];
    if (c.graph != 0 && Passed(now, c.endTick)) StopVoiceChannel(channel);
}

void PlayDueHonorSound(uint32_t now) {
    VoicePlayer& p = voicePlayer;
    // An honor sound gives way to speech: it waits even for a line that is queued but not yet due,
    // and then for all three channels.
    if (p.honorQueue.empty() || LineQueued()) return;
    for (uint32_t channel = 0; channel < VOICE_CHANNEL_COUNT; ++channel) {
        if (VoiceChannelBusy(channel)) return;
    }
    // A tick of 0 means no honor sound has played yet, so the first one need not wait out the
    // spacing.
    if (p.lastHonorSoundTick != 0 && now - p.lastHonorSoundTick < kHonorSoundSpacingMs) return;
    int8_t sign = p.honorQueue.front();
    p.honorQueue.pop_front();  // dropped even when its sound fails
    if (PlayVoiceFile(VOICE_HONOR, sign > 0 ? kHonorUpFile : kHonorDownFile, p.honorPercent)) {
        p.lastHonorSoundTick = now;
        Log(sign > 0 ? "AUDIO honor up" : "AUDIO honor down");
    }
}
}  // namespace

void ConfigureAudio(const WidePath& stateDirectory, const WidePath& resourcesDirectory, const WidePath& settingsPath) {
    VoicePlayer& p = voicePlayer;
    p.audioDirectory = PathJoin(resourcesDirectory.empty() ? stateDirectory : resourcesDirectory, u"audio");
    p.log = &AppendLogLine;
    WidePath settings = settingsPath.empty() ? PathJoin(stateDirectory, u"settings.ini") : settingsPath;
    p.enabled = host::OsProfileGetInt(u"Audio", u"Enabled", 1, settings) != 0 ? 1 : 0;
    p.voicePercent = ReadPercent(settings, u"VoicePercent", 45);
    p.honorPercent = ReadPercent(settings, u"HonorPercent", 10);
    p.npcVoicePercent = ReadPercent(settings, u"NpcVoicePercent", 30);
    Log("AUDIO ready; voice=" + std::to_string(p.voicePercent) + " npc=" + std::to_string(p.npcVoicePercent) +
        " honor=" + std::to_string(p.honorPercent));
}

WidePath ResolveVoiceFile(const WidePath& path) {
    // The four characters of ".wav" are cut, so "cjOkay.wav" is looked for as "cjOkay.mp3".
    // Without that file the .wav path comes back unchecked, and PlayVoiceFile tests whether it
    // exists.
    if (PathExtension(path) != u".wav") return path;
    WidePath mp3 = path.substr(0, path.size() - 4) + u".mp3";
    return host::OsIsRegularFile(mp3) ? mp3 : path;
}

bool VoiceChannelBusy(uint32_t channel) { return voicePlayer.channels[channel].graph != 0; }

void StopVoiceChannel(uint32_t channel) {
    VoiceChannel& c = voicePlayer.channels[channel];
    host::OsAudioClose(c.graph);
    c = VoiceChannel{};
}

bool ApplyChannelVolume(uint32_t channel) {
    const VoiceChannel& c = voicePlayer.channels[channel];
    if (c.graph == 0) return false;
    return host::OsAudioSetVolume(c.graph, VolumeLevel(voicePlayer.lastHostVolume, c.percent));
}

bool PlayVoiceFile(uint32_t channel, const WidePath& file, uint32_t percent) {
    VoicePlayer& p = voicePlayer;
    if (!p.enabled || percent == 0 || p.lastHostVolume == 0) return false;
    if (!p.comInitialised) {
        if (!host::OsAudioInitialize()) return false;  // tried again on the next clip
        p.comInitialised = 1;
    }
    WidePath path = ResolveVoiceFile(PathJoin(p.audioDirectory, file));
    if (!host::OsPathExists(path)) {
        // No clips are shipped, so every line a player meets may be missing:
        // the first file is named, the rest are counted (each file once).
        if (p.log != nullptr && p.reportedMissing.insert(path).second) {
            if (p.reportedMissing.size() == 1) {
                Log("AUDIO missing: " + ForLog(path));
            } else {
                ++p.missingNotNamed;
            }
        }
        return false;
    }
    // The old clip is cut only once the new file is known to exist; a missing file leaves the
    // channel playing.
    StopVoiceChannel(channel);

    host::AudioGraph graph = 0;
    int32_t result = host::OsAudioOpen(path, graph);
    if (result < 0 || graph == 0) {
        Log("AUDIO open failed: " + ForLog(path) + " HRESULT=" + std::to_string(result));
        return false;
    }
    uint64_t duration = host::OsAudioDuration(graph);
    VoiceChannel& c = p.channels[channel];
    c.graph = graph;
    c.percent = percent;
    // The volume is set before OsAudioRun so that the clip does not start at another loudness. It
    // reads graph and percent from the channel, so both are stored first.
    if (!ApplyChannelVolume(channel)) {
        Log("AUDIO volume control unavailable; playback refused.");
        StopVoiceChannel(channel);
        return false;
    }
    if (!host::OsAudioRun(graph)) {
        Log("AUDIO playback failed: " + ForLog(path));
        StopVoiceChannel(channel);
        return false;
    }
    c.endTick = ClipEndTick(host::OsTickCount(), duration);
    return true;
}

WidePath TakeDueVoiceLine(uint32_t now, bool busy) {
    QueuedVoiceLine& line = voicePlayer.queued;
    if (line.path.empty()) return {};
    // Expiry is tested before busy, so a line that waits too long behind another voice is dropped
    // and not spoken late.
    if (Passed(now, line.expiryTick)) {
        ClearQueuedLine();
        return {};
    }
    if (busy || !Passed(now, line.dueTick)) return {};
    WidePath path = std::move(line.path);
    ClearQueuedLine();
    return path;
}

void UpdateVoicePlayer(uint8_t hostVolume) {
    VoicePlayer& p = voicePlayer;
    uint32_t volume = std::min<uint32_t>(hostVolume, kMaxHostVolume);
    // This comes before any playback below, since PlayVoiceFile refuses to start at volume 0 and
    // scales by lastHostVolume.
    if (volume != p.lastHostVolume) {
        p.lastHostVolume = volume;
        for (uint32_t channel = 0; channel < VOICE_CHANNEL_COUNT; ++channel) {
            if (VoiceChannelBusy(channel) && !ApplyChannelVolume(channel)) StopVoiceChannel(channel);
        }
    }

    uint32_t now = host::OsTickCount();
    StopIfEnded(VOICE_PLAYER, now);
    bool npcWasBusy = VoiceChannelBusy(VOICE_NPC);
    StopIfEnded(VOICE_NPC, now);
    if (npcWasBusy && !VoiceChannelBusy(VOICE_NPC) && !LineQueued()) p.speakingIdentity = 0;
    StopIfEnded(VOICE_HONOR, now);

    // Read after the ended clips were stopped, so a line can start in the same frame in which the
    // last voice ends.
    bool busy = VoiceChannelBusy(VOICE_PLAYER) || VoiceChannelBusy(VOICE_NPC);
    WidePath line = TakeDueVoiceLine(now, busy);
    if (!line.empty() && PlayVoiceFile(VOICE_NPC, line, p.npcVoicePercent)) Log("AUDIO npc: " + ForLog(line));

    // Covers a line that expired or whose clip could not be played: with nothing queued or
    // playing, nobody is speaking.
    if (!VoiceChannelBusy(VOICE_NPC) && !LineQueued()) p.speakingIdentity = 0;

    PlayDueHonorSound(now);
}

void DropPedestrianLine() {
    StopVoiceChannel(VOICE_NPC);
    ClearQueuedLine();
    voicePlayer.speakingIdentity = 0;
}

void ResetVoicePlayer() {
    StopVoiceChannel(VOICE_PLAYER);
    DropPedestrianLine();
    StopVoiceChannel(VOICE_HONOR);
    voicePlayer.honorQueue.clear();
}

void PushHonorSound(int32_t delta) {
    if (delta == 0) return;
    int8_t sign = delta > 0 ? 1 : -1;
    std::deque<int8_t>& queue = voicePlayer.honorQueue;
    // Neighbours in the queue differ in sign: changes of +5, +3, -2 leave +1, -1. A fifth entry
    // pushes out the oldest, so the latest changes are kept.
    if (!queue.empty() && queue.back() == sign) return;
    if (queue.size() >= kHonorQueueLimit) queue.pop_front();
    queue.push_back(sign);
}

void ResetVoicePlayerForNewProcess() {
    VoicePlayer fresh;
    std::swap(voicePlayer, fresh);
}

void LogMissingVoiceFileCount() {
    VoicePlayer& p = voicePlayer;
    if (p.missingNotNamed == 0) return;
    Log("AUDIO missing: " + std::to_string(p.missingNotNamed) +
        (p.missingNotNamed == 1 ? " more file under " : " more files under ") + ForLog(p.audioDirectory) +
        " (voice clips are not shipped; their lines show as subtitles)");
    // Just the count restarts; reportedMissing keeps its paths, so a file already counted does not
    // count again.
    p.missingNotNamed = 0;
}
