// The simulated game and platform: one process-wide game, reset between
// tests, that the logic reaches through the same seam as the real game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/host/hook_glue.h"

namespace sim {

// --- the game ---------------------------------------------------------------

// Synthetic addresses of the simulated image.
constexpr uint32_t kPedObjectsBase = 0x08000000;
constexpr uint32_t kPedFlagsBase = 0x0C000000;
constexpr uint32_t kPadAddress = 0x0B7D0000;
constexpr int32_t kPedPoolSize = 140;
// Stock targets of the sites whose previous target may be anything.
constexpr uint32_t kStockFrameStep = 0x53BF70;
constexpr uint32_t kStockRender = 0x53E7A0;
constexpr uint32_t kStockPadUpdate = 0x541DD0;
constexpr uint32_t kStockRestart = 0x53C680;
// Where the glue's entries lie in the simulated plug-in module.
constexpr uint32_t kHookEntryBase = 0x10001000;

struct Ped {
    bool used = false;
    uint8_t generation = 0;
    int16_t model = 0;
    uint8_t area = 0;
    float health = 100.0f;
    int32_t type = 4;
    host::HostAddress lastDamager = 0;
};

// A fault the game's player lookup raises, standing for any failure inside a
// feature's call into the game.
enum class ReadFault : uint8_t { None, StandardException, OtherException };

struct Game {
    std::map<uint32_t, uint8_t> code;  // the executable's bytes the plug-in looks at
    std::vector<Ped> peds = std::vector<Ped>(kPedPoolSize);
    bool pedPoolPresent = true;
    int32_t pedPoolSize = kPedPoolSize;
    int32_t playerIndex = 0;  // -1: no player
    uint32_t gameMs = 0;
    bool paused = false;
    bool menu = false;
    bool missionFlag = false;
    bool missionFunction = false;
    bool scriptBusy = false;
    bool padPresent = true;
    uint16_t padLockWord = 0;

    ReadFault playerReadFault = ReadFault::None;
    std::string faultMessage = "simulated fault";

    // What the game's own routines did.
    uint32_t frameSteps = 0;
    uint32_t renders = 0;
    uint32_t padUpdates = 0;
    uint32_t saves = 0;
    uint32_t loads = 0;
    uint32_t restarts = 0;
    uint32_t lastSaveArgument = 0;
    uint8_t saveResult = 1;
    uint8_t loadResult = 1;
    // Calls through a site whose bytes no longer hold a call.
    uint32_t brokenSiteCalls = 0;
    // Code writes to bytes that were not made writable first.
    uint32_t unprotectedCodeWrites = 0;
    std::vector<std::pair<uint32_t, uint32_t>> writableRanges;
};

Game& GameState();
// The stock 1.0 US image: the six call sites, the solicitation entry, the
// build-check bytes; a player ped in slot 0.
void ResetGame();
void SetCode(uint32_t address, std::initializer_list<uint8_t> bytes);
std::vector<uint8_t> CodeBytes(uint32_t address, size_t size);
host::HostAddress PedAddress(int32_t index);

// The game's own loop: the pad update, the frame step and the render step,
// each called through its call site.
void RunGameFrameSites();
uint8_t CallSaveSite(uint32_t argument);
uint8_t CallLoadSite(uint32_t argument);
void CallRestartSite();
// Calls the routine at a code address as the game would.
uint8_t CallAddress(uint32_t target, uint32_t argument);
// Protection changes, kept by the OS half so code writes can be checked.
void NoteWritable(uint32_t address, size_t size, bool writable);

// --- the platform -------------------------------------------------------------

struct Os {
    std::filesystem::path root;  // drive C: is root/C
    uint64_t tick = 1000000;     // GetTickCount64; GetTickCount is its low half
    uint32_t processId = 4242;
    uint32_t foregroundProcessId = 4242;
    uint32_t mainModuleBase = 0x400000;
    std::set<std::u16string> loadedModules;  // lower case
    std::u16string executablePath = u"C:\\Games\\GTA San Andreas\\gta_sa.exe";
    std::u16string modulePath = u"C:\\Games\\GTA San Andreas\\Mirevale.asi";
    std::u16string tempPath = u"C:\\Temp\\";
    std::set<std::u16string> mutexes;
    std::vector<std::u16string> debugOutput;
    // Fault knobs.
    std::set<uint32_t> refuseProtection;  // addresses whose protection cannot change
    std::set<uint32_t> refusedProtectionChanges;  // attempt numbers, from 1, that are refused
    uint32_t protectionChangeAttempts = 0;
    bool moduleNameUnavailable = false;
    bool failFileWrites = false;
    std::set<std::u16string> readOnlyFiles;  // Windows paths, lower case and normal form
    bool failMutex = false;
};

Os& OsState();
// A fresh platform over `root` (created when missing).
void ResetOs(const std::filesystem::path& root);
// Where a Windows path lands on disk.
std::filesystem::path HostPathOnDisk(const std::u16string& windowsPath);
void AdvanceTicks(uint32_t ms);
// Makes writes to one file fail (a read-only file).
void MakeReadOnly(const std::u16string& windowsPath);

}  // namespace sim
