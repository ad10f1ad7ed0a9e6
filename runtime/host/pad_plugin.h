// The gamepad plug-in (GInputSA) through the host seam: finding its module,
// calling its interface export and asking the interface about the pad.
//
// The real half walks the process's modules with the Windows loader and calls
// the interface's virtual functions by slot (this-call); the simulated half
// keeps a list of modules with their exports and one simulated pad plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using ModuleAddress = uintptr_t;  // HMODULE as a number, 0 = none
using PadInterface = uintptr_t;   // the pad plug-in's interface object, 0 = none
using ExportAddress = uintptr_t;  // an exported function, 0 = none

struct LoadedModule {
    ModuleAddress module = 0;
    std::u16string name;  // the module's file name without folders
};

// GetModuleHandleW(name).
ModuleAddress OsFindModule(const std::u16string& name);
// The process's modules in load order (tool-help snapshot); empty when the
// snapshot fails.
std::vector<LoadedModule> OsListModules();
// GetProcAddress by name and by ordinal.
ExportAddress OsModuleExport(ModuleAddress module, const char* name);
ExportAddress OsModuleExportByOrdinal(ModuleAddress module, uint16_t ordinal);
// Calls an export that takes no arguments and returns the interface pointer.
PadInterface OsCallInterfaceExport(ExportAddress function);
// Keeps the module holding `address` loaded for the life of the process
// (GetModuleHandleExW, from-address and pin).
bool OsPinModuleAt(uintptr_t address);

// The interface's virtual functions, by slot: 1 a pad may be used at all,
// 2 the player is using the pad now, 3 the API version, 5 with query 6 whose
// answer's bit 0x40 marks a PlayStation-style pad.
bool OsPadAllowed(PadInterface pad);
bool OsPadInUse(PadInterface pad);
uint32_t OsPadApiVersion(PadInterface pad);
bool OsPadIsPlayStationStyle(PadInterface pad);

}  // namespace host
