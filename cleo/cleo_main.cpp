// Entry of Mirevale.cleo, the build CLEO 5 loads as a plug-in library.
//
// DllMain binds to CLEO and registers the two callbacks below; the
// front-end (cleo_front.cpp) holds what they do.
#include <windows.h>

#include <cstdint>

#include "cleo/cleo_front.h"

// CLEO calls both as cdecl functions without arguments and ignores their
// result. They realign the stack because CLEO's code only keeps it 4-byte
// aligned. Neither lets an exception through (the front-end catches them).
__attribute__((cdecl, force_align_arg_pointer)) static int CleoInitEntry() {
    CleoInitCallback();
    return 0;
}

__attribute__((cdecl, force_align_arg_pointer)) static int CleoTickEntry() {
    CleoTickCallback();
    return 0;
}

// C linkage so the C runtime's DLL start-up code finds this DllMain instead of its
// empty default. FALSE on attach makes Windows unload the library again.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    return CleoLibraryAttach(instance, reinterpret_cast<uintptr_t>(&CleoInitEntry),
                             reinterpret_cast<uintptr_t>(&CleoTickEntry))
               ? TRUE
               : FALSE;
}
