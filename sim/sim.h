// The simulated game and platform: one process-wide game, reset between
// tests, that the logic reaches through the same seam as the real game.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/host/hook_glue.h"

namespace sim {

// --- the game ---------------------------------------------------------------

// Synthetic addresses of the simulated image. Pool objects lie at their real
// stride from their pool's base, so reference checks do the game's arithmetic.
constexpr uint32_t kPedObjectsBase = 0x08000000;
constexpr uint32_t kVehicleObjectsBase = 0x09000000;
constexpr uint32_t kEntranceObjectsBase = 0x0A000000;
constexpr uint32_t kPedFlagsBase = 0x0C000000;
constexpr uint32_t kVehicleFlagsBase = 0x0C100000;
constexpr uint32_t kEntranceFlagsBase = 0x0C200000;
constexpr uint32_t kPedMatricesBase = 0x0D000000;  // one matrix per slot
constexpr uint32_t kVehicleMatricesBase = 0x0D100000;
constexpr uint32_t kMatrixStride = 0x40;
constexpr uint32_t kTaskManagersBase = 0x0E000000;  // one task manager per ped slot
constexpr uint32_t kTaskManagerStride = 0x40;
constexpr uint32_t kTaskObjectsBase = 0x20000000;  // task objects, one per stride
constexpr uint32_t kTaskObjectStride = 0x100;
constexpr uint32_t kPadAddress = 0x0B7D0000;
constexpr uint32_t kPathStoreAddress = 0x0B800000;
constexpr uint32_t kRelationTableAddress = 0x0B810000;
constexpr uint32_t kPathNodesBase = 0x40000000;  // area a's nodes at base + a * stride
constexpr uint32_t kPathAreaStride = 0x00200000;
constexpr int32_t kPedPoolSize = 140;
constexpr int32_t kVehiclePoolSize = 110;
constexpr int32_t kEntrancePoolSize = 400;
constexpr int32_t kWeaponSlots = 13;
constexpr int32_t kTaskSlots = 5;  // primary slots 0..4, and as many secondary
// Stock targets of the sites whose previous target may be anything.
constexpr uint32_t kStockFrameStep = 0x53BF70;
constexpr uint32_t kStockRender = 0x53E7A0;
constexpr uint32_t kStockPadUpdate = 0x541DD0;
constexpr uint32_t kStockRestart = 0x53C680;
// Where the glue's entries lie in the simulated plug-in module.
constexpr uint32_t kHookEntryBase = 0x10001000;

// Headings are radians about z; heading 0 faces +y, and an entity with heading
// h faces (-sin h, cos h), as the game's matrices do.
struct Ped {
    bool used = false;
    uint8_t generation = 0;
    int16_t model = 0;
    uint8_t area = 0;
    float health = 100.0f;
    float maxHealth = 100.0f;
    int32_t type = 4;
    host::HostAddress lastDamager = 0;
    uint8_t creator = 1;  // 1 ambient, 2 mission
    host::HostVec3 position;
    float heading = 0.0f;
    bool hasMatrix = true;  // without one the game reads the simple position
    int32_t vehicle = -1;   // vehicle slot while sitting in one
    bool hasIntelligence = true;
    bool modelInstance = true;  // the +0x18 pointer is set
    bool hostReserved = false;  // the game keeps this ped for itself
    std::array<int32_t, kWeaponSlots> weapons{};
    uint8_t currentWeaponSlot = 0;
    std::array<host::HostAddress, kTaskSlots> primaryTasks{};
    std::array<host::HostAddress, kTaskSlots> secondaryTasks{};
    uint8_t fightFlagByte = 0;
    std::array<uint32_t, host::kPedFightDwordCount> fightDwords{};
    // +0x46E, +0x46F, +0x719, +0x71A in the order of host::PedCombatByte.
    std::array<uint8_t, host::kPedCombatByteCount> combatBytes{};
    // The plug-in's writes to the behaviour fields it must give back: the
    // four combat bytes, then the two hostility masks (fields 0..5). For each,
    // the bits the plug-in owns as the game had them before the plug-in's
    // first write (or as the game changed them since), and the value the
    // plug-in wrote last.
    struct PluginWrite {
        bool written = false;
        uint32_t gameBits = 0;
        uint32_t lastWritten = 0;
    };
    std::array<PluginWrite, 6> pluginWrites{};
    uint32_t creatorChanges = 0;       // calls of the game's creator setter
    host::HostAddress lookTarget = 0;  // what the ped turned its head to
    int32_t lookMs = 0;
    int16_t cash = 0;  // the ped's own money
    std::array<uint32_t, kWeaponSlots> ammo{};
    bool hasClothes = false;  // a clothes block (the player's)
    std::array<uint32_t, host::kClothesWords> clothes{};
    float armour = 0.0f;
};

struct Vehicle {
    bool used = false;
    uint8_t generation = 0;
    int16_t model = 400;
    host::HostVec3 position;
    float heading = 0.0f;
    bool hasMatrix = true;
    int32_t driver = -1;  // ped slot
    std::array<int32_t, 8> passengers{-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t seatCount = 3;      // passenger seats
    uint8_t gettingIn = 0;      // peds on their way in
    bool seatsBlocked = false;  // the game lets nobody take a seat
    int32_t vehicleClass = 0;
    host::HostVec3 moveSpeed;
    float health = 1000.0f;
    uint8_t createdBy = host::kVehicleCreatedParked;  // how the game made it
    bool engineOn = false;
    bool engineBroken = false;
    bool ownedByPlayer = false;
    bool seatsLocked = false;    // the car takes no more passengers
    bool halted = false;         // told to stop where it is
    bool madeForPlugin = false;  // created at the plug-in's request
    bool handedBack = false;     // given back to the game's bookkeeping
};

struct Entrance {
    bool used = false;
    uint8_t generation = 0;
    std::string name;  // at most 8 characters are kept
    host::HostRect rect;
    float z = 0.0f;
    uint16_t flags = 0;
    uint8_t area = 0;
    int32_t link = -1;  // entrance slot of the linked entrance
    // Where the player comes out; the simulated interiors lie where their
    // doors are, so a stock house's inside exit is its door.
    host::HostVec3 exitPoint;
};

// Who made a task object.
enum class TaskKind : uint8_t {
    Game,
    Gesture,
    Timed,
    Attack,
    Flee,
    GoToPoint,
    Attend,
    EnterAsDriver,
    EnterPassenger,
    EatAnimation,
    LeaveVehicle
};

// Task type ids the simulated constructors give their tasks: none of them is a
// type the plug-in may overwrite.
constexpr int32_t kGestureTaskType = 1301;
constexpr int32_t kTimedTaskType = 1302;
constexpr int32_t kAttackTaskType = 1303;
constexpr int32_t kFleeTaskType = 1304;
constexpr int32_t kGoToPointTaskType = 1305;
constexpr int32_t kAttendTaskType = 1306;
constexpr int32_t kEnterAsDriverTaskType = 1308;
// A ped getting in as the driver sits down after this long (ms of its task).
constexpr uint32_t kEnterCarMs = 1500;
constexpr int32_t kEnterPassengerTaskType = 1311;
constexpr int32_t kEatAnimationTaskType = 1312;
// A ped getting in as a passenger sits down this long after the task starts
// (with tasksRun), when its door's seat is free.
constexpr uint32_t kBoardingMs = 2000;
// The game's doors of passenger seats 0, 1 and 2.
constexpr std::array<int32_t, 3> kPassengerSeatDoors{8, 11, 9};
constexpr int32_t kLeaveVehicleTaskType = 1313;
// Getting out of a car takes a simulated ped this long (ms).
constexpr uint32_t kAlightingMs = 1000;

struct Task {
    TaskKind kind = TaskKind::Game;
    int32_t type = -1;
    uint32_t size = 0;             // bytes taken from the task allocator
    int32_t argument = 0;          // gesture kind, duration in ms or door
    host::HostAddress target = 0;  // attack target, flee threat or the car to get into
    host::HostVec3 point;          // go-to point
    // The constructor's arguments after the duration, as it was given them
    // (attack: 0, 0, 100, 0 or 0, 350, 80, 0; flee: 1, distance, 1000 or 500,
    // 1.0).
    std::array<float, 4> extras{};
    bool placed = false;    // set into a slot at least once
    bool disposed = false;  // the game dropped it from its slot
    // The flag word of the animation a gesture plays (its association);
    // other tasks play none.
    bool animation = false;
    uint16_t animationFlags = 0;
    uint32_t runMs = 0;             // game time it has run in a slot
    host::HostAddress vehicle = 0;  // the vehicle to get into (argument: the door)
};
// A gesture's animation starts playing and looped (bits 0x01 and 0x02).
constexpr uint16_t kGestureAnimationFlags = 0x0003;

// A level surface over a rectangle (metres); a non-finite z stands for the
// game's broken answers and is returned as found ground.
struct GroundPatch {
    float x1, y1, x2, y2;
    float z;
};
struct Obstacle {
    host::HostVec3 centre;
    float radius;
};
// A box no line of sight passes.
struct SightBlocker {
    host::HostVec3 low;
    host::HostVec3 high;
};
struct PathArea {
    std::vector<host::HostPathNode> nodes;  // road nodes first, then pedestrian nodes
    uint32_t firstPedNode = 0;
    bool arrayMissing = false;   // the area is not loaded
    int64_t reportedCount = -1;  // the count the store reports; -1: the real one
};
struct Blip {
    host::HostVec3 point;
    int32_t display = 0;
    int32_t sprite = 0;
    int32_t pedHandle = 0;  // the ped a ped blip follows
    int32_t colour = 0;
};
struct Fade {
    float seconds;
    int32_t direction;
};
struct SightQuery {
    host::HostVec3 from;
    host::HostVec3 to;
    bool secondFlag = false;
};

// A fault the game's player lookup raises, standing for any failure inside a
// feature's call into the game.
enum class ReadFault : uint8_t { None, StandardException, OtherException };

// The game's menu text state as the menu's own code leaves it before a print.
struct MenuTextState {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float scale = 1.0f;
    bool centre = false;
    bool rightAlign = false;
};
struct Game {
    std::map<uint32_t, uint8_t> code;  // the executable's bytes the plug-in looks at
    std::vector<Ped> peds = std::vector<Ped>(kPedPoolSize);
    bool pedPoolPresent = true;
    int32_t pedPoolSize = kPedPoolSize;
    std::vector<Vehicle> vehicles = std::vector<Vehicle>(kVehiclePoolSize);
    bool vehiclePoolPresent = true;
    int32_t vehiclePoolSize = kVehiclePoolSize;
    std::vector<Entrance> entrances = std::vector<Entrance>(kEntrancePoolSize);
    bool entrancePoolPresent = true;
    int32_t entrancePoolSize = kEntrancePoolSize;

