// A contact met by the Cluckin' Bell and the activity that starts from the
// meeting, with helpers to watch what the partner says.
#pragma once

#include <string>
#include <vector>

#include "meeting_scene.h"
#include "runtime/voice_clips.h"
#include "phone/activities.h"

class ActivityScene : public MeetingScene {
protected:
    // The contact stands 3 m north of the player, in front of the camera.
    static constexpr float kContactX = 2388.0f;
    static constexpr float kContactY = -1893.0f;

    // The contact (identity 1) is invited to the activity, the meeting falls
    // due at once and its first frame starts the activity.
    static int32_t Meet(uint32_t activity) {
        int32_t slot = PlaceContact(kContactX, kContactY);
        Invite(1, activity);
        EXPECT_EQ(world.appointments.size(), 1u);
        // Walks and drives meet farther off; these meet by the Cluckin' Bell.
        Appointment& a = world.appointments.at(0);
        a.x = kPointX;
        a.y = kPointY;
        a.z = kPointZ;
        a.msUntilStart = 1;
        sim::RunFrames(1);
        EXPECT_EQ(activityState.partner, 1u);
        return slot;
    }

    // Runs frames and returns the lines said meanwhile, in order.
    static std::vector<std::string> LinesDuring(int frames) {
        std::vector<std::string> lines;
        uint32_t lastEnd = subtitle.endTick;
        for (int i = 0; i < frames; ++i) {
            sim::RunFrames(1);
            if (subtitle.endTick != lastEnd) {
                lines.push_back(subtitle.text);
                lastEnd = subtitle.endTick;
            }
        }
        return lines;
    }

    static size_t LogCount(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : sim::MainLogTexts()) n += line == text ? 1 : 0;
        return n;
    }
};
