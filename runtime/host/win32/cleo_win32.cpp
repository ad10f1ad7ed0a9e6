// The CLEO library through the Windows loader: its two stdcall exports.
#include "runtime/host/cleo.h"

#include <windows.h>

namespace host {
namespace {

using CleoGetVersionFn = uint32_t(__stdcall*)();
using CleoRegisterCallbackFn = void(__stdcall*)(uint32_t id, void* callback);

CleoGetVersionFn cleoGetVersion = nullptr;
CleoRegisterCallbackFn cleoRegisterCallback = nullptr;

// By the stdcall-decorated name first, then by the plain name, since CLEO
// builds have shipped with either.
template <typename Fn>
Fn FindCleoExport(HMODULE cleo, const char* decorated, const char* plain) {
    FARPROC found = GetProcAddress(cleo, decorated);
    if (found == nullptr) found = GetProcAddress(cleo, plain);
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

CleoBinding OsBindCleoLibrary() {
    HMODULE cleo = GetModuleHandleW(L"CLEO.asi");
    if (cleo == nullptr) return CleoBinding::NoLibrary;
    cleoGetVersion = FindCleoExport<CleoGetVersionFn>(cleo, "_CLEO_GetVersion@0", "CLEO_GetVersion");
    cleoRegisterCallback =
        FindCleoExport<CleoRegisterCallbackFn>(cleo, "_CLEO_RegisterCallback@8", "CLEO_RegisterCallback");
    if (cleoGetVersion == nullptr || cleoRegisterCallback == nullptr) return CleoBinding::ExportsMissing;
    return CleoBinding::Bound;
}

uint32_t OsCleoVersion() { return cleoGetVersion == nullptr ? 0 : cleoGetVersion(); }

bool OsCleoRegisterCallback(uint32_t id, uintptr_t callback) {
    if (cleoRegisterCallback == nullptr || callback == 0) return false;
    cleoRegisterCallback(id, reinterpret_cast<void*>(callback));
    return true;
}

}  // namespace host
