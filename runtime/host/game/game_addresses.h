// Where the game (GTA San Andreas 1.0 US, image based at 0x400000) keeps the
// data and functions the plug-in uses: every absolute address and every field
// offset the real game half of the host seam touches, in one place. Absolute
// addresses are virtual addresses in the game's process; offsets are bytes
// from the start of the object named in the group.
//
// The call sites the hooks redirect live with the hooks (plugin/hooks.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace game_addresses {

// Load address the absolute addresses below assume (the executable is not
// relocated).
inline constexpr uint32_t kImageBase = 0x400000;

// --- pools -------------------------------------------------------------------

// Each of these dwords holds a pointer to a pool header (0 while the pool does
// not exist).
inline constexpr uint32_t kPedPoolPointer = 0xB74490;       // peds
inline constexpr uint32_t kVehiclePoolPointer = 0xB74494;   // vehicles
inline constexpr uint32_t kEntrancePoolPointer = 0x96A7D8;  // interior entrances and exits

// Size in bytes of one object of each pool: object i is at objects + i * size.
inline constexpr uint32_t kPedObjectSize = 1988;
inline constexpr uint32_t kVehicleObjectSize = 2584;
inline constexpr uint32_t kEntranceObjectSize = 60;

// The head of a pool as it lies in game memory. Pointers are plain 32-bit
// numbers so the layout is the same whatever compiles it.
struct PoolHeader {
    uint32_t objects;  // first object of the pool
    uint32_t flags;    // one flag byte per slot, same indexing as the objects
    int32_t size;      // number of slots
};
static_assert(sizeof(PoolHeader) == 12);
static_assert(offsetof(PoolHeader, objects) == 0);
static_assert(offsetof(PoolHeader, flags) == 4);
static_assert(offsetof(PoolHeader, size) == 8);

// Flag byte of a slot: bit 7 set = the slot is free; otherwise the byte is the
// generation of the object living there.
inline constexpr uint8_t kPoolSlotFreeBit = 0x80;

// A vector as the game passes and stores it: three floats, metres.
struct GameVector {
    float x;
    float y;
    float z;
};
static_assert(sizeof(GameVector) == 12);

// --- functions (all cdecl) ---------------------------------------------------

// Ped* (int playerIndex): the player's ped, called with 0.
inline constexpr uint32_t kFindPlayerPedFunction = 0x56E210;
// Pad* (int padIndex): pad 0 is the player's controls.
inline constexpr uint32_t kGetPadFunction = 0x53FB70;
// bool (): the game's own "a story mission is running" test; the result is
// only in AL, the rest of EAX is whatever the function left there.
inline constexpr uint32_t kMissionBusyFunction = 0x464D50;

