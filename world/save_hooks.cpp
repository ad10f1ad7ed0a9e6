#include "runtime/hooks.h"
#include "runtime/host/hook_glue.h"

uint8_t SaveGameHook(uint32_t argument) {
    uint32_t gameSave = mirevaleHookPrevious[static_cast<int>(host::HookSlot::Save)];
    // A save hook left in place by a pair that could not be installed whole
    // (its rollback refused) only passes the game's save through.
    if (!SaveLoadHooksInstalled()) return host::HostCallSaveLoadTarget(gameSave, argument);
    // Will write a checkpoint keyed by the save file's fingerprint after the game's save.
    return host::HostCallSaveLoadTarget(gameSave, argument);
}

uint8_t LoadGameHook(uint32_t argument) {
    // Will flush the live world and make the next tick bind the loaded save's world.
    return host::HostCallSaveLoadTarget(mirevaleHookPrevious[static_cast<int>(host::HookSlot::Load)], argument);
}
