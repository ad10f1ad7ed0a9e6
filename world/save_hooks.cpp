#include "runtime/hooks.h"
#include "runtime/host/hook_glue.h"

uint8_t SaveGameHook(uint32_t argument) {
    // Will write a checkpoint keyed by the save file's fingerprint after the game's save.
    return host::HostCallSaveLoadTarget(mirevaleHookPrevious[static_cast<int>(host::HookSlot::Save)], argument);
}

uint8_t LoadGameHook(uint32_t argument) {
    // Will flush the live world and make the next tick bind the loaded save's world.
    return host::HostCallSaveLoadTarget(mirevaleHookPrevious[static_cast<int>(host::HookSlot::Load)], argument);
}
