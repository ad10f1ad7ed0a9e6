// The one-time import of the single world file that earlier versions kept in
// the state folder (mirevale.dat) into the bound save profile.
#pragma once

#include <string>

#include "runtime/paths.h"
#include "world/world.h"

// The key is empty or a profile key and state\mirevale.dat is a file. Throws
// the file system's "status: ..." text when it cannot tell (anything but not
// found).
bool LegacyFileAvailable(const WidePath& state, const std::string& key);
// A profile is bound and its legacy file is there; any failure counts as no.
bool IsLegacyImportAvailable();
// Reads state\mirevale.dat (any archive version) into `out`; keeps a copy of
// it as mirevale.pre-save-profiles.dat the first time; for a non-empty key
// also writes it as that profile's checkpoint. False when not `enabled` or no
// legacy file is there. The legacy file itself stays in place.
bool ImportLegacyFile(const WidePath& state, const std::string& key, bool enabled, World& out);
