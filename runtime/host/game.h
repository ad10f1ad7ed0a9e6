// Game half of the host seam: the game's data and functions that the logic
// reads, changes and calls.
//
// Game objects are named by their 32-bit address in the game's process
// (`HostAddress`, 0 = none) in every build: the real implementation
// (runtime/host/game/, i686 only) reads the game's memory at fixed addresses
// and offsets, the simulated game (sim/) hands out synthetic addresses laid
// out the same way (pool objects at their real stride), so the logic that
// validates references does the same arithmetic in both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

using HostAddress = uint32_t;

// Object sizes of the game's pools: a pool object's address is
// objects + index * size.
constexpr uint32_t kPedObjectSize = 1988;
constexpr uint32_t kVehicleObjectSize = 2584;
constexpr uint32_t kEntranceObjectSize = 60;

// A pool header as the game keeps it. `present` is false when the pointer to
// the header is null (the pool does not exist this frame).
struct HostPool {
    bool present = false;
    HostAddress objects = 0;
    HostAddress flags = 0;
    int32_t size = 0;
};

// A point or direction in the game's world, metres; z is up.
struct HostVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One pedestrian path node as the game stores it: coordinates in eighths of a
// metre, the byte whose low 4 bits count the node's links (its bits 0xA0 mark
// kinds of node) and the byte after it (its bits 0x0C mark more kinds).
struct HostPathNode {
    int16_t x8 = 0;
    int16_t y8 = 0;
    int16_t z8 = 0;
    uint8_t linkByte = 0;
    uint8_t kindByte = 0;
};

