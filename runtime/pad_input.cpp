#include "runtime/host/hook_glue.h"

void PadUpdateHook(uint32_t) {
    // Will read the gamepad through the pad plug-in and hide the buttons the plug-in uses.
}
