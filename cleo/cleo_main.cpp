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

// Both callbacks are called by CLEO as cdecl functions without arguments; CLEO
// ignores their result. They realign the stack because CLEO's code only keeps
// it 4-byte aligned.
__attribute__((cdecl, force_align_arg_pointer)) static int CleoInitCallback() {
    if (cleoInitDone != 0) return 0;
    cleoInitDone = 1;
    if (!IsSupportedSinglePlayerHost()) {
        OutputDebugStringW(L"Mirevale CLEO: GTA SA 1.0 US single player required.");
        return 0;
    }
    // The hooks point into this module from now on: keep it loaded for the
    // life of the process even if CLEO frees its plug-ins.
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&CleoInitCallback), &self)) {
        return 0;
    }
    StartCleoRuntime();
    cleoRuntimeActive = (runtimeMutexHandle != nullptr && pluginDisabled == 0) ? 1 : 0;
    return 0;
}

__attribute__((cdecl, force_align_arg_pointer)) static int CleoTickCallback() {
    CleoInitCallback();
    if (cleoRuntimeActive != 0) RunGuardedFrameTick();
    return 0;
}

// C linkage so the C runtime's DLL start-up code finds this DllMain instead of its
// empty default. FALSE on attach makes Windows unload the library again.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;

    pluginModule = instance;
    DisableThreadLibraryCalls(instance);
    AppendStartupLog(u"Mirevale CLEO library loaded; registering CLEO 5 callbacks.\r\n");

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