// The rectangle of an interior entrance: two corners on the ground plane.
struct HostRect {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// The two mask words of one row of the ped-type relation table; each is a bit
// mask over ped types.
struct HostPedTypeMasks {
    uint32_t atPlus12 = 0;
    uint32_t atPlus16 = 0;
};

// --- executable and code ---------------------------------------------------

// Reads or writes bytes of the game's image. Writing code needs the page made
// writable first (OsMakeCodeWritable).
void HostReadCode(uint32_t address, uint8_t* out, size_t size);
void HostWriteCode(uint32_t address, const uint8_t* data, size_t size);

// --- pools -----------------------------------------------------------------

HostPool HostPedPool();                                     // header at 0xB74490
HostPool HostVehiclePool();                                 // header at 0xB74494
HostPool HostEntryExitPool();                               // header at 0x96A7D8
uint8_t HostPoolFlag(const HostPool& pool, int32_t index);  // flag byte of a slot

// --- entities (peds and vehicles) -------------------------------------------

HostAddress HostEntityMatrix(HostAddress entity);       // +0x14, 0 = none
HostVec3 HostEntitySimplePosition(HostAddress entity);  // +0x4, meaningful without a matrix
HostVec3 HostMatrixPosition(HostAddress matrix);        // +0x30
// x and y of the matrix's second row (+0x10, +0x14): the way the entity
// faces, a unit vector on the ground plane; z is returned as 0.
HostVec3 HostMatrixForward(HostAddress matrix);

// --- the player and peds ---------------------------------------------------

HostAddress HostGetPlayerPed();  // 0x56E210(0)
int16_t HostPedModel(HostAddress ped);
uint8_t HostPedArea(HostAddress ped);  // 0 = outdoors
float HostPedHealth(HostAddress ped);
float HostPedMaxHealth(HostAddress ped);  // +0x544
int32_t HostPedType(HostAddress ped);
HostAddress HostPedLastDamager(HostAddress ped);
// Creator states of a ped (+0x484): made by the game's ambient population, or
// kept as a mission ped.
constexpr uint8_t kPedCreatorAmbient = 1;
constexpr uint8_t kPedCreatorMission = 2;
uint8_t HostPedCreator(HostAddress ped);  // +0x484: 1 ambient, 2 mission
bool HostPedInVehicle(HostAddress ped);   // +0x46D bit 0
float HostPedHeading(HostAddress ped);    // +0x558, radians
// The ped's creator state (+0x484), set through the game's own setter
// 0x5E47E0 so that its population bookkeeping follows.
void HostSetPedCreator(HostAddress ped, uint8_t state);
// The game's own answer whether a ped model is female, 0x611490(model).
bool HostIsFemaleModel(int32_t model);
// Fight settings an outing guard neutralises and gives back: the byte at
// +0x473 (bit 0) and the dwords at +0x4E0, +0x4E4, +0x4EC and +0x4F0
// (index 0..3; +0x4E8 is never touched).
constexpr int kPedFightDwordCount = 4;
uint8_t HostPedFightFlagByte(HostAddress ped);
void HostSetPedFightFlagByte(HostAddress ped, uint8_t value);
uint32_t HostPedFightDword(HostAddress ped, int index);
void HostSetPedFightDword(HostAddress ped, int index, uint32_t value);
// The pointer at +0x18, which the game sets once the ped's model is built;
// a secondary task may be given only while it is set.
HostAddress HostPedModelInstance(HostAddress ped);
// Weapon type in one of the 13 weapon slots (+0x5A0, 28 bytes a slot), and
// the current slot byte (+0x718). Slots outside 0..12 read as 0.
int32_t HostPedWeaponType(HostAddress ped, int32_t slot);
uint8_t HostPedCurrentWeaponSlot(HostAddress ped);
// The game's own "this ped is mine" test, 0x5F7F10(ped).
bool HostIsPedReservedByGame(HostAddress ped);
// The game's own ambient conversation: dword 0x969A20 non-zero while it runs,
// 0x9691C0 the ped it talks with.
bool HostNativeConversationActive();
HostAddress HostNativeConversationPartner();
// Its time stamp (dword 0x9691B4, game milliseconds), which the game compares
// to start a new one.
void HostSetNativeConversationStamp(uint32_t gameMs);
// Ends it the game's way: 0x43AB10(), then 0x588BE0(0, 1, 0, 0).
void HostEndNativeConversation();
// The wanted level of the player's wanted record (0x56E230(0), int32 at
// +0x2C); 0 when there is no record.
int32_t HostPlayerWantedLevel();
// Sets the level of the player's wanted record (0x562470 on it); nothing
// happens without a record.
void HostSetPlayerWantedLevel(int32_t level);
// The ped turns its head to the target: 0x5DEE40 on the ped (target, 1, 0),
// then 0x5DF8D0 on the ped (durationMs).
void HostPedLookAt(HostAddress ped, HostAddress target, int32_t durationMs);
// A vehicle's move speed vector (+0x44), game units per frame step.
HostVec3 HostVehicleMoveSpeed(HostAddress vehicle);
// The two hostility masks among the fight dwords (+0x4EC and +0x4F0): bit n
// stands for ped type n, the types the ped treats as enemies.
constexpr int kPedHostilityMaskA = 2;
constexpr int kPedHostilityMaskB = 3;
// The bytes the combat tuner changes and gives back: +0x46E (bits 0x48: the
// ped holds its position while shooting), +0x46F (bit 0x02: it crouches while
// shooting; bit 0x01 is the game's own and only read) and the two combat bytes
// +0x719 and +0x71A that the tuner raises to a floor.
enum PedCombatByte : int {
    PED_STANCE_FLAGS = 0,   // +0x46E
    PED_CROUCH_FLAGS = 1,   // +0x46F
    PED_COMBAT_BYTE_A = 2,  // +0x719
    PED_COMBAT_BYTE_B = 3,  // +0x71A
};
constexpr int kPedCombatByteCount = 4;
uint8_t HostPedCombatByte(HostAddress ped, int which);
void HostSetPedCombatByte(HostAddress ped, int which, uint8_t value);
// Pointer at 0xC0BBE8 to 32 rows of 20 bytes, one per ped type (0 = none),
// and the mask words at +12 and +16 of a row. The caller keeps pedType in
// 0..31.
HostAddress HostPedTypeRelationTable();
HostPedTypeMasks HostPedTypeRelationMasks(HostAddress table, int32_t pedType);

// --- tasks ---------------------------------------------------------------------

// The ped's task manager: its intelligence (+0x47C) + 4; 0 without one.
HostAddress HostPedTaskManager(HostAddress ped);
// Primary slots 0..4 are consecutive task pointers from the manager; the
// secondary slots follow them (secondary slot 4 at +0x24). 0 = empty.
HostAddress HostPrimaryTask(HostAddress taskManager, int32_t slot);
HostAddress HostSecondaryTask(HostAddress taskManager, int32_t slot);
// The task's type id: its virtual function at table offset +0x10.
int32_t HostTaskType(HostAddress task);
// The entity a task acts on (its word at +0xC); 0 for no task.
HostAddress HostTaskTarget(HostAddress task);
// 0x681AF0 on the manager (task or 0, slot, 0) and 0x681B60 on the manager
// (task or 0, slot). A task set into a slot belongs to the game from then on,
// and the game disposes of the task a slot held when the slot is changed.
void HostSetPedTask(HostAddress taskManager, HostAddress task, int32_t slot);
void HostSetSecondaryTask(HostAddress taskManager, HostAddress task, int32_t slot);
// The ped the game's attack task (type 1000) aims at: its word at +0x10;
// 0 for no task.
HostAddress HostAttackTaskTarget(HostAddress task);
// Drops every task the ped runs, the game's way: 0x601420 thiscall on the
// ped's intelligence (1, 0). Nothing happens without an intelligence.
void HostFlushPedTasks(HostAddress ped);
// Lets go of the animation a secondary task plays: when the task's animation
// association (the pointer at task +8) is set, bit 0x02 of the association's
// flag word (+0x2E) is cleared and bits 0x18 are set, so the game blends the
// animation out instead of holding it. Nothing happens without one.
void HostReleaseTaskAnimation(HostAddress task);
// Each of these takes memory for one task object from the game's task
// allocator (0x61A5A0, with the object's size) and builds the task there with
// the game's constructor; 0 when the allocator has no memory. Nothing frees
// such a task but the game after it was set into a slot, so build one only to
// set it at once.
HostAddress HostNewGestureTask(int32_t gestureKind);                    // 0x61A8B0, 32 bytes
HostAddress HostNewTimedTask(int32_t durationMs);                       // 0x48E970, 52 bytes
HostAddress HostNewAttackTask(HostAddress target, int32_t durationMs);  // 0x620E30, 56 bytes
// 0x65C430, 64 bytes: keep `distance` metres from the threat for durationMs.
HostAddress HostNewFleeTask(HostAddress threat, int32_t durationMs, float distance);
// The attack an armed gang member runs on its own target: 0x620E30 with
// (target, duration, 0, 350, 80, 0).
HostAddress HostNewArmedAttackTask(HostAddress target, int32_t durationMs);
// A short jump out of a car's way: 0x65C430 with (threat, 1, 12.0, 3500, 500,
// 1.0), 3500 ms.
HostAddress HostNewDodgeTask(HostAddress threat);
HostAddress HostNewGoToPointTask(const HostVec3& point);  // 0x66EA30, 96 bytes
HostAddress HostNewAttendTask(int32_t durationMs);        // 0x62F310, 32 bytes
// Getting into a vehicle as a passenger through a door (8, 11 or 9 for
// passenger seats 0, 1 and 2), 0x640340 (vehicle, door, 0), 80 bytes; 0
// without a vehicle.
HostAddress HostNewEnterPassengerTask(HostAddress vehicle, int32_t door);
// The eating animation: the animation block "FOOD" (0x4D3940) exists and is
// loaded (its byte +0x10), and holds "EAT_Burger" (0x4D42F0).
bool HostEatAnimationReady();
// Plays "EAT_Burger" of "FOOD" for durationMs: 0x61A990 ("EAT_Burger",
// "FOOD", 0, 4.0, duration, 0, 0, 0, 0), 100 bytes. Ask HostEatAnimationReady
// first.
HostAddress HostNewEatAnimationTask(int32_t durationMs);
// Getting out of the vehicle the ped sits in: 0x63B8C0(vehicle, 0, 0, 1, 0),
// 52 bytes.
HostAddress HostNewLeaveVehicleTask(HostAddress vehicle);

// --- vehicles ------------------------------------------------------------------

int16_t HostVehicleModel(HostAddress vehicle);       // +0x22
HostAddress HostVehicleDriver(HostAddress vehicle);  // +0x460, 0 = none
constexpr int32_t kVehiclePassengerSeats = 8;
HostAddress HostVehiclePassenger(HostAddress vehicle, int32_t seat);  // +0x464, seats 0..7
uint8_t HostVehicleSeatCount(HostAddress vehicle);                    // +0x488, passenger seats
int32_t HostVehicleClass(HostAddress vehicle);                        // +0x590, 0 = an ordinary car
HostAddress HostGetPlayerVehicle();                                   // 0x56E0D0(0, 0)
// The vehicle a ped sits in (+0x58C); meaningful only while HostPedInVehicle.
HostAddress HostPedVehicle(HostAddress ped);
float HostVehicleHealth(HostAddress vehicle);  // +0x4C0, 1000 new
// How the game made the vehicle (+0x4A4): 3 a parked car of the streets.
constexpr uint8_t kVehicleCreatedParked = 3;
uint8_t HostVehicleCreatedBy(HostAddress vehicle);
uint8_t HostVehiclePassengerCount(HostAddress vehicle);  // byte +0x484
uint8_t HostVehiclePedsGettingIn(HostAddress vehicle);   // byte +0x485, peds on their way in
// Status bits: +0x428 bit 0x10 the engine runs, +0x42A bit 0x02 the player
// has owned the car, +0x42D bit 0x02 the engine is broken.
bool HostVehicleEngineOn(HostAddress vehicle);
void HostSetVehicleEngineOn(HostAddress vehicle, bool on);
bool HostVehicleEngineBroken(HostAddress vehicle);
void HostSetVehicleEngineBroken(HostAddress vehicle, bool broken);
bool HostVehicleOwnedByPlayer(HostAddress vehicle);
// The game's route query 0x41CE30(vehicle, &destination, 0, 1); a result
// that is not finite means no route.
float HostRouteQuery(HostAddress vehicle, const HostVec3& destination);

// --- world queries -----------------------------------------------------------

// Ground height below (x, y, z): 0x5696C0(x, y, z, &found, 0). `found` false
// means there is no ground; the height may also come back not finite.
float HostFindGroundZ(float x, float y, float z, bool& found);
// 0x569E20(centre, radius, ignored, 1, 1, 1, 1, 1, 0): true when something
// other than `ignored` occupies the sphere.
bool HostIsSphereOccupied(const HostVec3& centre, float radius, HostAddress ignored);
// 0x56A490(&from, &to, 1, secondFlag, 0, 1, 1, 0, 0): true when the line is
// clear. The flags are the game's; the plug-in varies only the second.
bool HostHasLineOfSight(const HostVec3& from, const HostVec3& to, bool secondFlag);
// 0x70CE30(&world, &screen, &w, &h, 1, 1): false when the point does not
// project; else the screen point in pixels from the top left.
bool HostWorldToScreen(const HostVec3& world, float& screenX, float& screenY);
int32_t HostScreenWidth();      // 0xC17044, pixels
int32_t HostScreenHeight();     // 0xC17048, pixels
HostVec3 HostCameraPosition();  // 0xB6F9CC
// The camera's fade, 0x50AC20 on the camera 0xB6F028 (seconds, direction):
// direction 0 fades to black, 1 back in.
void HostFadeCamera(float seconds, int32_t direction);

// --- path nodes --------------------------------------------------------------

// The path-node store (the dword operand in the game's code at 0x40CA27;
// 0 before the paths load) and, for each of its 64 areas, the node array
// (+0x804 + 4a, 0 while not loaded), the node count (+0xFA4 + 4a) and the
// index of the area's first pedestrian node (+0x10C4 + 4a).
constexpr int32_t kPathAreaCount = 64;
HostAddress HostPathNodeStore();
HostAddress HostPathAreaNodes(HostAddress store, int32_t area);
uint32_t HostPathAreaNodeCount(HostAddress store, int32_t area);
uint32_t HostPathAreaFirstPedNode(HostAddress store, int32_t area);
// Node `index` of an area's node array (28 bytes a node); the caller keeps the
// index below the area's count.
HostPathNode HostReadPathNode(HostAddress nodes, uint32_t index);

// --- radar blips ---------------------------------------------------------------

// A coordinate blip, 0x583820(4, point, 0, display, 0): its handle, -1 when
// the game made none.
int32_t HostAddCoordBlip(const HostVec3& point, int32_t display);
void HostSetBlipSprite(int32_t handle, int32_t sprite);  // 0x583D70
void HostRemoveBlip(int32_t handle);                     // 0x587CE0
// A blip that follows a ped, 0x5839A0(type, the ped's handle, colour,
// display): its handle, -1 when the game made none. The colour is the game's
// third argument, 0 for its default.
int32_t HostAddPedBlip(int32_t type, int32_t pedHandle, int32_t colour, int32_t display);
void HostSetBlipColour(int32_t handle, int32_t colour);    // 0x583AB0(handle, colour index)
void HostSetBlipDisplay(int32_t handle, int32_t display);  // 0x583DB0(handle, display)
// The game still keeps the blip: 0x582870(handle) does not return -1.
bool HostBlipExists(int32_t handle);

// --- clock, pause and story state ------------------------------------------

uint32_t HostGameMilliseconds();  // 0xB7CB84
// True when any of the pause and menu bytes (0xB7CB48, 0xB7CB49, 0xBA67A4)
// is set.
bool HostPausedOrInMenu();
bool HostMissionFlagSet();       // byte 0xB5F851
bool HostMissionFunctionBusy();  // 0x464D50()
bool HostScriptStateBusy();      // dword 0x96AB64 or dword 0x96AB4C not 0
// Dword 0x96A7CC, non-zero while the game still moves the player through an
// entrance.
bool HostEntranceTransitionBusy();
// A point inside an interior carried to where it lies in the outside world:
// 0x40ED80, then 0x40EB70, on the point.
HostVec3 HostOutsideWorldPoint(const HostVec3& point);
// The camera put back behind the player after he was moved: 0x50BAB0 on the
// camera object 0xB6F028.
void HostRestoreCameraBehindPlayer();

// --- pad -------------------------------------------------------------------

HostAddress HostPad0();  // 0x53FB70(0)
uint16_t HostPadLockWord(HostAddress pad);
void HostSetPadLockWord(HostAddress pad, uint16_t value);
// The pad's current state: its first 48 bytes, 24 int16 words (a word above
// 30 counts as pressed). Reads as zeros without a pad; writing needs one.
constexpr size_t kPadWordCount = 24;
using PadWords = std::array<int16_t, kPadWordCount>;
PadWords HostReadPadWords(HostAddress pad);
void HostWritePadWords(HostAddress pad, const PadWords& words);

// --- entrances -------------------------------------------------------------

uint16_t HostEntranceFlags(HostAddress entrance);
void HostSetEntranceFlags(HostAddress entrance, uint16_t flags);
std::array<char, 8> HostEntranceName(HostAddress entrance);  // +0x00, not always terminated
HostRect HostEntranceRect(HostAddress entrance);             // +0x08..+0x14
float HostEntranceZ(HostAddress entrance);                   // +0x18
uint8_t HostEntranceArea(HostAddress entrance);              // +0x32, interior area
HostAddress HostEntranceLink(HostAddress entrance);          // +0x38, 0 = none
HostVec3 HostEntranceExitPoint(HostAddress entrance);        // +0x20, where the player comes out

// --- the game's save file names ----------------------------------------------

// The game's file name of the slot being loaded (char[104] at 0xC15FC8) and
// of the slot being saved (char[260] at 0xC16030), in the ANSI code page and
// NUL-terminated by the game. Copied whole: the caller looks for the
// terminator itself.
constexpr size_t kLoadFileNameSize = 104;
constexpr size_t kSaveFileNameSize = 260;
std::array<char, kLoadFileNameSize> HostLoadFileName();
std::array<char, kSaveFileNameSize> HostSaveFileName();

// --- money, clothes, weather and the game's prompts ------------------------

// A ped's own cash, int16 at +0x756 (the game may hold a negative value).
int16_t HostPedCash(HostAddress ped);
void HostSetPedCash(HostAddress ped, int16_t cash);
// Ammunition of a weapon slot (+0xC of the 28-byte slot); slots outside 0..12
// read as 0.
uint32_t HostPedWeaponAmmo(HostAddress ped, int32_t slot);
// The player's clothes: the 28 words of the block the ped's clothes pointer
// (+0x480) holds at its +4; false when there is no block.
constexpr size_t kClothesWords = 28;
bool HostPedClothesWords(HostAddress ped, std::array<uint32_t, kClothesWords>& out);
// The weather the game blends this frame: rain (0xC81324), fog (0xC81300),
// wind (0xC812F0) and the two sun strengths (0xC812F8, 0xC812E0).
struct HostWeather {
    float rain = 0.0f;
    float fog = 0.0f;
    float wind = 0.0f;
    float sunA = 0.0f;
    float sunB = 0.0f;
};
HostWeather HostCurrentWeather();
// The city a point lies in, 0x572300(point): 0 the country, 1 Los Santos,
// 2 San Fierro, 3 Las Venturas.
int32_t HostCityAt(const HostVec3& point);
// The game's 14 yes/no prompts of peds (28-byte slots at 0x9691E0): the ped
// (+0), the pending prompt word (+0xC) and the prompt state byte (+0x10).
constexpr int32_t kYesNoSlotCount = 14;
struct HostYesNoSlot {
    HostAddress ped = 0;
    uint32_t pending = 0;
    uint8_t state = 0;
};
HostYesNoSlot HostReadYesNoSlot(int32_t slot);
// All 14 slots in one call (the dealer prompts' watch reads them every frame).
void HostReadYesNoSlots(std::array<HostYesNoSlot, kYesNoSlotCount>& out);
void HostWriteYesNoSlot(int32_t slot, uint32_t pending, uint8_t state);
// The game's speech reset after an interrupted prompt: 0x588BE0(0, 1, 0, 0).
void HostResetSpeechPrompt();
// Takes the game's printed text of a key of its own text table off the
// screen when it is shown; nothing happens for a key the table lacks.
void HostRemoveShownGameText(const char* key);

}  // namespace host