// bool (Ped*): the game keeps this ped for itself (result in AL).
inline constexpr uint32_t kPedReservedByGameFunction = 0x5F7F10;
// Vehicle* (int, int): the player's vehicle, called with (0, 0).
inline constexpr uint32_t kFindPlayerVehicleFunction = 0x56E0D0;
// float (Vehicle*, GameVector* destination, int 0, int 1): the route query;
// a result that is not finite means no route.
inline constexpr uint32_t kRouteQueryFunction = 0x41CE30;
// float (float x, float y, float z, bool* found, Entity** 0): ground height
// below the point.
inline constexpr uint32_t kFindGroundZFunction = 0x5696C0;
// Entity* (GameVector centre by value, float radius, Entity* ignored, bool x5,
// bool): what occupies the sphere, 0 when free.
inline constexpr uint32_t kSphereOccupiedFunction = 0x569E20;
// bool (GameVector* from, GameVector* to, bool x7): the line is clear (AL).
inline constexpr uint32_t kLineOfSightFunction = 0x56A490;
// bool (GameVector* world, GameVector* screen, float* w, float* h, bool,
// bool): the point projects onto the screen (AL); screen x, y in pixels.
inline constexpr uint32_t kWorldToScreenFunction = 0x70CE30;
// int (int type 4, GameVector point by value, int 0, int display, int 0): a
// coordinate blip's handle, -1 when none.
inline constexpr uint32_t kAddCoordBlipFunction = 0x583820;
// void (int handle, int sprite).
inline constexpr uint32_t kSetBlipSpriteFunction = 0x583D70;
// void (int handle).
inline constexpr uint32_t kRemoveBlipFunction = 0x587CE0;
// int (int type, int entity handle, int 0, int display): a blip that follows
// an entity (type 2 a ped); -1 when none.
inline constexpr uint32_t kAddEntityBlipFunction = 0x5839A0;
// void (int handle, int colour index).
inline constexpr uint32_t kSetBlipColourFunction = 0x583AB0;
// void (int handle, int display): 1 shows it on the radar.
inline constexpr uint32_t kSetBlipDisplayFunction = 0x583DB0;
// int (int handle): the blip's index, -1 when the game no longer keeps it.
inline constexpr uint32_t kBlipIndexFunction = 0x582870;
// void* (unsigned size): memory for one task object, 0 when none is left.
inline constexpr uint32_t kAllocTaskFunction = 0x61A5A0;

// --- tasks (thiscall on the task manager or on fresh task memory) ------------

// void (Task* task or 0, int slot, int 0): sets a primary slot.
inline constexpr uint32_t kSetPedTaskFunction = 0x681AF0;
// void (Task* task or 0, int slot): sets a secondary slot.
inline constexpr uint32_t kSetSecondaryTaskFunction = 0x681B60;
// Offset of the type function in a task's virtual table: int () const.
inline constexpr uint32_t kTaskTypeVirtualOffset = 0x10;
// Byte offsets in a task manager of primary slot 0 and secondary slot 0.
inline constexpr uint32_t kPrimaryTaskSlotsOffset = 0x00;
inline constexpr uint32_t kSecondaryTaskSlotsOffset = 0x14;
inline constexpr int32_t kPrimaryTaskSlotCount = 5;
inline constexpr int32_t kSecondaryTaskSlotCount = 5;

