#include "runtime/voice_player.h"

void ConfigureAudio(const WidePath&, const WidePath&, const WidePath&) {
    // Will read the [Audio] volumes and the enabled switch for the three channels.
}

void ResetVoicePlayer() {
    // Will stop every channel and drop the queued line and honor sounds.
}
