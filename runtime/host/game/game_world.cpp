// The game half of the host seam for world queries (i686 only): ground,
// free space, line of sight, the camera and screen, path nodes, radar blips
// and the route query, each one call or read at its fixed address.
#include <cstdint>
#include <limits>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::ToGame;

namespace {

using FindGroundZFn = float(__cdecl*)(float x, float y, float z, bool* found, uint32_t* hitEntity);
using SphereOccupiedFn = uint32_t(__cdecl*)(ga::GameVector centre, float radius, uint32_t ignored, bool, bool, bool,
                                            bool, bool, bool);
using LineOfSightFn = uint32_t(__cdecl*)(const ga::GameVector* from, const ga::GameVector* to, bool, bool, bool, bool,
                                         bool, bool, bool);
using WorldToScreenFn = uint32_t(__cdecl*)(const ga::GameVector* world, ga::GameVector* screen, float* w, float* h,
                                           bool, bool);
using AddCoordBlipFn = int32_t(__cdecl*)(int32_t type, ga::GameVector point, int32_t, int32_t display, int32_t);
using BlipSpriteFn = void(__cdecl*)(int32_t handle, int32_t sprite);
using RemoveBlipFn = void(__cdecl*)(int32_t handle);
using AddEntityBlipFn = int32_t(__cdecl*)(int32_t type, int32_t entityHandle, int32_t, int32_t display);
using BlipValueFn = void(__cdecl*)(int32_t handle, int32_t value);
using RouteQueryFn = float(__cdecl*)(uint32_t vehicle, const ga::GameVector* destination, int32_t, int32_t);
using BlipIndexFn = int32_t(__cdecl*)(int32_t handle);
using CameraFadeFn = void(__thiscall*)(uint32_t camera, float seconds, int32_t direction);
using CameraRestoreFn = void(__thiscall*)(uint32_t camera);
using OutsidePointFn = void(__cdecl*)(ga::GameVector* point);

constexpr int32_t kCoordBlipType = 4;

}  // namespace