// The target ped of the game's attack task (type 1000).
inline constexpr uint32_t kAttackTaskTargetOffset = 0x10;
// void (bool 1, bool 0), thiscall on a ped's intelligence: drops its tasks.
inline constexpr uint32_t kFlushPedTasksFunction = 0x601420;
// A secondary task's animation association (pointer at task +8, 0 = none)
// and the association's 16-bit flag word; the bits cleared and set to let the
// animation blend out.
inline constexpr uint32_t kTaskAnimationOffset = 0x08;
inline constexpr uint32_t kAnimationFlagsOffset = 0x2E;
inline constexpr uint16_t kAnimationFlagsCleared = 0x02;
inline constexpr uint16_t kAnimationFlagsSet = 0x18;
// Task constructors and the size of the object each builds. The arguments
// after the object are passed as the game's own callers pass them; only the
// ones the plug-in chooses are parameters of the seam.
// (0, gesture kind, 4.0, 0)
inline constexpr uint32_t kGestureTaskConstructor = 0x61A8B0;
inline constexpr uint32_t kGestureTaskSize = 32;
// (duration ms)
inline constexpr uint32_t kTimedTaskConstructor = 0x48E970;
inline constexpr uint32_t kTimedTaskSize = 52;
// (target ped, duration ms, 0, 0, 100, 0); an armed gang member's own attack
// passes (target ped, duration ms, 0, 350, 80, 0)
inline constexpr uint32_t kAttackTaskConstructor = 0x620E30;
inline constexpr uint32_t kAttackTaskSize = 56;
// (threat ped, 1, 45.0, duration ms, 1000, 1.0); the dodge out of a car's
// way passes (threat ped, 1, 12.0, 3500, 500, 1.0)
inline constexpr uint32_t kFleeTaskConstructor = 0x65C430;
inline constexpr uint32_t kFleeTaskSize = 64;
// (4, GameVector* point, 2.0, 3.0, 2.0, 0, -1, 1)
inline constexpr uint32_t kGoToPointTaskConstructor = 0x66EA30;
inline constexpr uint32_t kGoToPointTaskSize = 96;
// (duration ms, 0, 0, 4.0)
inline constexpr uint32_t kAttendTaskConstructor = 0x62F310;
inline constexpr uint32_t kAttendTaskSize = 32;
// (vehicle, door, 0): getting in as a passenger.
inline constexpr uint32_t kEnterPassengerTaskConstructor = 0x640340;
inline constexpr uint32_t kEnterPassengerTaskSize = 80;
// (Vehicle* vehicle): getting in as the driver.
inline constexpr uint32_t kEnterAsDriverTaskConstructor = 0x6402F0;
inline constexpr uint32_t kEnterAsDriverTaskSize = 80;
// (animation name, block name, 0, 4.0, duration ms, 0, 0, 0, 0): plays one
// animation in a secondary slot.
inline constexpr uint32_t kAnimationTaskConstructor = 0x61A990;
inline constexpr uint32_t kAnimationTaskSize = 100;
// AnimBlock* (const char* name), cdecl: an animation block by name, 0 none;
// its byte +0x10 is set once the block is loaded.
inline constexpr uint32_t kAnimationBlockFunction = 0x4D3940;
inline constexpr uint32_t kAnimationBlockLoadedOffset = 0x10;
// Animation* (const char* name, AnimBlock* block), cdecl: 0 when not in it.
inline constexpr uint32_t kBlockAnimationFunction = 0x4D42F0;
// (Vehicle* vehicle, 0, 0, 1, 0): getting out of the vehicle.
inline constexpr uint32_t kLeaveVehicleTaskConstructor = 0x63B8C0;
inline constexpr uint32_t kLeaveVehicleTaskSize = 52;

// --- the camera --------------------------------------------------------------

// The camera object; its fade method 0x50AC20 is void (float seconds, short
// direction), direction 0 to black and 1 back in.
inline constexpr uint32_t kCameraObject = 0xB6F028;
inline constexpr uint32_t kCameraFadeFunction = 0x50AC20;
inline constexpr uint32_t kCameraPosition = 0xB6F9CC;  // GameVector
// Thiscall on the camera object (): the camera back behind the player after
// he was moved.
inline constexpr uint32_t kCameraRestoreFunction = 0x50BAB0;
// int32 screen size in pixels.
inline constexpr uint32_t kScreenWidth = 0xC17044;
inline constexpr uint32_t kScreenHeight = 0xC17048;

// --- the game's own conversation and ped-type relations ----------------------

