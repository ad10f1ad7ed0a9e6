/*
 * Runs the start-up loading in sequence: module paths, plug-in folders, gender table, settings,
 * then the World reset. The folder step comes early because the table and the settings are found
 * through the paths it returns. An unavailable module path throws before anything is loaded.
 */
#include "plugin/configuration.h"

#include <stdexcept>
#include <string>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "world/households.h"
#include "world/profiles.h"
#include "world/world.h"
#include "plugin/startup.h"

void LoadSettingsAndPaths() {
    WidePath modulePath;
    WidePath executablePath;
    if (!host::OsGetModuleFileName(pluginModule, modulePath) || !host::OsGetModuleFileName(nullptr, executablePath)) {
        throw std::runtime_error("Module path unavailable");
    }

    PluginPaths paths = SetUpPluginFolders(executablePath, modulePath);

    std::string pedsIde;
    bool havePedsIde = host::OsReadWholeFile(PathJoin(PathJoin(paths.gameRoot, u"data"), u"peds.ide"), pedsIde);
    // An unreadable peds.ide does not stop start-up; the loader is told by a null pointer.
    LoadPedGenderTable(havePedsIde ? &pedsIde : nullptr);

    LoadActiveSettings(paths);

    ResetWorldForStartup();
    AppendLogLine("Mirevale " + std::string(kPluginVersion) +
                  " initialized; persistent identities=" + std::to_string(world.persons.size()));
}
