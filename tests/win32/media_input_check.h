// Clip playback (DirectShow), the keyboard state and the Direct3D 9 screen
// quads on the real Windows services.
#pragma once

#include <string>

// Each runs its checks in the folder `work`, printing every failure, and
// returns how many failed.
int RunAudioChecks(const std::u16string& work);
int RunKeyStateChecks();
// With `required` false a machine that cannot make a Direct3D 9 device (no
// display) skips the device checks, saying why; with it true that fails.
int RunDirect3DChecks(bool required);
