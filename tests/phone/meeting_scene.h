// A street around a venue (Cluckin' Bell at 2397, -1898, 13.5): level ground
// at the venue's height with pedestrian nodes every 10 m, the player and the
// camera beside it, and helpers that make a registered person an invitable
// contact.
#pragma once

#include <string>

#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/meetings.h"
#include "phone/phone_state.h"
#include "tests/street/street_scene.h"

class MeetingScene : public StreetScene {
protected:
    static constexpr float kVenueX = 2397.0f;
    static constexpr float kVenueY = -1898.0f;
    static constexpr float kGround = 13.5f;
    // The sidewalk point nearest the venue: the node 10 m west, 1 m above ground.
    static constexpr float kPointX = 2387.0f;
    static constexpr float kPointY = -1898.0f;
    static constexpr float kPointZ = 14.5f;

    void SetUp() override {
        StreetScene::SetUp();
        sim::AddStreet(kVenueX, kVenueY, kGround, 60.0f);
        MovePlayer(2388.0f, -1896.0f);
    }

    static void MovePlayer(float x, float y, float z = kPointZ) {
        PedIn(G().playerIndex).position = host::HostVec3{x, y, z};
        // The camera held 18 m behind the player, looking north (+y).
        G().cameraFollowsPlayer = false;
        G().cameraPosition = host::HostVec3{x, y - 18.0f, z + 1.0f};
    }

    // A registered person at (x, y) who can be invited: a calm contact.
    static int32_t PlaceContact(float x, float y) {
        int32_t slot = Place(x, y, kCivilian, kPointZ);
        Register();
        PersonRecord& p = Person(slot);
        p.journal = 1;
        p.knowledge |= 1;  // a contact's name is known
        p.affinity = 40;
        p.present = 1;
        return slot;
    }

    static void Invite(uint32_t id, uint32_t activity) {
        phoneState.selectedId = id;
        phoneState.activityChoice = activity;
        phoneState.notice.clear();
        InviteToMeeting(Player());
    }

    static bool LogHas(const std::string& text) {
        for (const std::string& line : sim::MainLogTexts()) {
            if (line == text) return true;
        }
        return false;
    }
};
