// A street with the player at the origin, the game's camera 4 m behind him
// looking up +y, and ambient peds placed in front of him and registered.
#pragma once

#include <cstdint>
#include <string>

#include "registration_frames.h"
#include "sim_fixture.h"
#include "runtime/controls.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/ped_refs.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/street_actions.h"
#include "street/street_encounters.h"
#include "sim/sim_input.h"

class StreetScene : public SimTest {
protected:
    static constexpr int16_t kModel = 7;
    static constexpr int32_t kCivilian = 4;
    static constexpr int32_t kPolice = 6;
    static constexpr int32_t kGrove = 8;
    static constexpr int32_t kBallas = 9;
    // Long enough for every street cooldown and for the last line to finish.
    static constexpr uint32_t kQuietMs = 4200;

    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);  // binds the new-game world
        ASSERT_EQ(worldActive, 1);
    }

    // A new process of the game and plug-in, in a folder of its own.
    void Restart() {
        sim::StartProcess(root_ / ("restart" + std::to_string(restarts_++)));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
    }

    static sim::Game& G() { return sim::GameState(); }
    static sim::Ped& PedIn(int32_t slot) { return sim::GameState().peds.at(static_cast<size_t>(slot)); }
    static host::HostPool Pool() { return host::HostPedPool(); }
    static host::HostAddress Player() { return host::HostGetPlayerPed(); }
    static PedRef RefOf(int32_t slot) { return PedRef{slot, PedIn(slot).generation, PedIn(slot).model}; }

    // An ambient ped at a point, not yet known to the registry.
    static int32_t Place(float x, float y, int32_t type = kCivilian, float z = 0.0f) {
        int32_t slot = sim::SpawnAmbientPed(kModel, type, x, y, z);
        EXPECT_GE(slot, 0);
        return slot;
    }
    static void Register() { registration_frames::RegisterLikeTheTick(Pool(), Player()); }
    static uint32_t IdOf(int32_t slot) { return PersonIdForPed(RefOf(slot)); }
    // A ped placed and registered; its person's record.
    static PersonRecord& Person(int32_t slot) { return world.persons.at(IdOf(slot) - 1); }
    static int32_t PlaceRegistered(float x, float y, int32_t type = kCivilian) {
        int32_t slot = Place(x, y, type);
        Register();
        EXPECT_NE(IdOf(slot), 0u);
        return slot;
    }

    // A fresh focus scan.
    static void Focus() {
        focusTarget.nextScanTick = 0;
        SelectFocusTarget(Pool(), Player());
    }
    // The game runs on until the street is quiet again, then the action on
    // the person in focus.
    static void Act(StreetAction action) {
        // CJ holds the focus while he acts, which keeps the ambient lines away.
        ambientState.nextAmbientTick = host::OsTickCount() + 600000;
        Pass(kQuietMs);
        Focus();
        HandleStreetAction(Pool(), Player(), action);
    }
    static void Pass(uint32_t ms) { sim::RunFrames(static_cast<int>((ms + 15) / 16)); }
    // The game sits in its pause menu for `ms`.
    static void PauseFor(uint32_t ms) {
        G().paused = true;
        sim::RunFrames(1);
        sim::AdvanceTicks(ms);
        sim::RunFrames(1);
        G().paused = false;
    }
    // The game runs on, in one frame, until `ms` have passed since `start`.
    static void PlayUntil(uint32_t start, uint32_t ms) {
        sim::AdvanceTicks(start + ms - host::OsTickCount());
        sim::RunFrames(1);
    }

    // The control's primary key down for one frame, then up for one.
    static void Press(int control) {
        int key = controllerSettings.bindings[static_cast<size_t>(control)].primaryKey;
        sim::SetKeyDown(key, true);
        sim::RunFrames(1);
        sim::SetKeyDown(key, false);
        sim::RunFrames(1);
    }
    static void HoldFocusKey(bool down) { sim::SetKeyDown(controllerSettings.bindings[CTRL_FOCUS].primaryKey, down); }

    static std::string LastLogText() {
        std::vector<std::string> texts = sim::MainLogTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    // The log's "WALK SOCIAL" lines, in order.
    static std::vector<std::string> WalkSocialLines() {
        std::vector<std::string> lines;
        for (const std::string& text : sim::MainLogTexts()) {
            if (text.rfind("WALK SOCIAL", 0) == 0) lines.push_back(text);
        }
        return lines;
    }
    static std::string WalkSocial(uint32_t id, uint32_t journal, uint32_t action, uint32_t reaction, uint32_t anger) {
        return "WALK SOCIAL identity=" + std::to_string(id) + " journal=" + std::to_string(journal) +
               " action=" + std::to_string(action) + " reaction=" + std::to_string(reaction) +
               " anger=" + std::to_string(anger);
    }

    int restarts_ = 0;
};
