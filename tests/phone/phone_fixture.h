// A started plug-in with a bound world and the phone driven through its keys.
#pragma once

#include <string>

#include "runtime/host/os.h"
#include "runtime/settings.h"
#include "world/profiles.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "sim/sim_input.h"
#include "tests/world/bound_world_fixture.h"

namespace phone_keys {
constexpr int kPhone = 0x75;  // F6
constexpr int kUp = 0x26;
constexpr int kDown = 0x28;
constexpr int kLeft = 0x25;
constexpr int kRight = 0x27;
constexpr int kSelect = 0x0D;  // Enter
constexpr int kBack = 0x08;    // Backspace
constexpr int kEscape = 0x1B;
}  // namespace phone_keys

class PhoneTest : public BoundWorldTest {
protected:
    // One press of a key: down for a frame, then up for a frame.
    static void Press(int vk) {
        sim::SetKeyDown(vk, true);
        sim::RunFrames(1);
        sim::SetKeyDown(vk, false);
        sim::RunFrames(1);
    }
    // Opens the phone with its key on a page, cursor on a row.
    static void OpenOn(uint32_t page, uint32_t cursor) {
        if (!phoneOpen) Press(phone_keys::kPhone);
        ASSERT_EQ(phoneOpen, 1);
        phoneState.page = page;
        phoneState.cursor = cursor;
    }
    // A value of the active settings.ini, "" when missing.
    static std::string Setting(const char16_t* section, const char16_t* key) {
        std::u16string value = host::OsProfileGetString(section, key, u"", 256, activeSettingsPath);
        return std::string(value.begin(), value.end());
    }
    // Adds persons to the bound world; journal persons are contacts.
    static void AddPersons(int count, bool journal) {
        for (int i = 0; i < count; ++i) {
            PersonRecord& p = AddPersonRecord(world, 0);
            // A journal entry always comes with the learned name.
            if (journal) p.knowledge |= 1u;
            p.journal = journal ? 1 : 0;
        }
    }
};
