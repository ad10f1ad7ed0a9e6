// The CLEO library through the host seam: binding to the loaded CLEO.asi, its
// version and its callback registration.
//
// The real half looks CLEO's two stdcall exports up (decorated name first,
// then the plain one); the simulated half is a CLEO of configurable version
// and exports that keeps the registered callbacks and calls them.
#pragma once

#include <cstdint>

namespace host {

enum class CleoBinding : uint8_t {
    NoLibrary,       // no module "CLEO.asi" is loaded
    ExportsMissing,  // CLEO_GetVersion or CLEO_RegisterCallback is missing
    Bound,
};

CleoBinding OsBindCleoLibrary();
// CLEO_GetVersion: the major version in the top byte (0x05000000 = 5.0.0).
uint32_t OsCleoVersion();
// CLEO_RegisterCallback(id, callback). CLEO itself reports nothing back;
// false when the registration could not be made.
bool OsCleoRegisterCallback(uint32_t id, uintptr_t callback);

}  // namespace host
