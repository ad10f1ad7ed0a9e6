#include "world/community_memory.h"

bool ApplyReplyMood(World&, uint32_t, uint32_t) {
    // Will let a rude, insulting or soothing message move the person's mood.
    return false;
}