// Dword, non-zero while the game runs its own ambient conversation; the
// pointer to the ped it talks with.
inline constexpr uint32_t kNativeConversationActive = 0x969A20;
inline constexpr uint32_t kNativeConversationPartner = 0x9691C0;
inline constexpr uint32_t kNativeConversationStamp = 0x9691B4;        // dword, game ms
inline constexpr uint32_t kEndNativeConversationFunction = 0x43AB10;  // cdecl ()
inline constexpr uint32_t kResetNativeSpeechFunction = 0x588BE0;      // cdecl (0, 1, 0, 0)
// The game's text table and its lookup (thiscall on the table, key ->
// wide text or 0), and the call that takes a printed text off the screen.
inline constexpr uint32_t kGameTextTable = 0xC1B340;
inline constexpr uint32_t kGameTextLookupFunction = 0x6A0050;
inline constexpr uint32_t kRemoveShownTextFunction = 0x69EA30;  // cdecl (wide text)
// The word of a task naming the entity it acts on.
inline constexpr uint32_t kTaskTargetOffset = 0x0C;
inline constexpr uint32_t kFindPlayerWantedFunction = 0x56E230;  // cdecl (0) -> wanted record
inline constexpr uint32_t kWantedLevelOffset = 0x2C;             // int32 in the wanted record
inline constexpr uint32_t kSetWantedLevelFunction = 0x562470;    // thiscall on the record (int level)
// Thiscall on a ped: turn the head to an entity (Entity* target, bool 1,
// bool 0), then keep looking for a time (int ms).
inline constexpr uint32_t kPedLookAtFunction = 0x5DEE40;
inline constexpr uint32_t kPedLookTimerFunction = 0x5DF8D0;
inline constexpr uint32_t kVehicleMoveSpeedOffset = 0x44;  // 3 floats
// Pointer to 32 rows of 20 bytes, one per ped type; dword masks over ped
// types at +12 and +16 of a row.
inline constexpr uint32_t kPedTypeRelationTablePointer = 0xC0BBE8;
inline constexpr uint32_t kPedTypeRelationRowSize = 20;
inline constexpr uint32_t kPedTypeRelationMaskA = 12;
inline constexpr uint32_t kPedTypeRelationMaskB = 16;

// --- path nodes --------------------------------------------------------------

// The game's code holds the address of the path-node store as the dword
// operand at this address.
inline constexpr uint32_t kPathNodeStoreOperand = 0x40CA27;
// Per-area arrays of the store, 4 bytes an area.
inline constexpr uint32_t kPathAreaNodesOffset = 0x804;
inline constexpr uint32_t kPathAreaNodeCountOffset = 0xFA4;
inline constexpr uint32_t kPathAreaFirstPedNodeOffset = 0x10C4;
// A node: int16 x, y, z in eighths of a metre; the link byte; the kind byte.
inline constexpr uint32_t kPathNodeSize = 28;
inline constexpr uint32_t kPathNodeXOffset = 0x8;
inline constexpr uint32_t kPathNodeYOffset = 0xA;
inline constexpr uint32_t kPathNodeZOffset = 0xC;
inline constexpr uint32_t kPathNodeLinkByteOffset = 0x18;
inline constexpr uint32_t kPathNodeKindByteOffset = 0x19;

// --- entity fields (peds and vehicles) ---------------------------------------

inline constexpr uint32_t kEntitySimplePositionOffset = 0x4;  // GameVector, when there is no matrix
inline constexpr uint32_t kEntityMatrixOffset = 0x14;         // pointer, 0 = none
// Matrix fields: the second row (the way the entity faces) and the position.
inline constexpr uint32_t kMatrixForwardOffset = 0x10;
inline constexpr uint32_t kMatrixPositionOffset = 0x30;

// --- ped fields (offsets from the ped) ----------------------------------------

