/*
 * Tells whether a key is held down at the moment of the call.
 */
#include "runtime/host/input.h"

#include <windows.h>

namespace host {

bool OsKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace host
