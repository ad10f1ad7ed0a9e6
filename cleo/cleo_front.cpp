#include "cleo/cleo_front.h"

#include "cleo/cleo_version.h"
#include "plugin/hooks.h"
#include "plugin/startup.h"
#include "runtime/host/cleo.h"
#include "runtime/host/pad_plugin.h"
#include "runtime/log.h"

namespace {
uint8_t cleoInitDone = 0;       // the init callback ran (whatever its outcome)
uint8_t cleoRuntimeActive = 0;  // the runtime started and is not disabled
// Both callbacks were registered; without that the library stays inert, as
// CLEO may still call the one it took.
uint8_t cleoCallbacksRegistered = 0;
uintptr_t cleoInitEntry = 0;  // pinned from this address
}  // namespace

bool CleoLibraryAttach(host::ModuleHandle module, uintptr_t initEntry, uintptr_t tickEntry) {
    pluginModule = module;
    cleoInitEntry = initEntry;
    host::OsDisableThreadNotifications(module);
    AppendStartupLog(u"Mirevale CLEO library loaded; registering CLEO 5 callbacks.\r\n");
    if (host::OsBindCleoLibrary() != host::CleoBinding::Bound) return false;
    if (!CleoVersionAccepted([] { return host::OsCleoVersion(); })) return false;
    // Once one callback is registered the library must stay loaded: CLEO
    // holds its address. A failed registration therefore leaves it inert
    // instead of refusing it.
    const bool initTaken = host::OsCleoRegisterCallback(kCleoCallbackAfterInit, initEntry);
    const bool tickTaken = host::OsCleoRegisterCallback(kCleoCallbackTick, tickEntry);
    cleoCallbacksRegistered = initTaken && tickTaken ? 1 : 0;
    if (!cleoCallbacksRegistered) {
        AppendStartupLog(u"CLEO callback registration failed; Mirevale stays inactive.\r\n");
    }
    return true;
}

void CleoInitCallback() {
    try {
        if (cleoInitDone != 0 || cleoCallbacksRegistered == 0) return;
        cleoInitDone = 1;
        if (!IsSupportedSinglePlayerHost()) {
            host::OsDebugOutput(u"Mirevale CLEO: GTA SA 1.0 US single player required.");
            return;
        }
        // The hooks point into this module from now on: keep it loaded for
        // the life of the process even if CLEO frees its plug-ins.
        if (!host::OsPinModuleAt(cleoInitEntry)) return;
        StartCleoRuntime();
        cleoRuntimeActive = (runtimeMutexHandle != nullptr && pluginDisabled == 0) ? 1 : 0;
    } catch (...) {
        // The start-up logs what it can; an exception must not reach CLEO.
        // The runtime stays inactive.
        cleoRuntimeActive = 0;
    }
}

void CleoTickCallback() {
    CleoInitCallback();
    if (cleoRuntimeActive != 0) RunGuardedFrameTick();
}

void ResetCleoFrontForNewProcess() {
    cleoInitDone = 0;
    cleoRuntimeActive = 0;
    cleoCallbacksRegistered = 0;
    cleoInitEntry = 0;
}