inline constexpr uint32_t kPedModelOffset = 0x22;          // int16 model index
inline constexpr uint32_t kPedAreaOffset = 0x2F;           // uint8 area, 0 = outdoors
inline constexpr uint32_t kPedHealthOffset = 0x540;        // float health points
inline constexpr uint32_t kPedMaxHealthOffset = 0x544;     // float, the most health it may have
inline constexpr uint32_t kPedVehicleOffset = 0x58C;       // Vehicle* while in a vehicle
inline constexpr uint32_t kPedTypeOffset = 0x598;          // int32 ped type
inline constexpr uint32_t kPedLastDamagerOffset = 0x764;   // pointer to the entity that last damaged it
inline constexpr uint32_t kPedModelInstanceOffset = 0x18;  // pointer, set once the model is built
inline constexpr uint32_t kPedInVehicleOffset = 0x46D;     // bit 0: in a vehicle
inline constexpr uint32_t kPedIntelligenceOffset = 0x47C;  // pointer, 0 = none
inline constexpr uint32_t kTaskManagerInIntelligence = 4;  // the task manager's offset in it
inline constexpr uint32_t kPedCreatorOffset = 0x484;       // uint8: 1 ambient, 2 mission
inline constexpr uint32_t kPedHeadingOffset = 0x558;       // float, radians
inline constexpr uint32_t kPedFightFlagOffset = 0x473;     // uint8, bit 0 touched by the outing guard
// The four fight dwords the outing guard zeroes (+0x4E8 is left alone).
inline constexpr uint32_t kPedFightDwordOffsets[4] = {0x4E0, 0x4E4, 0x4EC, 0x4F0};
inline constexpr uint32_t kSetPedCreatorFunction = 0x5E47E0;  // thiscall on the ped (state)
inline constexpr uint32_t kIsFemaleModelFunction = 0x611490;  // cdecl (model) -> bool in AL
// Bytes of the combat tuner, in the order of host::PedCombatByte: two flag
// bytes and the two combat bytes after the current weapon slot.
inline constexpr uint32_t kPedCombatByteOffsets[4] = {0x46E, 0x46F, 0x719, 0x71A};
inline constexpr uint32_t kPedWeaponSlotsOffset = 0x5A0;  // 13 slots, weapon type first
inline constexpr uint32_t kPedWeaponSlotSize = 28;
inline constexpr int32_t kPedWeaponSlotCount = 13;
inline constexpr uint32_t kPedCurrentWeaponSlotOffset = 0x718;  // uint8

// --- vehicle fields (offsets from the vehicle) --------------------------------

inline constexpr uint32_t kVehicleModelOffset = 0x22;        // int16 model index
inline constexpr uint32_t kVehicleDriverOffset = 0x460;      // Ped*
inline constexpr uint32_t kVehiclePassengersOffset = 0x464;  // 8 Ped*
inline constexpr int32_t kVehiclePassengerSlots = 8;
inline constexpr uint32_t kVehicleSeatCountOffset = 0x488;       // uint8 passenger seats
inline constexpr uint32_t kVehicleClassOffset = 0x590;           // int32, 0 = ordinary car
inline constexpr uint32_t kVehicleHealthOffset = 0x4C0;          // float, 1000 for a new car
inline constexpr uint32_t kVehicleCreatedByOffset = 0x4A4;       // uint8, 3 = parked car
inline constexpr uint32_t kVehiclePassengerCountOffset = 0x484;  // uint8
inline constexpr uint32_t kVehicleGettingInOffset = 0x485;       // uint8, peds on their way in
inline constexpr uint32_t kVehicleEngineOnOffset = 0x428;        // uint8, bit 0x10
inline constexpr uint8_t kVehicleEngineOnBit = 0x10;
inline constexpr uint32_t kVehicleOwnedOffset = 0x42A;  // uint8, bit 0x02: the player owned it
inline constexpr uint8_t kVehicleOwnedBit = 0x02;
inline constexpr uint32_t kVehicleEngineBrokenOffset = 0x42D;  // uint8, bit 0x02
inline constexpr uint8_t kVehicleEngineBrokenBit = 0x02;

// --- clock, pause and story state -------------------------------------------

// uint32 game time in milliseconds; stands still while the game is paused.
inline constexpr uint32_t kGameMilliseconds = 0xB7CB84;
// Bytes, non-zero while the game is paused by the player, paused by the game
// itself, and while the front-end menu is up.
inline constexpr uint32_t kUserPauseByte = 0xB7CB48;
inline constexpr uint32_t kCodePauseByte = 0xB7CB49;
inline constexpr uint32_t kMenuActiveByte = 0xBA67A4;
// Byte, non-zero while a story mission is flagged as running.
inline constexpr uint32_t kMissionFlagByte = 0xB5F851;
// Dwords of the script machinery, each non-zero while scripts hold the game.
inline constexpr uint32_t kScriptBusyDwordA = 0x96AB64;
inline constexpr uint32_t kScriptBusyDwordB = 0x96AB4C;

// --- pad fields (offsets from the pad) --------------------------------------

