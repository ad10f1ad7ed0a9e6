/*
 * Brings the simulated platform and the plug-in's globals to a fresh start, lays out the files on
 * disk, attaches the plug-in by one of two load paths and drives it frame by frame. StartProcess
 * comes first, because it resets the platform state from which the folder helpers take their
 * paths. The ASI path attaches and then starts the plug-in directly, while the CLEO path hands
 * over two entry numbers that CallCleoCallback later matches. RunFrames moves the clock and runs
 * the frame's call sites, and the log readers then look at what reached the disk.
 */
#include "sim/sim_session.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>

#include "runtime/controls.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_images.h"
#include "runtime/overlay_text.h"
#include "runtime/paths.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/autosave_writer.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/meetings.h"
#include "phone/phone_state.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"
#include "society/district_moods.h"
#include "society/feuds.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "society/street_life.h"
#include "street/ambient_lines.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/combat.h"
#include "street/fare_directions.h"
#include "street/gang_attacks.h"
#include "street/gang_standoffs.h"
#include "street/robbery.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/traffic.h"
#include "plugin/frame_schedule.h"
#include "plugin/hooks.h"
#include "plugin/menu_hooks.h"
#include "plugin/radar_hooks.h"
#include "plugin/render_frame.h"
#include "plugin/startup.h"
#include "plugin/tick.h"
#include "cleo/cleo_front.h"
#include "sim/sim_audio.h"
#include "sim/sim_draw.h"
#include "sim/sim_files.h"
#include "sim/sim_input.h"

#ifndef MIREVALE_RESOURCES_DIR
#error "MIREVALE_RESOURCES_DIR must name the source tree's resources folder"
#endif

