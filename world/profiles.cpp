#include "world/profiles.h"

#include <exception>
#include <stdexcept>

#include "runtime/log.h"
#include "runtime/render_frame.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"
#include "world/registry.h"
#include "world/runtime_reset.h"
#include "world/world.h"

uint8_t worldActive = 0;
uint8_t worldDirty = 0;
PendingProfile pendingProfile = PENDING_NONE;
std::string activeProfileKey;
WidePath livePath;
WidePath pendingSavePath;

WidePath LiveSavePath(const WidePath& state, const std::string& key) {
    WidePath folder = PathJoin(state, u"worlds");
    folder = PathJoin(folder, key.empty() ? std::u16string(u"new-game") : Utf8ToWide(key));
    return PathJoin(folder, u"live.dat");
}

void ResetWorldForStartup() {
    world = ConstructWorld();
    ResetSpatialIndex();
    activeProfileKey.clear();
    livePath.clear();
    pendingProfile = PENDING_NEW_GAME;
    worldActive = 0;
}

void ApplyPendingProfile() {
    WidePath savePath = std::move(pendingSavePath);
    pendingSavePath.clear();
    PendingProfile request = pendingProfile;
    pendingProfile = PENDING_NONE;
    if (request == PENDING_NONE) return;

    worldActive = 0;
    ResetSessionState();
    try {
        const char* notice = "PROFILE_NEW_GAME";
        if (request == PENDING_LOADED_SAVE) {
            // Checkpoints of saved games are read once the archive reader lands;
            // until then a loaded save cannot be matched to its world.
            throw std::runtime_error("GTA save file cannot be read");
        }
        activeProfileKey.clear();
        world = ConstructWorld();
        livePath = LiveSavePath(stateDirectory, activeProfileKey);
        ResetRuntimeAfterLoad();
        worldActive = 1;
        ShowStatusMessage(notice);
        AppendLogLine("PROFILE active key=" + (activeProfileKey.empty() ? std::string("new-game") : activeProfileKey) +
                      " records=" + std::to_string(world.persons.size()));
    } catch (const std::exception& error) {
        world = ConstructWorld();
        ResetSpatialIndex();
        livePath.clear();
        activeProfileKey.clear();
        ShowStatusMessage("PROFILE_READ_FAILED");
        AppendLogLine(std::string("PROFILE load refused: ") + error.what());
    }
}

bool SaveArchive() {
    // Will write the World to livePath through a temporary file, keeping a backup.
    return false;
}

void RunRestartSteps() {
    try {
        if (worldDirty) SaveArchive();
        ResetSessionState();
    } catch (const std::exception& error) {
        AppendLogLine(error.what());
    }
    // Whatever failed above, the next tick binds the new-game world.
    pendingSavePath.clear();
    worldActive = 0;
    pendingProfile = PENDING_NEW_GAME;
}
