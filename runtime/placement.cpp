/*
 * Turns a rough position into a usable one by proposing candidates and rejecting those that fail
 * on distance, height, ground or free room. The ground probe is shared: the spawn, sidewalk and
 * arrival searches trust a height only through it and then place a person 1 m above the ground.
 * The arrival search runs the sidewalk search around a series of offsets from the target and puts
 * stricter tests on what comes back. The entrance search walks a game pool and keeps the nearest
 * match. Nothing is remembered between calls; results leave through reference parameters and count
 * only when the return value is true.
 */
#include "runtime/placement.h"

#include <cmath>
#include <cstring>
#include <span>

namespace {

// A probe of the ground; found is false for no ground and for a height that
// is not finite.
struct Ground {
    bool found = false;
    float z = 0.0f;
};

// The z passed in is the height the probe starts from. The returned z is filled in even when found
// is false, so callers must test found before using it.
Ground ProbeGround(float x, float y, float z) {
    bool found = false;
    const float ground = host::HostFindGroundZ(x, y, z, found);
    return Ground{found && std::isfinite(ground), ground};
}

// Squared metres, which spares a square root; limits compared with it must be squared too, as 9
// stands for 3 m.
float DistanceSquared(const host::HostVec3& a, const host::HostVec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// --- spawn point ---------------------------------------------------------------

constexpr float kExactProbeLift = 1.0f;
constexpr float kLooseProbeLift = 3.0f;
constexpr float kExactTolerance = 1.0f;  // ground + 1 against the asked z
constexpr float kLooseTolerance = 4.0f;  // ground against the asked z
// A person stands with its position this far above the ground.
constexpr float kStandingHeight = 1.0f;

// --- sidewalk point ------------------------------------------------------------

constexpr float kMinSidewalkDistanceSquared = 9.0f;  // 3 m
constexpr float kSidewalkHeightWindow = 4.0f;
constexpr float kSidewalkGroundTolerance = 1.5f;
constexpr uint32_t kMaxAreaNodeCount = 65535;
constexpr uint8_t kLinkCountMask = 0x0F;
constexpr uint8_t kExcludedLinkByteBits = 0xA0;
constexpr uint8_t kExcludedKindByteBits = 0x0C;
constexpr float kEighthsPerMetre = 8.0f;

// The low four bits of linkByte must not all be zero, and neither byte may carry an excluded bit.
// A linkByte of 0x45 passes (low bits 5, nothing in 0xA0), while 0x25 is refused because 0x20 is
// one of the excluded bits.
bool IsUsablePedNode(const host::HostPathNode& node) {
    return (node.linkByte & kLinkCountMask) != 0 && (node.linkByte & kExcludedLinkByteBits) == 0 &&
           (node.kindByte & kExcludedKindByteBits) == 0;
}

// --- arrival point -------------------------------------------------------------

struct Offset {
    float dx;
    float dy;
};
// Tried in order and the first that passes wins, so the 12 m offsets along the axes are preferred
// to the diagonal ones.
constexpr Offset kStrictOffsets[] = {{12, 0}, {0, 12}, {-12, 0}, {0, -12}, {22, 10}, {-22, 10}, {22, -10}, {-22, -10}};
constexpr Offset kRelaxedOffsets[] = {{40, 0},   {0, 40},    {-40, 0}, {0, -40}, {30, 30}, {-30, 30},
                                      {30, -30}, {-30, -30}, {55, 0},  {0, 55},  {-55, 0}, {0, -55}};
constexpr float kStrictSidewalkRadius = 12.0f;
constexpr float kRelaxedSidewalkRadius = 20.0f;
constexpr float kArrivalHeightTolerance = 1.5f;       // sidewalk point against the target's height
constexpr float kArrivalGroundTolerance = 1.0f;       // ground + 1 against the sidewalk point
constexpr float kStrictMinDistanceSquared = 64.0f;    // 8 m from the reference ped
constexpr float kRelaxedMinDistanceSquared = 900.0f;  // 30 m

// The point lies on the screen, right and bottom edges excluded.
bool ProjectsOntoScreen(const host::HostVec3& point) {
    float x = 0.0f;
    float y = 0.0f;
    if (!host::HostWorldToScreen(point, x, y)) return false;
    return x >= 0.0f && x < static_cast<float>(host::HostScreenWidth()) && y >= 0.0f &&
           y < static_cast<float>(host::HostScreenHeight());
}

// --- house entrance ------------------------------------------------------------

constexpr float kHouseSearchDistanceSquared = 122500.0f;  // 350 m
constexpr float kHouseHeightWindow = 8.0f;
constexpr uint16_t kHouseEntranceFlag = 0x1000;
constexpr char kBurglaryHousePrefix[] = "BURHOUS";
constexpr uint8_t kFirstHouseArea = 1;
constexpr uint8_t kLastHouseArea = 18;

// The flag alone is enough. Otherwise the first seven characters of the name decide: sizeof counts
// the terminating zero, hence the minus 1, and whatever follows the prefix in the eight-character
// name is ignored.
bool IsHouseEntrance(host::HostAddress entrance) {
    if (host::HostEntranceFlags(entrance) & kHouseEntranceFlag) return true;
    const std::array<char, 8> name = host::HostEntranceName(entrance);
    return std::memcmp(name.data(), kBurglaryHousePrefix, sizeof(kBurglaryHousePrefix) - 1) == 0;
}

}  // namespace

bool FindGroundedSpawnPoint(host::HostVec3& point, host::HostAddress ignoredEntity, bool exact) {
    const Ground ground = ProbeGround(point.x, point.y, point.z + (exact ? kExactProbeLift : kLooseProbeLift));
    if (!ground.found) return false;
    // Exact compares standing heights, loose compares the bare ground. Asked for z 10, exact
    // accepts ground at 9.5 (standing height 10.5, off by 0.5) and returns 10.5; loose accepts
    // ground at 7 (off by 3) and returns 8, where exact would refuse it.
    if (exact ? std::fabs(ground.z + kStandingHeight - point.z) > kExactTolerance
              : std::fabs(ground.z - point.z) > kLooseTolerance) {
        return false;
    }
    // Written before the room test, because the sphere has to be tested at the final standing
    // height.
    point.z = ground.z + kStandingHeight;
    return !host::HostIsSphereOccupied(point, kStandingRoomRadius, ignoredEntity);
}

// Scans the path areas once, shrinking the accepted distance with each hit. Out is written only on
// a hit, so a false return leaves it as the caller passed it.
bool FindSidewalkPoint(float x, float y, float z, host::HostAddress ignoredEntity, host::HostVec3& out, float radius) {
    const host::HostAddress store = host::HostPathNodeStore();
    if (store == 0) return false;
    const host::HostVec3 from{x, y, z};
    // Starts as the squared search radius and then holds the distance of the best node so far, so
    // one comparison serves as both the range limit and the nearest test.
    float best = radius * radius;
    bool found = false;
    for (int32_t area = 0; area < host::kPathAreaCount; ++area) {
        const host::HostAddress nodes = host::HostPathAreaNodes(store, area);
        const uint32_t count = host::HostPathAreaNodeCount(store, area);
        const uint32_t first = host::HostPathAreaFirstPedNode(store, area);
        // Skips an area without nodes, with an implausible count, or whose pedestrian nodes would
        // begin at or past the end; the last test also covers a count of zero.
        if (nodes == 0 || count > kMaxAreaNodeCount || first >= count) continue;
        for (uint32_t i = first; i < count; ++i) {
            const host::HostPathNode node = host::HostReadPathNode(nodes, i);
            if (!IsUsablePedNode(node)) continue;
            // Node coordinates are stored in eighths of a metre: an x8 of 100 is 12.5 m. The z
            // gets the standing height added, so it compares directly with the asked position and
            // with ground + 1 below.
            const host::HostVec3 c{node.x8 / kEighthsPerMetre, node.y8 / kEighthsPerMetre,
                                   node.z8 / kEighthsPerMetre + kStandingHeight};
            const float d = DistanceSquared(from, c);
            // These plain comparisons come before the ground probe and the room test, so the game
            // is asked only about nodes that could still win. The negated form also drops a
            // distance that is not a number.
            if (!(d < best) || d < kMinSidewalkDistanceSquared || std::fabs(c.z - z) > kSidewalkHeightWindow) continue;
            const Ground ground = ProbeGround(c.x, c.y, c.z + kExactProbeLift);
            if (!ground.found) continue;
            const float g = ground.z + kStandingHeight;
            if (std::fabs(g - c.z) > kSidewalkGroundTolerance) continue;
            const host::HostVec3 spot{c.x, c.y, g};
            if (host::HostIsSphereOccupied(spot, kSidewalkRoomRadius, ignoredEntity)) continue;
            out = spot;
            // Lowered only after every test has passed; doing it earlier would let a blocked node
            // hide a usable one farther away.
            best = d;
            found = true;
        }
    }
    return found;
}

// Takes the nearest sidewalk point around each offset and moves on to the next offset when that
// point fails; the second nearest is not tried. The 3 m minimum inside the sidewalk search counts
// from the offset position, not from the target. Out may hold a rejected candidate when the answer
// is false.
bool FindSafeArrivalPoint(float targetX, float targetY, float targetZ, host::HostAddress referencePed,
                          host::HostVec3& out, bool relaxed) {
    const std::span<const Offset> offsets =
        relaxed ? std::span<const Offset>(kRelaxedOffsets) : std::span<const Offset>(kStrictOffsets);
    const float radius = relaxed ? kRelaxedSidewalkRadius : kStrictSidewalkRadius;
    const float minDistanceSquared = relaxed ? kRelaxedMinDistanceSquared : kStrictMinDistanceSquared;
    const host::HostVec3 target{targetX, targetY, targetZ};
    const host::HostVec3 reference = GetEntityPosition(referencePed);
    for (const Offset& offset : offsets) {
        if (!FindSidewalkPoint(targetX + offset.dx, targetY + offset.dy, targetZ, referencePed, out, radius)) continue;
        if (std::fabs(out.z - targetZ) > kArrivalHeightTolerance) continue;
        if (!relaxed && !host::HostHasLineOfSight(out, target, false)) continue;
        // Measured from the reference ped, which need not stand at the target, so being far enough
        // from one does not imply the other.
        if (DistanceSquared(out, reference) < minDistanceSquared) continue;
        if (!relaxed && ProjectsOntoScreen(out)) continue;
        const Ground ground = ProbeGround(out.x, out.y, out.z + kExactProbeLift);
        if (!ground.found || std::fabs(ground.z + kStandingHeight - out.z) > kArrivalGroundTolerance) continue;
        out.z = ground.z + kStandingHeight;
        if (!host::HostIsSphereOccupied(out, kStandingRoomRadius, referencePed)) return true;
    }
    return false;
}

bool HouseEntranceCentre(host::HostAddress entrance, host::HostVec3& centre) {
    if (!IsHouseEntrance(entrance)) return false;
    const host::HostAddress link = host::HostEntranceLink(entrance);
    // A linked entrance is judged by the area on the other side, an unlinked one by its own. Area
    // 0 falls below the accepted range and is refused.
    const uint8_t area = host::HostEntranceArea(link != 0 ? link : entrance);
    if (area < kFirstHouseArea || area > kLastHouseArea) return false;
    const host::HostRect rect = host::HostEntranceRect(entrance);
    centre = host::HostVec3{(rect.x1 + rect.x2) / 2.0f, (rect.y1 + rect.y2) / 2.0f, host::HostEntranceZ(entrance)};
    return true;
}

// The slot index and the flag byte read from that slot go into the reference together, so they
// describe the same moment.
bool FindNearestHouseEntrance(float x, float y, float z, EntranceRef& outRef, host::HostVec3& outCentre) {
    const host::HostPool pool = host::HostEntryExitPool();
    if (!IsHostPoolUsable(pool)) return false;
    const host::HostVec3 from{x, y, z};
    float best = kHouseSearchDistanceSquared;
    for (int32_t index = 0; index < pool.size; ++index) {
        const uint8_t flag = host::HostPoolFlag(pool, index);
        if (flag & kPoolSlotFree) continue;
        host::HostVec3 centre;
        if (!HouseEntranceCentre(PoolObjectAddress(pool, index, host::kEntranceObjectSize), centre)) continue;
        const float d = DistanceSquared(from, centre);
        // The height test belongs to the same condition as the distance: an entrance too far above
        // or below must not lower best and shut out a farther one at the right height.
        if (d < best && std::fabs(centre.z - z) < kHouseHeightWindow) {
            outRef = EntranceRef{index, flag, 0};
            outCentre = centre;
            best = d;
        }
    }
    // Best drops below its starting value only when an entrance was accepted, so it doubles as the
    // found flag; one at exactly 350 m does not count.
    return best < kHouseSearchDistanceSquared;
}
