#include "cleo/cleo_front.h"

#include "runtime/host/cleo.h"
#include "runtime/host/pad_plugin.h"
#include "runtime/log.h"
#include "plugin/hooks.h"
#include "plugin/startup.h"
#include "cleo/cleo_version.h"

namespace {
uint8_t cleoInitDone = 0;       // the init callback ran (whatever its outcome)
uint8_t cleoRuntimeActive = 0;  // the runtime started and is not disabled
// Both callbacks were registered; without that the library stays inert, as
// CLEO may still call the one it took.
uint8_t cleoCallbacksRegistered = 0;
uintptr_t cleoInitEntry = 0;  // pinned from this address
}  // namespace

// The attach's steps up to the registration, where nothing is held by CLEO
// yet: a throw (out of memory) refuses the module, which can be unloaded.
static bool BindToCleo(host::ModuleHandle module, uintptr_t initEntry) {
    pluginModule = module;
    cleoInitEntry = initEntry;
    host::OsDisableThreadNotifications(module);
    try {
        AppendStartupLog(u"Mirevale CLEO library loaded; registering CLEO 5 callbacks.\r\n");
    } catch (...) {
        // Out of memory for the line: only the line is lost.
    }
    if (host::OsBindCleoLibrary() != host::CleoBinding::Bound) return false;
    return CleoVersionAccepted([] { return host::OsCleoVersion(); });
}

bool CleoLibraryAttach(host::ModuleHandle module, uintptr_t initEntry, uintptr_t tickEntry) {
    // Called under the loader's lock: nothing may leave it.
    try {
        if (!BindToCleo(module, initEntry)) return false;
    } catch (...) {
        return false;
    }
    // Once one callback is registered the library must stay loaded: CLEO
    // holds its address. A failed registration therefore leaves it inert
    // instead of refusing it.
    bool initTaken = false;
    bool tickTaken = false;
    try {
        initTaken = host::OsCleoRegisterCallback(kCleoCallbackAfterInit, initEntry);
        tickTaken = host::OsCleoRegisterCallback(kCleoCallbackTick, tickEntry);
    } catch (...) {
        // Counted as not taken.
    }
    cleoCallbacksRegistered = initTaken && tickTaken ? 1 : 0;
    if (!cleoCallbacksRegistered) {
        try {
            AppendStartupLog(u"CLEO callback registration failed; Mirevale stays inactive.\r\n");
        } catch (...) {
            // Out of memory for the line: the library stays inert all the same.
        }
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
    try {
        if (cleoRuntimeActive != 0) RunGuardedFrameTick();
    } catch (...) {
        // The frame tick guards itself; this only keeps CLEO's loop alive.
    }
}

void ResetCleoFrontForNewProcess() {
    cleoInitDone = 0;
    cleoRuntimeActive = 0;
    cleoCallbacksRegistered = 0;
    cleoInitEntry = 0;
}
