#include "runtime/voice_clips.h"

void HideSubtitle() {
    // Will set the subtitle's end tick to 0.
}
