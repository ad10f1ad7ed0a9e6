// Image decoding through the Windows imaging component and the pad plug-in's
// lookup against a stand-in module, on the real Windows services.
#pragma once

#include <string>

// Each prints every failure and returns how many failed.
int RunImageChecks(const std::u16string& work);
int RunPadPluginChecks();