namespace host {

// The height means something only when found is true; the return value alone cannot show a miss.
float HostFindGroundZ(float x, float y, float z, bool& found) {
    // Starts as false, so found stays false unless the game's function sets it.
    bool hit = false;
    const float ground = Function<FindGroundZFn>(ga::kFindGroundZFunction)(x, y, z, &hit, nullptr);
    found = hit;
    return ground;
}

bool HostIsSphereOccupied(const HostVec3& centre, float radius, HostAddress ignored) {
    return Function<SphereOccupiedFn>(ga::kSphereOccupiedFunction)(ToGame(centre), radius, ignored, true, true, true,
                                                                   true, true, false) != 0;
}

// The function takes both points by address, hence the two locals. secondFlag fills the second of
// its seven switches; the rest are fixed.
bool HostHasLineOfSight(const HostVec3& from, const HostVec3& to, bool secondFlag) {
    const ga::GameVector a = ToGame(from);
    const ga::GameVector b = ToGame(to);
    // Only the low byte is the answer: an EAX of 0x12345600 means no line of sight, although the
    // full value is not zero.
    return game_memory::LowByte(
        Function<LineOfSightFn>(ga::kLineOfSightFunction)(&a, &b, true, secondFlag, false, true, true, false, false));
}

// On false, screenX and screenY keep their old values, so test the result before using them.
bool HostWorldToScreen(const HostVec3& world, float& screenX, float& screenY) {
    const ga::GameVector in = ToGame(world);
    ga::GameVector out{0.0f, 0.0f, 0.0f};
    // The call needs somewhere to write these two sizes; they are dropped afterwards.
    float w = 0.0f;
    float h = 0.0f;
    if (!game_memory::LowByte(Function<WorldToScreenFn>(ga::kWorldToScreenFunction)(&in, &out, &w, &h, true, true))) {
        return false;
    }
    screenX = out.x;
    screenY = out.y;
    return true;
}

int32_t HostScreenWidth() { return Read<int32_t>(ga::kScreenWidth); }

int32_t HostScreenHeight() { return Read<int32_t>(ga::kScreenHeight); }

HostVec3 HostCameraPosition() { return game_memory::ReadVector(ga::kCameraPosition); }

// kCameraObject is the address of the camera itself and is passed directly as this, with no
// pointer read first.
void HostFadeCamera(float seconds, int32_t direction) {
    Function<CameraFadeFn>(ga::kCameraFadeFunction)(ga::kCameraObject, seconds, direction);
}

void HostRestoreCameraBehindPlayer() { Function<CameraRestoreFn>(ga::kCameraRestoreFunction)(ga::kCameraObject); }

bool HostEntranceTransitionBusy() { return Read<uint32_t>(ga::kEntranceTransitionDword) != 0; }

// Both functions change the point in place and the second works on what the first left, so their
// order matters. The work is done on a copy, and the caller's point stays unchanged.
HostVec3 HostOutsideWorldPoint(const HostVec3& point) {
    ga::GameVector p = ToGame(point);
    Function<OutsidePointFn>(ga::kOutsidePointFunctionA)(&p);
    Function<OutsidePointFn>(ga::kOutsidePointFunctionB)(&p);
    return HostVec3{p.x, p.y, p.z};
}

// The address of the node store is read afresh on each call. Its result is the store argument of
// the three area functions below, which answer 0 when it is zero.
HostAddress HostPathNodeStore() { return Read<uint32_t>(ga::kPathNodeStoreOperand); }

// The store keeps one 4-byte pointer per area, so area 10 is 40 bytes into the array. The result
// is the nodes argument for HostReadPathNode.
HostAddress HostPathAreaNodes(HostAddress store, int32_t area) {
    if (store == 0 || area < 0 || area >= kPathAreaCount) return 0;
    return Read<uint32_t>(store + ga::kPathAreaNodesOffset + static_cast<uint32_t>(area) * 4);
}

// A bad store or area counts as having no nodes, so a loop up to this count simply does not run.
uint32_t HostPathAreaNodeCount(HostAddress store, int32_t area) {
    if (store == 0 || area < 0 || area >= kPathAreaCount) return 0;
    return Read<uint32_t>(store + ga::kPathAreaNodeCountOffset + static_cast<uint32_t>(area) * 4);
}

// Zero can be a stored value as well as the answer to bad arguments, so check the store and area
// separately where that matters.
uint32_t HostPathAreaFirstPedNode(HostAddress store, int32_t area) {
    if (store == 0 || area < 0 || area >= kPathAreaCount) return 0;
    return Read<uint32_t>(store + ga::kPathAreaFirstPedNodeOffset + static_cast<uint32_t>(area) * 4);
}

// Nodes lie one after another, kPathNodeSize bytes apart. index must be below
// HostPathAreaNodeCount for the same area, since an address alone does not tell where the array
// ends. Coordinates come back as the raw 16-bit values, with no scaling. A zero nodes address
// gives a default node.
HostPathNode HostReadPathNode(HostAddress nodes, uint32_t index) {
    if (nodes == 0) return HostPathNode{};
    const uint32_t node = nodes + index * ga::kPathNodeSize;
    return HostPathNode{Read<int16_t>(node + ga::kPathNodeXOffset), Read<int16_t>(node + ga::kPathNodeYOffset),
                        Read<int16_t>(node + ga::kPathNodeZOffset), Read<uint8_t>(node + ga::kPathNodeLinkByteOffset),
                        Read<uint8_t>(node + ga::kPathNodeKindByteOffset)};
}

// Returns the game's handle for the new blip. Keep it: the sprite, colour, display and remove
// functions all need it.
int32_t HostAddCoordBlip(const HostVec3& point, int32_t display) {
    return Function<AddCoordBlipFn>(ga::kAddCoordBlipFunction)(kCoordBlipType, ToGame(point), 0, display, 0);
}

void HostSetBlipSprite(int32_t handle, int32_t sprite) {
    Function<BlipSpriteFn>(ga::kSetBlipSpriteFunction)(handle, sprite);
}

void HostRemoveBlip(int32_t handle) { Function<RemoveBlipFn>(ga::kRemoveBlipFunction)(handle); }

// The ped is named by its handle, not by the HostAddress used elsewhere in this seam; both are
// plain integers, so a mix-up would still compile.
int32_t HostAddPedBlip(int32_t type, int32_t pedHandle, int32_t colour, int32_t display) {
    return Function<AddEntityBlipFn>(ga::kAddEntityBlipFunction)(type, pedHandle, colour, display);
}

void HostSetBlipColour(int32_t handle, int32_t colour) {
    Function<BlipValueFn>(ga::kSetBlipColourFunction)(handle, colour);
}

void HostSetBlipDisplay(int32_t handle, int32_t display) {
    Function<BlipValueFn>(ga::kSetBlipDisplayFunction)(handle, display);
}

// The game turns a handle into an index, and -1 means that no blip answers to it.
bool HostBlipExists(int32_t handle) { return Function<BlipIndexFn>(ga::kBlipIndexFunction)(handle) != -1; }

float HostRouteQuery(HostAddress vehicle, const HostVec3& destination) {
    // Infinity is greater than any finite result, so a search for the smallest value does not
    // prefer a missing vehicle, as it would with 0.
    if (vehicle == 0) return std::numeric_limits<float>::infinity();
    const ga::GameVector target = ToGame(destination);
    return Function<RouteQueryFn>(ga::kRouteQueryFunction)(vehicle, &target, 0, 1);
}

}  // namespace host