// uint16 lock word of the pad, read and set as a whole.
inline constexpr uint32_t kPadLockWordOffset = 0x10E;
// The current state: 24 int16 words from the pad's start (48 bytes).
inline constexpr uint32_t kPadCurrentWordsOffset = 0x00;

// --- entrance fields (offsets from the entrance) ----------------------------

inline constexpr uint32_t kEntranceNameOffset = 0x00;  // 8 characters
inline constexpr uint32_t kEntranceNameSize = 8;
inline constexpr uint32_t kEntranceRectOffset = 0x08;   // floats x1, y1, x2, y2
inline constexpr uint32_t kEntranceZOffset = 0x18;      // float
inline constexpr uint32_t kEntranceExitOffset = 0x20;   // GameVector, where the player comes out
inline constexpr uint32_t kEntranceFlagsOffset = 0x30;  // uint16 flag bits
inline constexpr uint32_t kEntranceAreaOffset = 0x32;   // uint8 interior area
inline constexpr uint32_t kEntranceLinkOffset = 0x38;   // pointer to the linked entrance, 0 = none

// --- overlay: screen drawing, the text printer, voice volume -----------------

// uint8 audio volume of the game's options, 0 (silent) .. 127 (full).
inline constexpr uint32_t kAudioVolumeByte = 0xBA6797;
// IDirect3DDevice9* the game renders with (0 before the device exists).
inline constexpr uint32_t kDirect3DDevicePointer = 0xC97C28;
// uint8 hour and minute of the game's clock.
inline constexpr uint32_t kClockHourByte = 0xB70153;
inline constexpr uint32_t kClockMinuteByte = 0xB70152;
// Dword, non-zero while the game moves the player through an entrance.
inline constexpr uint32_t kEntranceTransitionDword = 0x96A7CC;
// cdecl (GameVector* point), in this order: a point inside an interior carried
// to the outside world.
inline constexpr uint32_t kOutsidePointFunctionA = 0x40ED80;
inline constexpr uint32_t kOutsidePointFunctionB = 0x40EB70;
// float (uint16 stat id, in a 32-bit stack slot): a player statistic.
inline constexpr uint32_t kPlayerStatFunction = 0x558E40;
// void (uint8 hour, uint8 minute, uint8 0), cdecl: sets the game's clock.
inline constexpr uint32_t kSetGameClockFunction = 0x52D150;
// void (int 1), cdecl: the calendar moves on a day.
inline constexpr uint32_t kAdvanceGameDayFunction = 0x52D0B0;
// void (const float* {left, bottom, right, top}, const uint8_t* {R, G, B, A}):
// fills a screen rectangle, pixels.
inline constexpr uint32_t kDrawRectangleFunction = 0x727B60;

// The game's text state: font, scale, colour, alignment and wrap of the texts
// it prints next.
inline constexpr uint32_t kTextState = 0xC71A54;
inline constexpr uint32_t kTextStateSize = 124;
// The text setup functions (cdecl, each called once, in this order) that give
// the text state the overlay's settings: one 32-bit integer, two of them, one
// float, or the float right edge (pixels) where printed lines wrap.
enum class TextSetupArgument : uint8_t { Integer, IntegerPair, Float, WrapX };
struct TextSetupCall {
    uint32_t function;
    TextSetupArgument argument;
    float value;
};
inline constexpr TextSetupCall kOverlayTextSetup[] = {
    {0x719490, TextSetupArgument::Integer, 2.0f},     {0x719610, TextSetupArgument::Integer, 1.0f},
    {0x7195C0, TextSetupArgument::IntegerPair, 0.0f}, {0x719600, TextSetupArgument::Integer, 0.0f},
    {0x7195B0, TextSetupArgument::Integer, 1.0f},     {0x719570, TextSetupArgument::Integer, 0.0f},
    {0x719590, TextSetupArgument::Integer, 0.0f},     {0x719420, TextSetupArgument::Integer, 0.0f},
    {0x719500, TextSetupArgument::Float, 255.0f},     {0x7194D0, TextSetupArgument::WrapX, 0.0f},
};
// void (): prints the texts queued since the last flush.
inline constexpr uint32_t kFlushTextFunction = 0x71A210;
// void (float x, float y): the font's scale.
inline constexpr uint32_t kSetTextScaleFunction = 0x719380;
// float (const char* text, int 1, int 0): the text's width in pixels.
inline constexpr uint32_t kTextWidthFunction = 0x71A0E0;
// void ({R, G, B, A} by value, one 32-bit stack slot): the text colour.
inline constexpr uint32_t kSetTextColourFunction = 0x719430;
// void (float x, float y, const char* text): queues a text at a screen point.
inline constexpr uint32_t kPrintTextFunction = 0x71A700;