namespace sim {

namespace {
// Every process-wide value of the plug-in, back to what a newly loaded DLL has.
void ResetPluginProcessState() {
    // Runs that follow each other share one real process, so a value left out here would carry
    // over from one StartProcess to the next. New process-wide state needs its own line in this
    // list.
    ResetStartupForNewProcess();
    ResetCleoFrontForNewProcess();
    ResetHookStateForNewProcess();
    ResetSettingsForNewProcess();
    ResetTickForNewProcess();
    ResetPedTasksForNewProcess();
    ResetWorldQueriesForNewProcess();
    ResetControlsForNewProcess();
    ResetFrameScheduleForNewProcess();
    ReleaseAllKeys();
    languageCatalog = LanguageCatalog{};
    world = ConstructWorld();
    ResetProfilesForNewProcess();
    ResetPhoneForNewProcess();
    ResetStatusBannerForNewProcess();
    sideEventClock = SideEventClock{};
    ResetBatteryEventForNewProcess();
    ClearInviteCooldowns();
    ResetHouseholdsForNewProcess();
    ResetDistrictsForNewProcess();
    ResetRequestsForNewProcess();
    ResetRelationshipsForNewProcess();
    ResetSpawningForNewProcess();
    ResetConsequencesAfterLoad();
    ResetRoutinesForNewProcess();
    ResetSocialStreetLife();
    ResetFeudsForNewProcess();
    ResetPedBindings();
    ResetSpatialIndex();
    ResetPedHoldsForNewProcess();
    ResetStreetActionsForNewProcess();
    ResetAmbientLinesForNewProcess();
    ClearDeferredReactions();
    sideRequest = SideRequest{};
    ambushState = AmbushState{};
    ambushAvenger = 0;
    paidOffenders.clear();
    meetingRuntimes.clear();
    ResetActivitiesForNewProcess();
    ResetVoicePlayerForNewProcess();
    ResetVoiceClipsForNewProcess();
    ResetOverlayTextForNewProcess();
    ResetRenderFrameForNewProcess();
    ResetMenuHooksForNewProcess();
    ResetRadarHooksForNewProcess();
    ResetOverlayImagesForNewProcess();
    ResetGangAttacksForNewProcess();
    ResetGangStandoffsForNewProcess();
    ResetCombatForNewProcess();
    ResetTrafficReactions();
}

// A file that cannot be opened gives an empty string, not an error, so the log readers return
// nothing before a log exists. Binary mode keeps CR LF and the UTF-16 bytes as they are on disk.
std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
}  // namespace

// The held step is let go before the wait, since a writer still stopped at it could not finish
// within kAutosaveWaitMs.
void EndProcess() {
    ReleaseHeldStep();
    WaitForAutosaveWrite(kAutosaveWaitMs);
}

// The static registers the exit handler on the first call only, however many processes a program
// starts. Exit handlers and destructors run in reverse order, so one registered here runs before
// globals built earlier are destroyed.
void StartProcess(const std::filesystem::path& root) {
    // The autosave writer of the last run finishes before its files go, and
    // the writer of the last run of the program before the program's own
    // objects go at its exit.
    static const bool waitsAtExit = std::atexit([] { WaitForAutosaveWrite(kAutosaveWaitMs); }) == 0;
    (void)waitsAtExit;
    // The plug-in's own state is reset last, over a platform and a game that are already fresh.
    EndProcess();
    ResetOs(root);
    ResetGame();
    ResetScreen();
    ResetAudio();
    ResetPluginProcessState();
}

// Files of the same name are overwritten, but others already in the folder stay. A missing source
// file throws a filesystem error, which ends the set-up at once.
void InstallResources(const std::u16string& folder, const std::filesystem::path& source) {
    std::filesystem::path target = HostPathOnDisk(folder);
    std::filesystem::create_directories(target);
    if (!source.empty()) {
        std::filesystem::copy(
            source, target,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // A given source stands alone: the shipped files are not added to it, so whatever a run
        // needs must be in that folder or already in the target.
        return;
    }
    for (const char* name : {"settings.example.ini", "languages.tsv"}) {
        std::filesystem::copy_file(std::filesystem::path(MIREVALE_RESOURCES_DIR) / name, target / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The shipped icons, so the overlay's pictures show them.
    std::filesystem::create_directories(target / "assets");
    for (const char* name : {"meeting.png", "heart.png", "heartandqmark.png"}) {
        std::filesystem::copy_file(std::filesystem::path(MIREVALE_RESOURCES_DIR) / "assets" / name,
                                   target / "assets" / name, std::filesystem::copy_options::overwrite_existing);
    }
}

std::u16string GameFolder() { return PathParent(OsState().executablePath); }

std::u16string StateFolder() { return PathJoin(GameFolder(), u"Mirevale"); }

void LoadAsiModule() { AsiProcessAttach(reinterpret_cast<host::ModuleHandle>(static_cast<uintptr_t>(0x10000000))); }

void CallInitializeAsi() { StartPlugin(); }

void InstallStockGame() {
    std::filesystem::path data = HostPathOnDisk(PathJoin(GameFolder(), u"data"));
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(std::filesystem::path(MIREVALE_SIM_DATA_DIR) / "peds.ide", data / "peds.ide",
                               std::filesystem::copy_options::overwrite_existing);
    AddStockHouseEntrances();
}

// The loaded flag and the module path are set before the attach, so the module finds them in place
// when it runs. The frame loop gets its tick callback only after an accepted load; a refused one
// adds none.
bool LoadCleoModule() {
    OsState().cleo.loaded = true;
    OsState().modulePath = PathJoin(GameFolder(), u"cleo\\cleo_plugins\\Mirevale.cleo");
    const bool accepted = CleoLibraryAttach(reinterpret_cast<host::ModuleHandle>(static_cast<uintptr_t>(0x10000000)),
                                            kCleoInitEntry, kCleoTickEntry);
    if (accepted) GameState().afterFrameStep = [] { CallCleoCallback(kCleoCallbackTick); };
    return accepted;
}

// Callbacks are kept as entry numbers, not as function pointers. The registered value is matched
// against the two entries LoadCleoModule passed, and any other value does nothing.
void CallCleoCallback(uint32_t id) {
    auto it = OsState().cleo.callbacks.find(id);
    if (it == OsState().cleo.callbacks.end()) return;
    if (it->second == kCleoInitEntry) CleoInitCallback();
    if (it->second == kCleoTickEntry) CleoTickCallback();
}

// The files go in before the module attaches, so its start-up already finds the settings and the
// language table in the state folder.
void StartStockCleoPlugin(const std::filesystem::path& resources) {
    InstallStockGame();
    InstallResources(StateFolder(), resources);
    LoadCleoModule();
    CallCleoCallback(kCleoCallbackAfterInit);
}

void StartStockPlugin(const std::filesystem::path& resources) {
    InstallStockGame();
    InstallResources(StateFolder(), resources);
    LoadAsiModule();
    CallInitializeAsi();
}

// The clock moves before the call sites run, so each frame sees its new time. RunFrames(60)
// advances 960 ms; a count of 0 does nothing.
void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        AdvanceTicks(16);
        RunGameFrameSites();
    }
}

std::string MainLogBytes() { return ReadFileBytes(HostPathOnDisk(PathJoin(StateFolder(), u"Mirevale.log"))); }

// A final CR LF adds no empty last line: for "a\r\nb\r\n" the position goes 0, 3, 6 and stops at
// the size. A last line without CR LF is still taken, up to the end of the bytes.
std::vector<std::string> MainLogLines() {
    std::vector<std::string> lines;
    std::string bytes = MainLogBytes();
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Cuts each line after its first blank, so "1234 Ready now" gives "Ready now". A line without a
// blank is kept whole.
std::vector<std::string> MainLogTexts() {
    std::vector<std::string> texts;
    for (const std::string& line : MainLogLines()) {
        size_t blank = line.find(' ');
        texts.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return texts;
}

// Joins byte pairs with the low byte first, so 0x41 0x00 gives "A". The casts to uint8_t keep
// bytes from 0x80 up from turning negative and spoiling the other half. An odd last byte is
// dropped, and a byte order mark would stay in the text.
std::u16string StartupLogText() {
    std::string bytes = ReadFileBytes(HostPathOnDisk(PathJoin(OsState().tempPath, u"Mirevale-Startup.log")));
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return text;
}

// The archive text is thrown away; only whether WriteArchive throws matters. Exceptions not
// derived from std::exception pass through to the caller.
std::string WorldWriterRefusal() {
    try {
        std::string text;
        WriteArchive(world, text);
        return std::string();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace sim
