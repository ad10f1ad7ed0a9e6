// Entry points of Mirevale.asi, the build an ASI loader loads into the game.
// Everything else lives in the runtime; this file only hands over.
#include <windows.h>

#include "plugin/startup.h"

// C linkage so the C runtime's DLL start-up code finds this DllMain instead of its
// empty default.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AsiProcessAttach(instance);
    return TRUE;
}

// Called by ASI loaders that look for it after loading the module; exported
// under exactly this name (cdecl, so the export carries no decoration).
extern "C" __declspec(dllexport) void InitializeASI() { StartPlugin(); }
