// The simulated game's world: ground, occupied space, line of sight, the
// camera and its projection to the screen, the path-node store, radar blips,
// the fade and the route query. Each is kept simple but answers what the
// game answers, failures included.
#include <algorithm>
#include <cmath>

#include "sim/sim.h"

namespace sim {

namespace {

// Shorthand for the one shared game state that the functions in both namespaces read and change.
Game& G() { return GameState(); }

// How much room a ped and a vehicle take up (metres), for free-space tests.
constexpr float kPedRadius = 0.4f;
// Each is the radius of a sphere around the entity's position: a probe of radius 1 meets a vehicle
// when their centres are less than 3.2 m apart.
constexpr float kVehicleRadius = 2.2f;
// Points closer to the camera than this along its view do not project.
constexpr float kNearPlane = 0.1f;
// The game's map: an 8 x 8 grid of 750 m squares over -3000..3000.
constexpr float kMapLow = -3000.0f;
constexpr float kAreaSize = 750.0f;
constexpr int32_t kAreasPerRow = 8;

// The corners may come in either order, and points on an edge count as inside, so a point on the
// border of two patches belongs to both.
bool InRect(float x, float y, float x1, float y1, float x2, float y2) {
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

float DistanceSquared(const host::HostVec3& a, const host::HostVec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Compares squares to avoid a square root; spheres that just touch do not meet, because the test
// is strict.
bool SpheresMeet(const host::HostVec3& a, float ra, const host::HostVec3& b, float rb) {
    const float reach = ra + rb;
    return DistanceSquared(a, b) < reach * reach;
}

// Whether the segment from `a` to `b` passes through the box (slab test).
bool SegmentHitsBox(const host::HostVec3& a, const host::HostVec3& b, const SightBlocker& box) {
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    const float low[3] = {box.low.x, box.low.y, box.low.z};
    const float high[3] = {box.high.x, box.high.y, box.high.z};
    // The part of the segment inside the box, as fractions of its length. Starting from 0 to 1
    // keeps a box behind `a` or beyond `b` from counting.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = to[axis] - from[axis];
        // The segment runs parallel to this pair of faces, so dividing by d would fail; it stays
        // between them all the way or misses the box.
        if (d == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
            continue;
        }
        float t1 = (low[axis] - from[axis]) / d;
        float t2 = (high[axis] - from[axis]) / d;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        // The range shrinks axis by axis, and once it is empty the box is missed. A segment from x
        // = 0 to 10 and a box from 4 to 6 leave 0.4 to 0.6 after the x axis.
        if (enter > leave) return false;
    }
    return true;
}

// Undoes the arithmetic of HostPathAreaNodes: an address counts only if it lies a whole number of
// strides above the base and its area exists. An address inside an area's block gives null too.
PathArea* AreaOfNodes(host::HostAddress nodes) {
    if (nodes < kPathNodesBase) return nullptr;
    const uint32_t offset = nodes - kPathNodesBase;
    if (offset % kPathAreaStride != 0) return nullptr;
    const uint32_t area = offset / kPathAreaStride;
    return area < G().pathAreas.size() ? &G().pathAreas[area] : nullptr;
}

// Path nodes hold eighths of a metre, rounded: 1.3 m becomes 10, which is 1.25 m. A coordinate
// must stay within about 4095 m of zero to fit 16 bits; the map's edge at 3000 m gives 24000.
int16_t Eighths(float metres) { return static_cast<int16_t>(std::lround(metres * 8.0f)); }

}  // namespace

void FollowPlayerWithCamera() {
    Game& game = G();
    if (!game.cameraFollowsPlayer || game.playerIndex < 0 ||
        static_cast<size_t>(game.playerIndex) >= game.peds.size()) {
        return;
    }
    const Ped& player = game.peds[static_cast<size_t>(game.playerIndex)];
    if (!player.used) return;
    host::HostVec3 anchor = player.position;
    float heading = player.heading;
    // In a vehicle the camera takes the vehicle's position and heading; an index out of range or
    // an unused slot falls back to the ped's own.
    if (player.vehicle >= 0 && static_cast<size_t>(player.vehicle) < game.vehicles.size() &&
        game.vehicles[static_cast<size_t>(player.vehicle)].used) {
        anchor = game.vehicles[static_cast<size_t>(player.vehicle)].position;
        heading = game.vehicles[static_cast<size_t>(player.vehicle)].heading;
    }
    // Heading h faces (-sin h, cos h): behind is the opposite.
    game.cameraPosition = host::HostVec3{anchor.x + kCameraBehind * std::sin(heading),
                                         anchor.y - kCameraBehind * std::cos(heading), anchor.z + kCameraAbove};
    game.cameraHeading = heading;
}

// Areas are numbered row by row from the low corner: (-100, 800) is column 3 and row 5, so area
// 43.
int32_t PathAreaAt(float x, float y) {
    // The clamp puts points off the map into the nearest edge area; x = 3000 works out as column 8
    // and becomes 7.
    const int32_t column = std::clamp(static_cast<int32_t>(std::floor((x - kMapLow) / kAreaSize)), 0, kAreasPerRow - 1);
    const int32_t row = std::clamp(static_cast<int32_t>(std::floor((y - kMapLow) / kAreaSize)), 0, kAreasPerRow - 1);
    return row * kAreasPerRow + column;
}

// Appending keeps the area's order: road nodes first, then ped nodes from firstPedNode on.
int32_t AddPedPathNode(float x, float y, float z, uint8_t linkByte, uint8_t kindByte) {
    const int32_t area = PathAreaAt(x, y);
    G().pathAreas[static_cast<size_t>(area)].nodes.push_back(
        host::HostPathNode{Eighths(x), Eighths(y), Eighths(z), linkByte, kindByte});
    return area;
}

int32_t AddRoadPathNode(float x, float y, float z) {
    const int32_t area = PathAreaAt(x, y);
    PathArea& a = G().pathAreas[static_cast<size_t>(area)];
    // Inserting at the boundary leaves earlier road nodes in place but moves the area's ped nodes
    // up by one, so ped node indexes taken before this call go stale.
    a.nodes.insert(a.nodes.begin() + a.firstPedNode, host::HostPathNode{Eighths(x), Eighths(y), Eighths(z), 1, 0});
    ++a.firstPedNode;
    return area;
}

void AddStreet(float x, float y, float z, float halfSide) {
    constexpr float kNodeSpacing = 10.0f;
    constexpr float kFirstRing = 5.0f;
    G().groundPatches.push_back(GroundPatch{x - halfSide, y - halfSide, x + halfSide, y + halfSide, z});
    for (float dx = -halfSide; dx <= halfSide; dx += kNodeSpacing) {
        for (float dy = -halfSide; dy <= halfSide; dy += kNodeSpacing) {
            // Keeps the centre free of nodes. With a half side of 20 the loops visit 25 points and
            // drop the one at the centre; with 15 they visit 16, the nearest at 5, and keep them
            // all.
            if (std::max(std::fabs(dx), std::fabs(dy)) < kFirstRing) continue;
            AddPedPathNode(x + dx, y + dy, z);
        }
    }
}

}  // namespace sim

namespace host {

using sim::G;

bool HostBlipExists(int32_t handle) { return G().blips.count(handle) != 0; }

// Finds the highest ground at or below z: with ground at 10 and 20, asking from 15 gives 10. With
// none, the answer is 0 and `found` is false, so the flag is needed to tell that from ground at
// height 0.
float HostFindGroundZ(float x, float y, float z, bool& found) {
    found = false;
    float best = 0.0f;
    for (const sim::GroundPatch& patch : G().groundPatches) {
        if (!sim::InRect(x, y, patch.x1, patch.y1, patch.x2, patch.y2)) continue;
        // A height that is not finite is handed back at once as found, whatever z is; the
        // comparison below would pass over a NaN.
        if (!std::isfinite(patch.z)) {
            found = true;
            return patch.z;
        }
        // Testing `found` lets ground below 0 beat the starting value of `best`.
        if (patch.z <= z && (!found || patch.z > best)) {
            best = patch.z;
            found = true;
        }
    }
    if (G().baseGroundPresent && G().baseGroundZ <= z && (!found || G().baseGroundZ > best)) {
        best = G().baseGroundZ;
        found = true;
    }
    return best;
}

bool HostIsSphereOccupied(const HostVec3& centre, float radius, HostAddress ignored) {
    const sim::Game& game = G();
    for (const sim::Obstacle& obstacle : game.obstacles) {
        if (sim::SpheresMeet(centre, radius, obstacle.centre, obstacle.radius)) return true;
    }
    for (size_t i = 0; i < game.peds.size(); ++i) {
        const sim::Ped& ped = game.peds[i];
        // A ped in a vehicle takes no room of its own; the vehicle's sphere covers it.
        if (!ped.used || ped.vehicle >= 0 || sim::PedAddress(static_cast<int32_t>(i)) == ignored) continue;
        if (sim::SpheresMeet(centre, radius, ped.position, sim::kPedRadius)) return true;
    }
    for (size_t i = 0; i < game.vehicles.size(); ++i) {
        const sim::Vehicle& vehicle = game.vehicles[i];
        if (!vehicle.used || sim::VehicleAddress(static_cast<int32_t>(i)) == ignored) continue;
        if (sim::SpheresMeet(centre, radius, vehicle.position, sim::kVehicleRadius)) return true;
    }
    return false;
}

bool HostHasLineOfSight(const HostVec3& from, const HostVec3& to, bool secondFlag) {
    sim::Game& game = G();
    // The query is recorded before the test, so blocked ones count too. The second flag is stored
    // without affecting the answer.
    ++game.sightQueries;
    game.lastSightQuery = sim::SightQuery{from, to, secondFlag};
    return std::none_of(game.sightBlockers.begin(), game.sightBlockers.end(),
                        [&](const sim::SightBlocker& box) { return sim::SegmentHitsBox(from, to, box); });
}

// A pinhole camera at the camera position facing its heading, level, with a
// focal length of half the screen width (a 90-degree horizontal view).
bool HostWorldToScreen(const HostVec3& world, float& screenX, float& screenY) {
    const sim::Game& game = G();
    const float fx = -std::sin(game.cameraHeading);
    const float fy = std::cos(game.cameraHeading);
    const float dx = world.x - game.cameraPosition.x;
    const float dy = world.y - game.cameraPosition.y;
    const float dz = world.z - game.cameraPosition.z;
    const float depth = dx * fx + dy * fy;
    // Depth runs along the view, so this also turns down points behind the camera. The output
    // arguments stay untouched then.
    if (depth < sim::kNearPlane) return false;
    // At heading 0 this is dx. On a 1920 x 1080 screen, a point 10 m ahead, 5 m right and 2 m up
    // lands at 960 + 480 = 1440 across and 540 - 192 = 348 down.
    const float right = dx * fy - dy * fx;
    const float focal = static_cast<float>(game.screenWidth) / 2.0f;
    screenX = static_cast<float>(game.screenWidth) / 2.0f + focal * right / depth;
    screenY = static_cast<float>(game.screenHeight) / 2.0f - focal * dz / depth;
    return true;
}

int32_t HostScreenWidth() { return G().screenWidth; }

int32_t HostScreenHeight() { return G().screenHeight; }

HostVec3 HostCameraPosition() { return G().cameraPosition; }

void HostFadeCamera(float seconds, int32_t direction) { G().fades.push_back(sim::Fade{seconds, direction}); }

void HostRestoreCameraBehindPlayer() { ++G().cameraRestores; }

bool HostEntranceTransitionBusy() { return G().entranceTransition; }

// The simulated interiors lie where their doors are, so a point needs no
// carrying.
HostVec3 HostOutsideWorldPoint(const HostVec3& point) { return point; }

HostAddress HostPathNodeStore() { return G().pathStorePresent ? sim::kPathStoreAddress : 0; }

// The address is worked out from the area number and is no real pointer; HostReadPathNode turns it
// back into an area. 0 means there is no array.
HostAddress HostPathAreaNodes(HostAddress store, int32_t area) {
    if (store != sim::kPathStoreAddress || area < 0 || area >= kPathAreaCount) return 0;
    if (G().pathAreas[static_cast<size_t>(area)].arrayMissing) return 0;
    return sim::kPathNodesBase + static_cast<uint32_t>(area) * sim::kPathAreaStride;
}

uint32_t HostPathAreaNodeCount(HostAddress store, int32_t area) {
    if (store != sim::kPathStoreAddress || area < 0 || area >= kPathAreaCount) return 0;
    const sim::PathArea& a = G().pathAreas[static_cast<size_t>(area)];
    // A reportedCount of 0 or more overrides the real size, so the count can disagree with the
    // nodes held.
    return a.reportedCount >= 0 ? static_cast<uint32_t>(a.reportedCount) : static_cast<uint32_t>(a.nodes.size());
}

uint32_t HostPathAreaFirstPedNode(HostAddress store, int32_t area) {
    if (store != sim::kPathStoreAddress || area < 0 || area >= kPathAreaCount) return 0;
    return G().pathAreas[static_cast<size_t>(area)].firstPedNode;
}

HostPathNode HostReadPathNode(HostAddress nodes, uint32_t index) {
    const sim::PathArea* area = sim::AreaOfNodes(nodes);
    if (!area || index >= area->nodes.size()) {
        // A read outside the held nodes is tallied and answered with a default node.
        ++G().strayReads;
        return HostPathNode{};
    }
    return area->nodes[index];
}

int32_t HostAddCoordBlip(const HostVec3& point, int32_t display) {
    sim::Game& game = G();
    // A refusal returns before a handle is taken, so it leaves no gap in the numbering.
    if (game.refuseBlips) return -1;
    const int32_t handle = game.nextBlipHandle++;
    game.blips[handle] = sim::Blip{point, display, 0};
    return handle;
}

void HostSetBlipSprite(int32_t handle, int32_t sprite) {
    // Uses find because indexing the map would create a blip for an unknown handle.
    auto it = G().blips.find(handle);
    if (it != G().blips.end()) it->second.sprite = sprite;
}

void HostRemoveBlip(int32_t handle) { G().blips.erase(handle); }

int32_t HostAddPedBlip(int32_t, int32_t pedHandle, int32_t colour, int32_t display) {
    sim::Game& game = G();
    if (game.refuseBlips) return -1;
    const int32_t handle = game.nextBlipHandle++;
    sim::Blip blip;
    blip.display = display;
    blip.pedHandle = pedHandle;
    blip.colour = colour;
    game.blips[handle] = blip;
    return handle;
}

void HostSetBlipColour(int32_t handle, int32_t colour) {
    auto it = G().blips.find(handle);
    if (it != G().blips.end()) it->second.colour = colour;
}

void HostSetBlipDisplay(int32_t handle, int32_t display) {
    auto it = G().blips.find(handle);
    if (it != G().blips.end()) it->second.display = display;
}

// Answers with the straight-line distance in place of a route length, or with the set no-route
// answer when the vehicle is not in use or routes are switched off.
float HostRouteQuery(HostAddress vehicle, const HostVec3& destination) {
    const sim::Vehicle* v = sim::VehicleAt(vehicle);
    if (!v || !v->used || !G().routesFound) return G().noRouteAnswer;
    return std::sqrt(sim::DistanceSquared(v->position, destination));
}

}  // namespace host
