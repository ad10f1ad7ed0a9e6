// The pad plug-in through the Windows loader: module lookup, its interface
// export and the interface's virtual functions (this-call on the 32-bit
// build; the 64-bit check's stand-in uses that platform's single convention).
#include "runtime/host/pad_plugin.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>

// The module names below are cast between char16_t and wchar_t without conversion, which holds
// only while both units are two bytes wide.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes 16-bit units");

#if defined(__i386__)
// On 32-bit x86 a this-call takes the object pointer in ECX, so calling through a plain function
// pointer type would hand it over in the wrong place.
#define MIREVALE_INTERFACE_CALL __attribute__((thiscall))
#else
#define MIREVALE_INTERFACE_CALL
#endif

namespace host {
namespace {

using BoolSlot = bool(MIREVALE_INTERFACE_CALL*)(void* self);
using VersionSlot = int32_t(MIREVALE_INTERFACE_CALL*)(void* self);
using QuerySlot = int32_t(MIREVALE_INTERFACE_CALL*)(void* self, int32_t query, void* record);
using InterfaceExport = void*(__cdecl*)();

// Slots count function pointers from zero in the interface's table; slot 5 lies 20 bytes in on a
// 32-bit build.
constexpr int kSlotPadAllowed = 1;
constexpr int kSlotPadInUse = 2;
constexpr int kSlotApiVersion = 3;
constexpr int kSlotQuery = 5;
constexpr int32_t kQueryPadStyle = 6;
constexpr int32_t kPlayStationStyleBit = 0x40;

// The record the style query fills: its size first, then the answer.
struct StyleQueryRecord {
    int32_t size;
    int32_t answer;
};

// The first word of the interface object is the address of its function table. The cast is
// unchecked, so Fn has to agree with the slot in arguments, result and calling convention.
template <typename Fn>
Fn Slot(PadInterface pad, int slot) {
    void** table = *reinterpret_cast<void***>(pad);
    return reinterpret_cast<Fn>(table[slot]);
}

}  // namespace

ModuleAddress OsFindModule(const std::u16string& name) {
    // This adds no reference to the module; the result is 0 when no loaded module has the name.
    return reinterpret_cast<ModuleAddress>(GetModuleHandleW(reinterpret_cast<const wchar_t*>(name.c_str())));
}

std::vector<LoadedModule> OsListModules() {
    std::vector<LoadedModule> list;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) return list;
    MODULEENTRY32W entry{};
    // Module32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        list.push_back({reinterpret_cast<ModuleAddress>(entry.hModule),
                        std::u16string(reinterpret_cast<const char16_t*>(entry.szModule))});
    }
    CloseHandle(snapshot);
    return list;
}

ExportAddress OsModuleExport(ModuleAddress module, const char* name) {
    return reinterpret_cast<ExportAddress>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

// GetProcAddress reads a pointer whose high part is zero as an ordinal held in its low word, not
// as a name.
ExportAddress OsModuleExportByOrdinal(ModuleAddress module, uint16_t ordinal) {
    return reinterpret_cast<ExportAddress>(
        GetProcAddress(reinterpret_cast<HMODULE>(module), reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal))));
}

PadInterface OsCallInterfaceExport(ExportAddress function) {
    return reinterpret_cast<PadInterface>(reinterpret_cast<InterfaceExport>(function)());
}

bool OsPinModuleAt(uintptr_t address) {
    HMODULE module = nullptr;
    // The first flag makes the second argument an address inside the module instead of a name; the
    // pin keeps that module loaded until the process ends.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(address), &module) != 0;
}

bool OsPadAllowed(PadInterface pad) { return Slot<BoolSlot>(pad, kSlotPadAllowed)(reinterpret_cast<void*>(pad)); }

bool OsPadInUse(PadInterface pad) { return Slot<BoolSlot>(pad, kSlotPadInUse)(reinterpret_cast<void*>(pad)); }

uint32_t OsPadApiVersion(PadInterface pad) {
    return static_cast<uint32_t>(Slot<VersionSlot>(pad, kSlotApiVersion)(reinterpret_cast<void*>(pad)));
}

bool OsPadIsPlayStationStyle(PadInterface pad) {
    // The answer starts at 0, so a query that writes nothing reads as not this style.
    StyleQueryRecord record{static_cast<int32_t>(sizeof(StyleQueryRecord)), 0};
    Slot<QuerySlot>(pad, kSlotQuery)(reinterpret_cast<void*>(pad), kQueryPadStyle, &record);
    return (record.answer & kPlayStationStyleBit) != 0;
}

}  // namespace host
