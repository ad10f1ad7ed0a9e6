// The phone open in English on a page, as the render frame draws it in the
// next frame of the running game.
#pragma once

#include <string>

#include "phone_fixture.h"
#include "runtime/language_catalog.h"
#include "world/households.h"
#include "plugin/render_frame.h"

class ShownPageTest : public PhoneTest {
protected:
    static constexpr int32_t kEnglish = 3;
    void SetUp() override {
        PhoneTest::SetUp();
        languageIndex = kEnglish;
    }
    void TearDown() override {
        languageIndex = 0;
        PhoneTest::TearDown();
    }
    // A journal person of the bound world: CJ knows the name.
    static PersonRecord& AddContact(uint8_t female, int32_t affinity = 0) {
        PersonRecord& person = AddPersonRecord(world, female);
        person.journal = 1;
        person.knowledge = 1;
        person.affinity = affinity;
        return person;
    }
    // The person's name as the phone shows it (the household's generated name).
    static std::string NameOf(uint32_t id) { return TextForKey(PersonDisplayName(world.persons[id - 1])); }
    // A commitment to CJ with the times and venue the World keeps with it:
    // together, engaged and married from the first minute, booked at venue 1.
    static void SetCommitment(PersonRecord& person, uint32_t commitment) {
        person.commitment = commitment;
        person.partnerSince = commitment != 0 ? 1 : 0;
        person.engagedAt = commitment != 0 ? 1 : 0;
        person.marriedAt = commitment == 3 ? 1 : 0;
        person.ceremonyVenue = commitment == 2 ? 1 : 0;
    }
    // The list the render frame builds for the page in the next frame.
    static DrawList Shown(uint32_t page, uint32_t selectedId) {
        if (!phoneOpen) Press(phone_keys::kPhone);
        EXPECT_EQ(phoneOpen, 1);
        phoneState.page = page;
        phoneState.selectedId = selectedId;
        phoneRedraw = 1;
        sim::RunFrames(1);
        return phoneDisplayList;
    }
};