    // Tasks: every object the allocator handed out, by address order.
    std::vector<Task> tasks;
    int32_t taskAllocationsLeft = -1;  // -1: no limit; 0: the allocator fails
    // The game's own ambient conversation and its partner (ped slot).
    std::set<int32_t> femaleModels;  // the game's own answer per model
    bool conversationActive = false;
    uint32_t conversationStamp = 0;
    uint32_t conversationsEnded = 0;
    int32_t wantedLevel = 0;
    int32_t conversationPartner = -1;
    // Ped-type relation rows: the mask words at +12 and +16 per ped type.
    bool relationTablePresent = true;
    std::array<host::HostPedTypeMasks, 32> pedTypeRelations{};

    // The world: ground, free space, sight, camera and screen.
    bool baseGroundPresent = true;
    float baseGroundZ = 0.0f;
    std::vector<GroundPatch> groundPatches;
    std::vector<Obstacle> obstacles;
    std::vector<SightBlocker> sightBlockers;
    uint32_t sightQueries = 0;
    SightQuery lastSightQuery;
    host::HostVec3 cameraPosition;
    float cameraHeading = 0.0f;
    // In each frame step the camera moves behind the player (or his vehicle),
    // facing his heading, as the game's does; off while a test or scenario
    // holds the camera at a place of its own.
    bool cameraFollowsPlayer = true;
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    bool pathStorePresent = true;
    std::array<PathArea, host::kPathAreaCount> pathAreas;
    std::map<int32_t, Blip> blips;
    int32_t nextBlipHandle = 1;
    bool refuseBlips = false;
    std::vector<Fade> fades;
    // The animation block "FOOD" with "EAT_Burger" is loaded.
    bool foodAnimationLoaded = true;
    // The route query's answer when a vehicle has no route (not finite).
    bool routesFound = true;
    float noRouteAnswer = std::numeric_limits<float>::infinity();
    // With tasksRun the game plays the tasks in the peds' slot 3 each frame
    // step: a walk moves its ped at walkSpeed (m/s) and ends on arrival, a
    // timed, attend or flee task ends when its duration has run; an ended
    // task leaves its slot and is dropped.
    // Getting in as a passenger seats the ped after kBoardingMs in the seat of
    // its door (8, 11, 9: seats 0, 1, 2) when that seat is free; getting out
    // takes kAlightingMs once the car stands and leaves the ped 2 m to the
    // car's left.
    bool tasksRun = false;
    float walkSpeed = 1.5f;
    int32_t playerIndex = 0;  // -1: no player
    host::HostWeather weather;
    // The peds' yes/no prompts: ped slot (-1 none), pending word, state byte;
    // and how often the game's speech reset ran.
    struct YesNoSlot {
        int32_t ped = -1;
        uint32_t pending = 0;
        uint8_t state = 0;
    };
    std::array<YesNoSlot, host::kYesNoSlotCount> yesNoSlots{};
    uint32_t speechResets = 0;
    // The camera put back behind the player, and the dword that is non-zero
    // while the game moves the player through an entrance (the game's clock
    // and its jumps are the screen state's).
    uint32_t cameraRestores = 0;
    bool entranceTransition = false;
    // Keys of the game's own texts printed on the screen now.
    std::vector<std::string> shownGameTexts;
    uint32_t gameMs = 0;
    bool paused = false;
    bool menu = false;
    bool missionFlag = false;
    bool missionFunction = false;
    bool scriptBusy = false;
    bool padPresent = true;
    uint16_t padLockWord = 0;
    // The buttons the player holds; the game's pad update copies them into the
    // pad's current words, which the plug-in's pad hook may then change before
    // the game reads them.
    host::PadWords padHeld{};
    host::PadWords padWords{};

