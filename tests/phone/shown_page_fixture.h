// The phone open in English on a page, as the render frame draws it in the
// next frame of the running game.
#pragma once

#include "phone_fixture.h"
#include "plugin/render_frame.h"
#include "runtime/language_catalog.h"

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
    // A journal person of the bound world.
    static PersonRecord& AddContact(uint8_t female, int32_t affinity = 0) {
        PersonRecord& person = AddPersonRecord(world, female);
        person.journal = 1;
        person.affinity = affinity;
        return person;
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
