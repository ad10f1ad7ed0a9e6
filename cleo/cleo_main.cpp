// Entry of Mirevale.cleo, the build CLEO 5 loads as a plug-in library.
//
// CLEO is asked, from DllMain, to call back once its own start-up is done
// (callback 11) and on each of its ticks (callback 14). The runtime starts
// from the first of these that arrives, and from then on each CLEO tick runs
// the plug-in's frame tick (this build does not hook the game's frame step).
#include <windows.h>

#include <cstdint>

#include "cleo/cleo_version.h"
#include "plugin/hooks.h"
#include "runtime/log.h"
#include "plugin/startup.h"

namespace {

// CLEO's exports, both stdcall.
using CleoGetVersionFn = uint32_t(__stdcall*)();
using CleoRegisterCallbackFn = void(__stdcall*)(uint32_t id, void* callback);

constexpr uint32_t kCleoCallbackAfterInit = 11;
constexpr uint32_t kCleoCallbackTick = 14;

uint8_t cleoInitDone = 0;       // the init callback ran (whatever its outcome)
uint8_t cleoRuntimeActive = 0;  // the runtime started and is not disabled

// Looks an export up by its stdcall-decorated name first, then by the plain
// name, since CLEO builds have shipped with either. Null when neither exists.
template <typename Fn>
Fn FindCleoExport(HMODULE cleo, const char* decorated, const char* plain) {
    FARPROC found = GetProcAddress(cleo, decorated);
    if (found == nullptr) found = GetProcAddress(cleo, plain);
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

// The first callback of either kind starts the runtime once.
static void StartFromCleo() {
    if (cleoInitDone != 0) return;
    cleoInitDone = 1;
    if (!IsSupportedSinglePlayerHost()) {
        OutputDebugStringW(L"Mirevale CLEO: GTA SA 1.0 US single player required.");
        return;
    }
    // The hooks point into this module from now on: keep it loaded for the
    // life of the process even if CLEO frees its plug-ins.
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&StartFromCleo), &self)) {
        return;
    }
    StartCleoRuntime();
    cleoRuntimeActive = (runtimeMutexHandle != nullptr && pluginDisabled == 0) ? 1 : 0;
}

__attribute__((cdecl, force_align_arg_pointer)) static int CleoInitCallback();
__attribute__((cdecl, force_align_arg_pointer)) static int CleoTickCallback();

// The library's attach: binds to CLEO and registers the two callbacks.
static BOOL AttachToCleo(HINSTANCE instance) {
    pluginModule = instance;
    DisableThreadLibraryCalls(instance);
    try {
        AppendStartupLog(u"Mirevale CLEO library loaded; registering CLEO 5 callbacks.\r\n");
    } catch (...) {
        // Out of memory for the line: only the line is lost.
    }

    HMODULE cleo = GetModuleHandleW(L"CLEO.asi");
    if (cleo == nullptr) return FALSE;

    const auto getVersion = FindCleoExport<CleoGetVersionFn>(cleo, "_CLEO_GetVersion@0", "CLEO_GetVersion");
    const auto registerCallback =
        FindCleoExport<CleoRegisterCallbackFn>(cleo, "_CLEO_RegisterCallback@8", "CLEO_RegisterCallback");
    if (getVersion == nullptr || registerCallback == nullptr) return FALSE;
    if (!CleoVersionAccepted([getVersion] { return getVersion(); })) return FALSE;

    registerCallback(kCleoCallbackAfterInit, reinterpret_cast<void*>(&CleoInitCallback));
    registerCallback(kCleoCallbackTick, reinterpret_cast<void*>(&CleoTickCallback));
    return TRUE;
}

// Both callbacks are called by CLEO as cdecl functions without arguments; CLEO
// ignores their result. They realign the stack because CLEO's code only keeps
// it 4-byte aligned. Nothing may leave them into CLEO's code, where an
// exception ends the game: the start-up catches its own, and what is left
// (running out of memory in the host check) leaves the plug-in inert.
__attribute__((cdecl, force_align_arg_pointer)) static int CleoInitCallback() {
    try {
        StartFromCleo();
    } catch (...) {
        cleoRuntimeActive = 0;
    }
    return 0;
}

__attribute__((cdecl, force_align_arg_pointer)) static int CleoTickCallback() {
    CleoInitCallback();
    try {
        if (cleoRuntimeActive != 0) RunGuardedFrameTick();
    } catch (...) {
        // The frame tick guards itself; this only keeps CLEO's loop alive.
    }
    return 0;
}

// C linkage so the C runtime's DLL start-up code finds this DllMain instead of its
// empty default. FALSE on attach makes Windows unload the library again.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    try {
        return AttachToCleo(instance);
    } catch (...) {
        // Nothing is registered with CLEO yet when anything can throw, so
        // the library can be unloaded again.
        return FALSE;
    }
}
