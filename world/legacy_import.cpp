#include "world/legacy_import.h"

#include <exception>
#include <stdexcept>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "world/archive_files.h"
#include "world/profiles.h"

namespace {
WidePath LegacyPath(const WidePath& state) { return PathJoin(state, u"mirevale.dat"); }
WidePath PreProfilesCopyPath(const WidePath& state) { return PathJoin(state, u"mirevale.pre-save-profiles.dat"); }
}  // namespace

bool LegacyFileAvailable(const WidePath& state, const std::string& key) {
    if (!key.empty() && !IsHex32Key(key)) return false;
    std::string error;
    const host::PathStatus status = host::OsPathStatus(LegacyPath(state), "status", error);
    // Only a file that is surely not there is unavailable; one that cannot be
    // looked at is an error of its own.
    if (status == host::PathStatus::Failed) throw std::runtime_error(error);
    return status == host::PathStatus::File;
}

bool IsLegacyImportAvailable() {
    try {
        return worldActive && LegacyFileAvailable(stateDirectory, activeProfileKey);
    } catch (const std::exception&) {
        return false;  // the phone only offers what is surely there
    }
}

bool ImportLegacyFile(const WidePath& state, const std::string& key, bool enabled, World& out) {
    if (!enabled || !LegacyFileAvailable(state, key)) return false;
    World read = ReadCheckpointFile(LegacyPath(state));
    std::string error;
    // Copied once, before profiles ever wrote anything from it.
    if (host::OsCopyFileNoOverwrite(LegacyPath(state), PreProfilesCopyPath(state), error) == host::CopyResult::Failed) {
        throw std::runtime_error(error);
    }
    if (!key.empty()) SaveWorldFileAtomic(CheckpointPathForKey(state, key), read);
    MoveAssignWorld(out, read);
    return true;
}
