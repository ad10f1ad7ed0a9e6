// The street scene with what street requests need: strangers of a chosen
// identity and ped type, house doors, the player's car, a known person far
// away, the clock and the tick held where a case needs them.
#pragma once

#include <cstdint>
#include <string>

#include "street_scene.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/households.h"
#include "street/running_requests.h"
#include "street/street_requests.h"
#include "sim/sim_draw.h"

class RequestScene : public StreetScene {
protected:
    static constexpr int32_t kBeggar = 21;
    static constexpr int32_t kStreetWorker = 22;
    static constexpr int16_t kWomanModel = 9;

    static std::string Said() { return SubtitleShowing(host::OsTickCount()) ? subtitle.text : std::string(); }
    static void SetClock(uint8_t hour, uint8_t minute) {
        sim::ScreenState().hour = hour;
        sim::ScreenState().minute = minute;
    }
    static void SetTick(uint32_t tick) { sim::OsState().tick = tick; }
    static bool Start(uint32_t kind, uint32_t only = 0) { return StartStreetRequest(Pool(), Player(), kind, only); }

    // A stranger `y` metres ahead whose identity is `id` (the World holds
    // id - 1 persons before it).
    int32_t PlaceStranger(float y, uint32_t id = 1, int32_t type = kCivilian, int16_t model = kModel) {
        freeRoamSettings.sideEvents = 0;  // no side event of its own in between
        while (world.persons.size() + 1 < id) AddPersonRecord(world, 0);
        slotOf_ = sim::SpawnAmbientPed(model, type, 0.0f, y, 0.0f);
        sim::RunFrames(20);
        EXPECT_EQ(IdOf(slotOf_), id);
        ambientState.nextAmbientTick = host::OsTickCount() + 600000;  // no ambient line in between
        return slotOf_;
    }
    // A woman of the street (a model the game calls female).
    int32_t PlaceWoman(float y, uint32_t id = 1) {
        G().femaleModels.insert(kWomanModel);
        const int32_t slot = PlaceStranger(y, id, kStreetWorker, kWomanModel);
        EXPECT_EQ(Person(slot).female, 1);
        return slot;
    }
    // A house door at (x, y) on the ground, linked to its interior (area 3);
    // the outside door's slot.
    static int32_t AddHouse(float x, float y) {
        const int32_t inside = sim::AddEntrance("HOUSEIN", {x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f}, 0.0f, 0, 3);
        const int32_t outside = sim::AddEntrance("HOUSE", {x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f}, 0.0f, 0x1000, 0);
        G().entrances[static_cast<size_t>(outside)].link = inside;
        return outside;
    }
    // CJ at the wheel of his car where he stands, the car at rest.
    static int32_t DriveCar() {
        const int32_t car = sim::SpawnVehicle(400, 0.0f, 0.0f, 0.0f, 3);
        sim::PutPedInVehicle(G().playerIndex, car, -1);
        return car;
    }
    // A known person present outdoors `distance` metres up the y axis.
    static uint32_t AddDistantPerson(float distance) {
        PersonRecord& p = AddPersonRecord(world, 0);
        p.present = 1;
        p.model = kModel;  // a person seen in the street, as presence records are
        p.pedType = kCivilian;
        p.alive = 1;
        p.area = 0;
        p.position = Vec3f{0.0f, distance, 0.0f};
        return p.id;
    }
    // CJ greets the focused person.
    static void GreetByKey() {
        Pass(kQuietMs);
        HoldFocusKey(true);
        sim::RunFrames(1);
        Press(CTRL_GREET);
        HoldFocusKey(false);
        sim::RunFrames(1);
    }
    // A visit offered as a partner's invitation would be (a home visit) or
    // as a plain visit: the person waits by CJ, the door is its house's.
    void StartVisitAsOffered(int32_t slot, int32_t outsideDoor, bool homeVisit) {
        const sim::Entrance& door = G().entrances[static_cast<size_t>(outsideDoor)];
        lifeOffer = LifeOfferState{};
        lifeOffer.identity = IdOf(slot);
        lifeOffer.kind = HELP_VISIT;
        lifeOffer.homeVisit = homeVisit ? 1 : 0;
        lifeOffer.companion = PedTaskRef{RefOf(slot), 0};
        lifeOffer.entrance = EntranceRef{outsideDoor, door.generation, 0};
        lifeOffer.destination =
            host::HostVec3{(door.rect.x1 + door.rect.x2) / 2.0f, (door.rect.y1 + door.rect.y2) / 2.0f, door.z};
        lifeOffer.startTick = host::OsTickCount();
        if (homeVisit) Person(slot).romanceLevel = 3;
    }

    int32_t slotOf_ = -1;
};
