/*
 * Builds the draw list for a panel of six rows: honor as a bar growing left or right from its
 * centre, then five statistics as bars filling from the left. Positions are laid out for a
 * 1280x720 screen and multiplied by one scale. Backgrounds are appended before the fills and marks
 * that lie over them.
 */
#include "phone/vitals_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/language_catalog.h"

namespace {

constexpr Rgba kPanel{17, 23, 28, 244};
constexpr Rgba kAccent{163, 213, 172, 255};
constexpr Rgba kNegative{210, 112, 102, 255};
constexpr Rgba kBarBack{47, 59, 67, 255};
constexpr Rgba kText{239, 239, 226, 255};

void AddRect(DrawList& list, float x, float y, float w, float h, Rgba colour) {
    list.rects.push_back(DrawRect{x, y, w, h, colour});
}

}  // namespace

void AddVitalsText(DrawList& list, float x, float y, float wrapWidth, float size, const std::string& key, Rgba colour) {
    DrawText text;
    text.x = x;
    text.y = y;
    text.wrapWidth = wrapWidth;
    text.size = size;
    text.text = TextForKey(key);
    text.colour = colour;
    text.align = ALIGN_LEFT;
    text.shadow = 0;
    list.texts.push_back(std::move(text));
}

DrawList BuildVitalsPanel(int32_t honor, const std::array<float, 5>& stats, int32_t width, int32_t height) {
    // Entry i labels stats[i], so this order must match the order in which the caller fills the
    // array.
    static constexpr std::array<const char*, 5> kStatKeys = {"VITAL_STAMINA", "VITAL_MUSCLE", "VITAL_FAT", "VITAL_LUNG",
                                                             "VITAL_APPEAL"};
    DrawList list;
    float h = static_cast<float>(height);
    // The smaller ratio wins, so the panel keeps its shape and fits both ways: 1920x1080 gives
    // 1.5, while 1024x768 gives 0.8 from the width.
    float s = std::min(h / 720.0f, static_cast<float>(width) / 1280.0f);
    float top = h - 390.0f * s;
    AddRect(list, 24.0f * s, top, 304.0f * s, 224.0f * s, kPanel);
    AddRect(list, 24.0f * s, top, 3.0f * s, 224.0f * s, kAccent);
    AddVitalsText(list, 40.0f * s, top + 13.0f * s, 272.0f * s, 16.0f * s, "VITAL_TITLE", kAccent);
    for (int32_t i = 0; i < 6; ++i) {
        float y = top + s * (44.0f + 28.0f * static_cast<float>(i));
        std::string label;
        if (i == 0) {
            // Only the plus sign is added by hand, as to_string writes the minus: 25 becomes
            // "+25", -40 stays "-40" and 0 has no sign.
            label = TextForKey("VITAL_HONOR") + "  " + (honor > 0 ? "+" : "") + std::to_string(honor);
        } else {
            label = kStatKeys[static_cast<size_t>(i - 1)];
        }
        AddVitalsText(list, 40.0f * s, y, 140.0f * s, 13.0f * s, label, kText);
        AddRect(list, 184.0f * s, y + 4.0f * s, 126.0f * s, 7.0f * s, kBarBack);
        if (i == 0) {
            // The clamp limits the bar only; the label keeps the full number. Honor -40 at scale 1
            // gives v = -0.4 and a fill of 25.2, drawn from 221.8 up to the centre at 247.
            float v = static_cast<float>(std::clamp(honor, -100, 100)) / 100.0f;
            float half = 63.0f * s;
            float centre = 184.0f * s + half;
            float fill = std::fabs(v) * half;
            if (v >= 0.0f) {
                AddRect(list, centre, y + 4.0f * s, fill, 7.0f * s, kAccent);
            } else {
                AddRect(list, centre + v * half, y + 4.0f * s, fill, 7.0f * s, kNegative);
            }
            AddRect(list, centre, y + 2.0f * s, 1.0f * s, 11.0f * s, kText);
        } else {
            // A statistic of 1000 or more fills the bar; 250 fills a quarter, 31.5 of 126 units.
            float part = std::clamp(stats[static_cast<size_t>(i - 1)] / 1000.0f, 0.0f, 1.0f);
            AddRect(list, 184.0f * s, y + 4.0f * s, 126.0f * s * part, 7.0f * s, kAccent);
        }
    }
    return list;
}
