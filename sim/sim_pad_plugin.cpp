// The simulated process's modules, the pad plug-in's interface and CLEO.
#include "runtime/host/cleo.h"
#include "runtime/host/pad_plugin.h"
#include "sim/sim.h"

namespace sim {

namespace {
// Folds only the ASCII letters A to Z, so u"PAD.ASI" equals u"pad.asi", while any other character
// must match exactly.
bool SameNameNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// The result points into the module list itself, so the export lookups use it at once and do not
// keep it. An unknown handle gives null.
const Module* ModuleOf(uintptr_t handle) {
    for (const Module& module : OsState().modules) {
        if (module.handle == handle) return &module;
    }
    return nullptr;
}
}  // namespace

void LoadPadPluginModule(const std::u16string& name, bool namedExport, bool ordinalExport) {
    Module module;
    module.name = name;
    // The handle follows from how many modules are already listed: with two present, the third
    // gets 0x31020000. Handles stay distinct as long as the list only grows.
    module.handle = 0x31000000 + 0x10000 * OsState().modules.size();
    // Both routes lead to the same address, so a lookup by name or by ordinal 1 reaches the same
    // function. With neither flag set the module is still listed, but exports nothing.
    if (namedExport) module.exports["GetGInputInterface"] = kPadExportAddress;
    if (ordinalExport) module.ordinals[1] = kPadExportAddress;
    OsState().modules.push_back(module);
}

}  // namespace sim

namespace host {

ModuleAddress OsFindModule(const std::u16string& name) {
    for (const sim::Module& module : sim::OsState().modules) {
        if (sim::SameNameNoCase(module.name, name)) return module.handle;
    }
    return 0;
}

std::vector<LoadedModule> OsListModules() {
    std::vector<LoadedModule> list;
    // A failed walk looks like a process without modules. OsFindModule does not consult this flag
    // and can still find a module by name.
    if (sim::OsState().moduleWalkFails) return list;
    for (const sim::Module& module : sim::OsState().modules) list.push_back({module.handle, module.name});
    return list;
}

// Zero stands for both an unknown module and a missing export, so the caller cannot tell them
// apart.
ExportAddress OsModuleExport(ModuleAddress module, const char* name) {
    const sim::Module* found = sim::ModuleOf(module);
    if (found == nullptr) return 0;
    auto it = found->exports.find(name);
    return it == found->exports.end() ? 0 : it->second;
}

ExportAddress OsModuleExportByOrdinal(ModuleAddress module, uint16_t ordinal) {
    const sim::Module* found = sim::ModuleOf(module);
    if (found == nullptr) return 0;
    auto it = found->ordinals.find(ordinal);
    return it == found->ordinals.end() ? 0 : it->second;
}

PadInterface OsCallInterfaceExport(ExportAddress function) {
    if (function != sim::kPadExportAddress) {
        ++sim::OsState().foreignExportCalls;
        // Being nonzero, this value passes a plain null check.
        return 0x0BADF00D;  // whatever an unrelated function leaves in EAX
    }
    ++sim::OsState().padPlugin.exportCalls;
    return sim::kPadInterfaceAddress;
}

// Just two addresses can be pinned, each with its own failure switch.
bool OsPinModuleAt(uintptr_t address) {
    if (address == sim::kPadExportAddress) return !sim::OsState().padPlugin.pinFails;
    if (address == sim::kCleoInitEntry) return !sim::OsState().pinSelfFails;
    return false;
}

bool OsPadAllowed(PadInterface pad) { return pad == sim::kPadInterfaceAddress && sim::OsState().padPlugin.allowed; }

bool OsPadInUse(PadInterface pad) { return pad == sim::kPadInterfaceAddress && sim::OsState().padPlugin.inUse; }

uint32_t OsPadApiVersion(PadInterface pad) {
    return pad == sim::kPadInterfaceAddress ? sim::OsState().padPlugin.version : 0;
}

bool OsPadIsPlayStationStyle(PadInterface pad) {
    return pad == sim::kPadInterfaceAddress && sim::OsState().padPlugin.playStation;
}

CleoBinding OsBindCleoLibrary() {
    const sim::Cleo& cleo = sim::OsState().cleo;
    if (!cleo.loaded) return CleoBinding::NoLibrary;
    // Either set of export names is enough here, but the version and register exports are both
    // needed as well.
    const bool named = cleo.decoratedExports || cleo.plainExports;
    if (!named || !cleo.getVersionExport || !cleo.registerExport) return CleoBinding::ExportsMissing;
    return CleoBinding::Bound;
}

uint32_t OsCleoVersion() {
    ++sim::OsState().cleo.versionQueries;
    return sim::OsState().cleo.version;
}

bool OsCleoRegisterCallback(uint32_t id, uintptr_t callback) {
    sim::Cleo& cleo = sim::OsState().cleo;
    // A refusal comes before the store, so a callback already held under this id stays.
    if (cleo.refusedCallbackIds.count(id) != 0) return false;
    cleo.callbacks[id] = callback;
    return true;
}

}  // namespace host
