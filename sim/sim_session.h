// A simulated game process with the plug-in loaded: what tests and the
// simulator start, drive frame by frame and look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/sim.h"

namespace sim {

// A fresh process image: the stock game, a platform over `root`, every
// process-wide value of the plug-in back to load time.
void StartProcess(const std::filesystem::path& root);
// Ends the simulated process's background work: a write the autosave's thread
// still has in flight finishes before the run's folder and state go.
void EndProcess();
// Copies the shipped settings.example.ini, languages.tsv and icons into a
// folder, or with `source` everything that folder holds, sub-folders included.
void InstallResources(const std::u16string& folder, const std::filesystem::path& source = {});
// The game folder (the executable's) and the default state folder.
std::u16string GameFolder();
std::u16string StateFolder();
// The ASI loader's steps: the DLL's process attach, then InitializeASI.
void LoadAsiModule();
void CallInitializeAsi();
// The game's own files and places the stock game has: data\peds.ide with a
// few ped models, and house entrances in Ganton, East Los Santos and San
// Fierro.
void InstallStockGame();
// The CLEO build's steps: CLEO's library is loaded (with the state the
// test set in OsState().cleo), then this module's DllMain runs; true when it
// accepted the load. From then on the game's loop calls callback 14 after
// each frame step.
bool LoadCleoModule();
// CLEO calls the callback registered under an id (nothing when none is).
void CallCleoCallback(uint32_t id);
// A stock start of the CLEO build: resources in the state folder, CLEO 5.0
// loaded, the module attached and callback 11 called.
void StartStockCleoPlugin(const std::filesystem::path& resources = {});
// A stock start: resources beside the module in the game folder (the shipped
// ones, or a copy of `resources`), the module attached and InitializeASI called.
void StartStockPlugin(const std::filesystem::path& resources = {});
// One frame: 16 ms of tick time and the game's pad, frame and render calls.
void RunFrames(int count);
// The main log's lines (CR LF removed), the start-up log decoded from UTF-16.
std::vector<std::string> MainLogLines();
std::string MainLogBytes();
std::u16string StartupLogText();
// The texts of the main log's lines without their tick prefix.
std::vector<std::string> MainLogTexts();
// The archive writer's refusal of the World the plug-in holds now (its
// message), empty when the writer accepts it. Every test and scenario ends
// with this check, so that a rule a feature breaks shows at once.
std::string WorldWriterRefusal();

}  // namespace sim