// --- the pause menu ------------------------------------------------------------

// Fields of the menu manager (the object the page draw and input run on).
inline constexpr uint32_t kMenuPageOffset = 0x15D;        // uint8 current page
inline constexpr uint32_t kMenuSelectedRowOffset = 0x54;  // int32 selected row
// void (int argument), this-call on the menu manager: draws the current page.
inline constexpr uint32_t kMenuPageDrawFunction = 0x5794A0;
// void (int8 direction, uint8* result, uint8 accept), this-call on the menu
// manager: the menu's input.
inline constexpr uint32_t kMenuInputFunction = 0x576FE0;
// The text state of the next print, as the menu's code set it.
inline constexpr uint32_t kTextColourBytes = 0xC71A60;  // R, G, B, A
inline constexpr uint32_t kTextScaleFloat = 0xC71A68;
inline constexpr uint32_t kTextCentreByte = 0xC71A79;
inline constexpr uint32_t kTextRightAlignByte = 0xC71A7A;

// --- radar and HUD ---------------------------------------------------------------

// void (int blip index, int argument): draws one radar blip.
inline constexpr uint32_t kDrawRadarBlipFunction = 0x586D60;
// void (float* {left, bottom, right, top}, uint8* {R, G, B, A}), this-call on
// the sprite, popping its two arguments: draws the sprite.
inline constexpr uint32_t kDrawSpriteFunction = 0x728350;
// uint8 (): whether the HUD shows the player's stats; its answer byte.
inline constexpr uint32_t kHudStatsFunction = 0x589650;
inline constexpr uint32_t kHudStatsAnswerByte = 0xBAB1DE;

// --- money, clothes, weather and the game's prompts ---------------------------

inline constexpr uint32_t kPedCashOffset = 0x756;       // int16
inline constexpr uint32_t kWeaponSlotAmmoOffset = 0xC;  // uint32 in a weapon slot
inline constexpr uint32_t kPedClothesOffset = 0x480;    // pointer; its +4 points at 28 words
inline constexpr uint32_t kClothesBlockPointerOffset = 4;
// Floats of the blended weather.
inline constexpr uint32_t kWeatherRain = 0xC81324;
inline constexpr uint32_t kWeatherFog = 0xC81300;
inline constexpr uint32_t kWeatherWind = 0xC812F0;
inline constexpr uint32_t kWeatherSunA = 0xC812F8;
inline constexpr uint32_t kWeatherSunB = 0xC812E0;
// int (GameVector* point): the city (level) a point lies in.
inline constexpr uint32_t kCityAtFunction = 0x572300;
// The peds' yes/no prompts: 14 slots of 28 bytes.
inline constexpr uint32_t kYesNoSlots = 0x9691E0;
inline constexpr uint32_t kYesNoSlotSize = 28;
inline constexpr uint32_t kYesNoPedOffset = 0x0;
inline constexpr uint32_t kYesNoPendingOffset = 0xC;
inline constexpr uint32_t kYesNoStateOffset = 0x10;

}  // namespace game_addresses
