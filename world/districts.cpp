/*
 * Finds the district of a point by walking a table of rectangles in order, and turns a district's
 * stored mood into a text key or a lower price. CurrentDistrictId feeds the player's position to
 * that search. Moods are only read here, and no result is kept between calls.
 */
#include "world/districts.h"

#include "runtime/world_queries.h"

namespace {
struct DistrictRect {
    uint32_t id;
    float minX, minY, maxX, maxY;
};
// District 5 has two rectangles; the first row holding a point wins.
constexpr std::array<DistrictRect, 12> kDistrictRects = {{
    {1, 2222, -1852, 2632, -1628},
    {2, 1812, -1852, 2222, -1577},
    {3, 1812, -1577, 2222, -1100},
    {4, 2222, -1628, 2997, -1000},
    {9, 1300, -2892, 2200, -2150},
    {5, 1812, -2150, 2997, -1852},
    {5, 2200, -2892, 2997, -2150},
    {6, 1300, -1852, 1812, -1000},
    {7, 787, -1100, 1812, -500},
    {8, 44, -2150, 1300, -1100},
    {10, -2997, -1250, -1213, 1700},
    {11, 869, 596, 2997, 2993},
}};

constexpr int32_t kHatedMood = -kHeroMood;
// Bounds the index into districtMood. A district added to the table with a higher id must raise
// it, or its discount is never given.
constexpr uint32_t kMaxDistrictId = 11;

host::HostVec3 PlayerPosition(host::HostAddress player) { return GetEntityPosition(player); }
}  // namespace

uint32_t DistrictAt(float x, float y) {
    for (const DistrictRect& r : kDistrictRects) {
        if (r.minX <= x && x < r.maxX && r.minY <= y && y < r.maxY) return r.id;
    }
    return 0;
}

uint32_t CurrentDistrictId() {
    host::HostAddress player = host::HostGetPlayerPed();
    if (player == 0) return 0;
    host::HostVec3 at = PlayerPosition(player);
    return DistrictAt(at.x, at.y);
}

std::string DistrictNameKey(uint32_t district) { return "DIST_" + std::to_string(district); }

std::string DistrictMoodKey(int32_t mood) {
    // The stronger limit is tested first on either side: -75 is also below -40 and would otherwise
    // read as feared.
    if (mood >= kHeroMood) return "DIST_MOOD_HERO";
    if (mood >= kLikedMood) return "DIST_MOOD_LIKED";
    if (mood <= kHatedMood) return "DIST_MOOD_HATED";
    if (mood <= kFearedMood) return "DIST_MOOD_FEARED";
    return "DIST_MOOD_NEUTRAL";
}

uint32_t ApplyDistrictDiscount(const World& w, uint32_t district, uint32_t price) {
    if (district > kMaxDistrictId) return price;
    const int32_t mood = w.districtMood[district];
    if (mood >= kHeroMood) return price / 2;
    // Widened so that price * 3 cannot wrap in 32 bits. The division rounds down: 99 becomes 297 /
    // 4 = 74.
    if (mood >= kLikedMood) return static_cast<uint32_t>(static_cast<uint64_t>(price) * 3 / 4);
    return price;
}
