/*
 * Plays a clip on the player's channel when both voice channels are idle; a clip refused then is
 * dropped, not queued.
 */
#include "street/cj_voice.h"

#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"

bool VoicesIdle() { return !VoiceChannelBusy(VOICE_PLAYER) && !VoiceChannelBusy(VOICE_NPC); }

void PlayCjVoice(const WidePath& file) {
    if (VoicesIdle() && !file.empty()) PlayVoiceFile(VOICE_PLAYER, file, voicePlayer.voicePercent);
}

void PlayCjVoiceKind(uint32_t kind, uint32_t seed) { PlayCjVoice(NextPlayerVoiceFile(kind, seed)); }