    // Model streaming: models resident, models loading (tick they are in),
    // how long a requested model takes, and what the plug-in asked for.
    std::set<int32_t> loadedModels;
    std::map<int32_t, uint64_t> modelsLoading;
    uint32_t modelLoadMs = 0;
    std::vector<int32_t> modelRequests;
    std::vector<int32_t> modelReleases;
    // Ped creation: a fault knob replacing the created ped's address (0 keeps
    // the real one; spawnFails makes the game create nothing).
    host::HostAddress spawnResultOverride = 0;
    bool spawnFails = false;
    std::vector<int32_t> createdPeds;  // slots of peds the plug-in created
    // The emergency services: where the plug-in sent an ambulance, and a
    // knob that makes the game send none.
    std::vector<host::HostVec3> emergencyCalls;
    bool emergencyRefused = false;
    // The player's money, and whether the acting player ped is the player.
    int32_t money = 0;
    bool actingPlayerIsPlayer = true;

    ReadFault playerReadFault = ReadFault::None;
    std::string faultMessage = "simulated fault";

    // What the game's own routines did.
    uint32_t frameSteps = 0;
    // Time spent in the simulated game's own frame, render and pad code (not
    // the plug-in's), microseconds so far.
    double stockMicros = 0;
    uint32_t renders = 0;
    uint32_t padUpdates = 0;
    uint32_t saves = 0;
    uint32_t loads = 0;
    uint32_t restarts = 0;
    uint32_t lastSaveArgument = 0;
    uint8_t saveResult = 1;
    // The pause menu: its manager's page and selected row, what the game's
    // own page draw, input routine, sprites and blips did, and the player-stats
    // display's own answer and byte.
    uint8_t menuPage = 0;
    int32_t menuRow = 0;
    MenuTextState menuText;
    uint32_t menuPagesDrawn = 0;
    uint8_t languageKeyByteAtPageDraw = 0;  // first key byte of the language row when the game drew
    uint32_t menuInputs = 0;
    uint32_t gameSprites = 0;
    std::vector<int32_t> gameBlipsDrawn;                   // indices the game's own blip routine drew
    float blipRect[4] = {100.0f, 120.0f, 110.0f, 110.0f};  // left, bottom, right, top
    uint8_t blipColour[4] = {255, 255, 255, 200};
    uint8_t hudStatsOwnAnswer = 0;
    uint8_t hudStatsByte = 0;
    uint32_t hudStatsOwnCalls = 0;
    // Called by the game's loop right after its frame step (the simulated
    // CLEO's per-frame callback), null when nothing is.
    void (*afterFrameStep)() = nullptr;
    uint8_t loadResult = 1;
    // Reads the game would make outside its arrays: a flag byte outside the
    // pool's reported size, a path node past its area's nodes.
    uint32_t strayReads = 0;
    // Calls through a site whose bytes no longer hold a call.
    uint32_t brokenSiteCalls = 0;
    // Code writes to bytes that were not made writable first (a byte write
    // through HostWriteByte to a read-only page is not applied).
    uint32_t unprotectedCodeWrites = 0;
    std::vector<std::pair<uint32_t, uint32_t>> writableRanges;
};

Game& GameState();
// The stock 1.0 US image: the six call sites, the solicitation entry, the
// build-check bytes; a player ped in slot 0.
void ResetGame();
void SetCode(uint32_t address, std::initializer_list<uint8_t> bytes);
std::vector<uint8_t> CodeBytes(uint32_t address, size_t size);
host::HostAddress PedAddress(int32_t index);
host::HostAddress VehicleAddress(int32_t index);
host::HostAddress EntranceAddress(int32_t index);
// The object at a synthetic address, null when the address names none.
Ped* PedAt(host::HostAddress address);
Vehicle* VehicleAt(host::HostAddress address);
Entrance* EntranceAt(host::HostAddress address);
Task* TaskAt(host::HostAddress address);
// Slot index of a ped or vehicle address, -1 when none.
int32_t PedIndexAt(host::HostAddress address);
int32_t VehicleIndexAt(host::HostAddress address);

// The game's own population: an ambient ped in the first free slot (a new
// generation of it), -1 when the pool is full; the ped leaving its slot
// (its tasks dropped, its seat freed).
int32_t SpawnAmbientPed(int16_t model, int32_t type, float x, float y, float z);
void RemovePed(int32_t index);
int32_t SpawnVehicle(int16_t model, float x, float y, float z, uint8_t seatCount);
void RemoveVehicle(int32_t index);
// Seats a ped: seat -1 is the driver's, 0..7 passengers.
void PutPedInVehicle(int32_t ped, int32_t vehicle, int32_t seat);
// The ped gets out of the car it sits in.
void TakePedOutOfVehicle(int32_t ped);
// A car runs the ped down: its health falls to `health` and the car is the
// last entity that damaged it.
void HitPedWithVehicle(int32_t ped, int32_t vehicle, float health);
int32_t AddEntrance(const std::string& name, host::HostRect rect, float z, uint16_t flags, uint8_t area);
// House doors of the stock game in the pool's last slots (so tests that add
// their own entrances keep the first ones): three in Ganton, two in East Los
// Santos and one in San Fierro, each linked to its interior (areas 1..18).
void AddStockHouseEntrances();
// The game gives a ped a task of its own, in a primary or secondary slot.
host::HostAddress GiveGameTask(int32_t ped, int32_t slot, int32_t type);
host::HostAddress GiveGameSecondaryTask(int32_t ped, int32_t slot, int32_t type);
// The game's own fight: a task of `type` (1000..1034 are the game's combat
// tasks) aimed at `target` in a primary slot of the ped.
host::HostAddress GiveGameAttack(int32_t ped, int32_t slot, int32_t type, host::HostAddress target);
// Behaviour fields of live peds that still hold a value the plug-in wrote in
// place of the game's (the four combat bytes and the bits 0x101 of the two
// hostility masks), one "slot N field +0x..." line each; empty when the
// plug-in gave every one back or the game has changed it since.
std::vector<std::string> PedFieldsLeftChanged();
// The combat bytes come first among the tracked behaviour fields; a plug-in
// write to one of them is noted with the value it replaced.
constexpr size_t kCombatFieldCount = host::kPedCombatByteCount;
void NotePluginWrite(Ped& ped, size_t field, uint32_t current, uint32_t value);
// Tasks taken from the allocator that were never set into a slot.
size_t UnplacedTaskCount();
// Path nodes, stored in the area the game's 8 x 8 grid of 750 m squares over
// -3000..3000 gives their position; returns the area.
int32_t AddPedPathNode(float x, float y, float z, uint8_t linkByte = 1, uint8_t kindByte = 0);
int32_t AddRoadPathNode(float x, float y, float z);
int32_t PathAreaAt(float x, float y);
// A street at (x, y): level ground at z over the square of half side
// `halfSide`, and pedestrian nodes 1 m above it every 10 m around the centre
// (on the 10 m grid, from 5 m out to halfSide).
void AddStreet(float x, float y, float z, float halfSide);
// One frame step of the peds' tasks (see Game::tasksRun).
void RunPedTasks(uint32_t stepMs);
// One frame step of the vehicles: each moves by its move speed (game units
// per 20 ms step of the game's physics) and carries its driver and passengers.
constexpr float kPhysicsStepMs = 20.0f;
void MoveVehicles(uint32_t stepMs);
// The game's chase camera: kCameraBehind metres behind the player (or the
// vehicle he sits in) and kCameraAbove above him, facing his heading. Runs in
// every frame step while cameraFollowsPlayer is set.
constexpr float kCameraBehind = 4.0f;
constexpr float kCameraAbove = 1.0f;
void FollowPlayerWithCamera();

// The game's own loop: the pad update, the frame step and the render step,
// each called through its call site.
void RunGameFrameSites();
uint8_t CallSaveSite(uint32_t argument);
uint8_t CallLoadSite(uint32_t argument);
void CallRestartSite();
// The pause menu's manager object and the radar's sprite.
constexpr uint32_t kMenuManagerAddress = 0x0BA67000;
constexpr uint32_t kRadarSpriteAddress = 0x0BAA0000;
// Where the interface entries lie in the simulated plug-in module.
constexpr uint32_t kInterfaceEntryBase = 0x10003000;
// A row of the game's menu table: its action byte and text key.
void SetMenuRow(uint8_t page, int32_t row, uint8_t action, const std::string& key);
// The game's menu frame: the backdrop rectangle, the sprite over it and the
// page draw, each through its call site.
void GameDrawMenuFrame();
// The game's menu input through one of its two input sites; the result byte.
uint8_t GameMenuInput(uint32_t site, int8_t direction, uint8_t accept);
// A menu text printed through one of the print sites.
void GamePrintMenuText(uint32_t site, float x, float y, const std::string& text);
// A radar blip drawn through one of the two blip sites.
void GameDrawRadarBlip(uint32_t site, int32_t index);
// The HUD asks whether to show the player's stats (through its site).
uint8_t GameQueryHudStats();
// Calls the routine at a code address as the game would.
uint8_t CallAddress(uint32_t target, uint32_t argument);
// Protection changes, kept by the OS half so code writes can be checked.
void NoteWritable(uint32_t address, size_t size, bool writable);

// --- the platform -------------------------------------------------------------

// A module of the simulated process with its exports (addresses).
struct Module {
    std::u16string name;
    uintptr_t handle = 0;
    std::map<std::string, uintptr_t> exports;
    std::map<uint16_t, uintptr_t> ordinals;
};
// The simulated pad plug-in: its interface export lies at kPadExportAddress
// and hands out kPadInterfaceAddress.
constexpr uintptr_t kPadExportAddress = 0x30001000;
constexpr uintptr_t kPadInterfaceAddress = 0x30002000;
struct PadPlugin {
    uint32_t version = 0x10000;
    bool allowed = true;       // slot 1
    bool inUse = true;         // slot 2
    bool playStation = false;  // bit 0x40 of query 6
    bool pinFails = false;
    uint32_t exportCalls = 0;
};
// The simulated CLEO library: which of its exports exist, the version it
// reports and the callbacks registered with it (id to entry address).
struct Cleo {
    bool loaded = false;
    bool decoratedExports = true;  // "_CLEO_GetVersion@0", "_CLEO_RegisterCallback@8"
    bool plainExports = true;      // "CLEO_GetVersion", "CLEO_RegisterCallback"
    bool getVersionExport = true;
    bool registerExport = true;
    uint32_t version = 0x05000000;
    std::set<uint32_t> refusedCallbackIds;  // registrations that fail
    std::map<uint32_t, uintptr_t> callbacks;
    uint32_t versionQueries = 0;
};
// Where the CLEO build's callback entries lie in the simulated module.
constexpr uintptr_t kCleoInitEntry = 0x10002000;
constexpr uintptr_t kCleoTickEntry = 0x10002010;
struct Os {
    std::filesystem::path root;  // drive C: is root/C
    uint64_t tick = 1000000;     // GetTickCount64; GetTickCount is its low half
    uint32_t processId = 4242;
    uint32_t foregroundProcessId = 4242;
    uint32_t mainModuleBase = 0x400000;
    std::set<std::u16string> loadedModules;  // lower case
    std::u16string executablePath = u"C:\\Games\\GTA San Andreas\\gta_sa.exe";
    std::u16string modulePath = u"C:\\Games\\GTA San Andreas\\Mirevale.asi";
    std::u16string tempPath = u"C:\\Temp\\";
    std::set<std::u16string> mutexes;
    std::vector<std::u16string> debugOutput;
    // Fault knobs.
    std::set<uint32_t> refuseProtection;          // addresses whose protection cannot change
    std::set<uint32_t> refusedProtectionChanges;  // attempt numbers, from 1, that are refused
    uint32_t protectionChangeAttempts = 0;
    bool moduleNameUnavailable = false;
    bool failFileWrites = false;
    std::set<std::u16string> readOnlyFiles;  // Windows paths, lower case and normal form
    bool failMutex = false;
    std::vector<Module> modules;  // what GetModuleHandleW and the module walk find
    PadPlugin padPlugin;
    uint32_t foreignExportCalls = 0;  // calls of exports that are not the pad interface's
    bool moduleWalkFails = false;
    Cleo cleo;
    bool pinSelfFails = false;  // pinning the plug-in's own module fails
    uint32_t imageDecodes = 0;  // image files opened for their size or pixels
};

Os& OsState();
// A fresh platform over `root` (created when missing).
void ResetOs(const std::filesystem::path& root);
// Where a Windows path lands on disk.
std::filesystem::path HostPathOnDisk(const std::u16string& windowsPath);
void AdvanceTicks(uint32_t ms);
// Loads a simulated pad plug-in module under `name`, with the interface
// export under its name, by ordinal 1, or both.
void LoadPadPluginModule(const std::u16string& name, bool namedExport, bool ordinalExport);
// Makes writes to one file fail (a read-only file).
void MakeReadOnly(const std::u16string& windowsPath);

}  // namespace sim
