#include "plugin/startup.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "runtime/host/game.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"
#include "plugin/configuration.h"
#include "plugin/hooks.h"

host::ModuleHandle pluginModule = nullptr;
void* runtimeMutexHandle = nullptr;
uint8_t pluginDisabled = 0;

namespace {
// One start attempt per process: set by a compare-and-exchange, never cleared.
std::atomic<int32_t> startFlag{0};

constexpr uint32_t kGameImageBase = 0x400000;
constexpr uint32_t kBuildCheckAddress = 0x401000;
// The entry bytes of the two accepted builds of the 1.0 US executable.
constexpr uint8_t kAcceptedBuildBytes[2][4] = {{0x55, 0x8B, 0xEC, 0x53}, {0xE9, 0x7B, 0x19, 0x16}};
}  // namespace

bool IsSupportedSinglePlayerHost() {
    if (host::OsMainModuleBase() != kGameImageBase) return false;
    uint8_t bytes[4] = {};
    host::HostReadCode(kBuildCheckAddress, bytes, sizeof(bytes));
    bool accepted = false;
    for (const auto& build : kAcceptedBuildBytes) {
        if (std::equal(std::begin(build), std::end(build), bytes)) accepted = true;
    }
    if (!accepted) return false;
    for (const char16_t* client : {u"samp.dll", u"omp-client.dll", u"client.dll"}) {
        if (host::OsIsModuleLoaded(client)) return false;
    }
    return true;
}

bool IsUnderModLoaderTree(const std::u16string& exePath, const std::u16string& modulePath) {
    WidePath target = PathJoin(PathParent(exePath), u"modloader");
    WidePath current = PathParent(modulePath);
    for (;;) {
        if (PathIsRootOnly(current)) return false;
        if (PathsEqualNoCase(current, target)) return true;
        current = PathParent(current);
    }
}

void AsiProcessAttach(host::ModuleHandle module) {
    pluginModule = module;
    // Under the loader's lock nothing may leave this function: running out of
    // memory here only loses the start-up log line, and a failed start has
    // left the plug-in disabled.
    try {
        host::OsDisableThreadNotifications(module);
        AppendStartupLog(u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n");
        if (!host::OsIsModuleLoaded(u"modloader.asi")) return;
        try {
            WidePath exePath;
            WidePath modulePath;
            if (!host::OsGetModuleFileName(nullptr, exePath) || !host::OsGetModuleFileName(module, modulePath)) return;
            if (IsUnderModLoaderTree(exePath, modulePath)) StartPlugin();
        } catch (const std::exception&) {
            host::OsDebugOutput(u"Mirevale: could not resolve loader startup path.");
        }
    } catch (...) {
        // Nothing more can be reported; the game goes on without the plug-in
        // or with it, as far as it started.
    }
}

// The steps of the common start-up after its once-only flag; `startLine` is
// the start-up log's line naming how the build was started.
static void RunStartup(bool (*installHooks)(), const char16_t* startLine, const char* activeLine) {
    if (!IsSupportedSinglePlayerHost()) {
        AppendStartupLog(u"Unsupported executable or multiplayer detected.\r\n");
        host::OsDebugOutput(u"Mirevale: unsupported executable; initialization skipped.");
        return;
    }

    std::u16string mutexName = u"Local\\Mirevale-runtime-";
    for (char c : std::to_string(host::OsCurrentProcessId())) mutexName += static_cast<char16_t>(c);
    void* handle = nullptr;
    if (host::OsCreateNamedMutex(mutexName, handle) != host::MutexResult::Created || handle == nullptr) {
        runtimeMutexHandle = nullptr;
        host::OsDebugOutput(u"Mirevale: another copy is already running; initialization skipped.");
        return;
    }
    runtimeMutexHandle = handle;

    AppendStartupLog(startLine);
    try {
        LoadSettingsAndPaths();
        if (installHooks()) {
            if (activeLine != nullptr) AppendLogLine(activeLine);
            AppendLogLine("HOOK OK: GTA SA 1.0 US persistent population adapter installed.");
        } else {
            pluginDisabled = 1;
            AppendLogLine("HOOK REFUSED: unsupported executable or multiplayer.");
        }
    } catch (const std::exception& error) {
        pluginDisabled = 1;
        // Before the state folder is known there is nowhere to write.
        if (!stateDirectory.empty()) AppendLogLine(error.what());
        // The language file: the next lines name the file and each bad row
        // (or what is wrong with the file), in both logs, so a player or a
        // translator finds them whichever log they open.
        if (const auto* catalog = dynamic_cast<const LanguageCatalogError*>(&error)) {
            std::string lines = std::string(catalog->what()) + "\r\n";
            for (const LanguageFault& fault : catalog->faults) {
                std::string line = LanguageFaultLine(*catalog, fault);
                if (!stateDirectory.empty()) AppendLogLine(line);
                lines += line + "\r\n";
            }
            AppendStartupLog(Utf8ToWide(lines));
        }
    }
}

// The common start-up of both builds; `installHooks` is the build's hook set.
// Whatever is thrown, out of memory included (the mutex name, the start-up
// log, the log line of a failure all allocate), stops here: the loader's call
// returns and the plug-in stays loaded and inert.
static void StartRuntime(bool (*installHooks)(), const char16_t* startLine, const char* activeLine) {
    int32_t expected = 0;
    if (!startFlag.compare_exchange_strong(expected, 1)) return;
    try {
        RunStartup(installHooks, startLine, activeLine);
    } catch (...) {
        pluginDisabled = 1;
    }
}

// Both builds write the same start-up line: log readers and players' reports
// look for this exact text, whichever build started.
static constexpr const char16_t* kStartupLine = u"InitializeASI called; starting Mirevale 0.18.0.\r\n";

void StartPlugin() { StartRuntime(&InstallHooks, kStartupLine, nullptr); }

void StartCleoRuntime() {
    StartRuntime(&InstallCleoHooks, kStartupLine, "CLEO 5 plugin active; processing through CLEO callbacks.");
}

void ResetStartupForNewProcess() {
    startFlag.store(0);
    pluginModule = nullptr;
    runtimeMutexHandle = nullptr;
    pluginDisabled = 0;
}
