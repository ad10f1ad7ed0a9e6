// Keyboard state through the host seam.
#pragma once

namespace host {

// GetAsyncKeyState's high bit: the virtual key is down now.
bool OsKeyDown(int virtualKey);

}  // namespace host
