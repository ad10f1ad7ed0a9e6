#include "world/households.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "runtime/hash.h"
#include "runtime/host/game.h"
#include "runtime/ped_types.h"
#include "runtime/placement.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/person_queries.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/profiles.h"
#include "world/reference_index.h"
#include "world/registry.h"
#include "world/venues.h"

std::array<int8_t, kMaxPedModel + 1> femaleByModel = [] {
    std::array<int8_t, kMaxPedModel + 1> table{};
    table.fill(-1);
    return table;
}();

namespace {
constexpr std::array<const char*, 36> kMaleNames = {
    "Miguel", "Carlos", "Luis",   "David",  "Marcus",  "James",  "Daniel", "Robert", "Andre",
    "Victor", "Ray",    "Leon",   "Tyrone", "Darnell", "Marcel", "Jamal",  "Isaiah", "Roberto",
    "Eddie",  "Frank",  "Tony",   "Calvin", "Dante",   "Hector", "Ivan",   "Jerome", "Kevin",
    "Lamar",  "Mario",  "Nathan", "Omar",   "Pablo",   "Quincy", "Ruben",  "Samuel", "Trevor"};
constexpr std::array<const char*, 36> kFemaleNames = {
    "Elena",   "Maria",  "Rosa",    "Diana",   "Denise",  "Angela", "Sandra",  "Linda",  "Ana",
    "Grace",   "Carmen", "Lisa",    "Tanya",   "Monica",  "Keisha", "Nicole",  "Olivia", "Patrice",
    "Renee",   "Sonia",  "Tina",    "Valerie", "Yolanda", "Zoe",    "Alicia",  "Bianca", "Camila",
    "Dolores", "Erica",  "Felicia", "Gloria",  "Hannah",  "Irene",  "Jasmine", "Kayla",  "Lorena"};
constexpr std::array<const char*, 40> kSurnames = {
    "Herrera", "Williams", "Garcia",  "Walker",  "Miller",  "Reyes",    "Davis",  "Torres",  "Brooks",  "Bennett",
    "Carter",  "Morales",  "Jackson", "Ramirez", "Johnson", "Flores",   "Harris", "Mendoza", "Cooper",  "Ortiz",
    "Parker",  "Rivera",   "Stewart", "Vargas",  "Wright",  "Castillo", "Fisher", "Gomez",   "Hayes",   "Jimenez",
    "Knight",  "Lopez",    "Monroe",  "Navarro", "Owens",   "Perez",    "Quinn",  "Rojas",   "Sanders", "Tucker"};
// Job words are shown through the language catalog.
constexpr std::array<const char*, 8> kJobs = {"Tamirci",    "Sofor",      "Asci",    "Tezgahtar",
                                              "Elektrikci", "Guvenlikci", "Postaci", "Berber"};
constexpr const char* kParentsJob = "Emekli";
constexpr const char* kParamedicJob = "Paramedik";
constexpr const char* kMechanicJob = "Tamirci";
constexpr const char* kStrangerName = "Yabanci";

constexpr size_t kFamilySlots = 6;
constexpr uint32_t kSurnameSalt = 17;
constexpr uint32_t kFirstNameSalt = 5;
constexpr uint32_t kInitialSalt = 3;
constexpr uint32_t kInitialSlotFactor = 29;
// Ages: base b = H % 10 plus these, by slot; the child is 20 + (H & 3).
constexpr std::array<int32_t, 5> kAgeOffsets = {42, 65, 67, 41, 39};
constexpr int32_t kChildBaseAge = 20;
// A relative's own parents, when its root family does not hold them.
constexpr int32_t kMotherAgeGap = 23;
constexpr int32_t kFatherAgeGap = 25;
constexpr uint32_t kChildNameSalt = 1709;

// Relatives stand on a circle of this radius around the person.
constexpr float kRelativeRadius = 52.0f;
constexpr double kRelativeAngleStep = 1.2566370;
constexpr std::array<uint32_t, 6> kRoleConnection = {0,           CONN_MOTHER,  CONN_FATHER,
                                                     CONN_SPOUSE, CONN_SIBLING, CONN_CHILD};
constexpr int32_t kMotherModel = 10;
constexpr int32_t kFatherModel = 14;
constexpr int32_t kWomanModel = 41;
constexpr int32_t kManModel = 17;
constexpr int32_t kWomanPedType = 5;
constexpr int32_t kManPedType = 4;
// Friend or rival: the nearest independent person strictly within 180 units;
// one in five pairs are rivals.
constexpr float kBondRadiusSq = 32400.0f;
constexpr uint32_t kRivalSalt = 317;
constexpr uint32_t kRivalRoll = 5;

// Routine places.
constexpr float kHomeSearchDistanceSq = 350.0f * 350.0f;
constexpr std::array<Vec3f, 3> kGarages = {
    {{1041.0f, -1025.0f, 31.7f}, {-2025.0f, 143.0f, 28.8f}, {2386.0f, 1048.0f, 10.8f}}};
constexpr uint32_t kFirstWorkHour = 8;
constexpr uint32_t kLastWorkHour = 16;
constexpr uint32_t kFirstEveningHour = 17;
constexpr uint32_t kLastEveningHour = 21;

bool SlotFemale(size_t slot, bool self, uint32_t h) {
    switch (slot) {
        case ROLE_MOTHER:
            return true;
        case ROLE_FATHER:
            return false;
        case ROLE_SPOUSE:
            return !self;
        case ROLE_CHILD:
            return (h & 1u) != 0;
        default:
            return self;
    }
}

// Single persons have neither spouse nor child; CJ's partner keeps a child.
bool KindKeepsSpouse(uint32_t kind) { return kind != kSingleHousehold && kind != kPartnerHousehold; }
bool KindKeepsChildren(uint32_t kind) { return kind != kSingleHousehold; }

bool HasMember(const FamilyView& view, uint32_t id, size_t& slot) {
    for (size_t i = 0; i < kFamilySlots; ++i) {
        if (view[i].id == id) {
            slot = i;
            return true;
        }
    }
    return false;
}

// --- the household generator's lookups --------------------------------------

// The plane is cut into 32-unit cells over -3072..3072 (points beyond the
// edge fall into the edge cells, which only ever brings cells closer).
constexpr float kGridOrigin = -3072.0f;
constexpr float kGridCell = 32.0f;
constexpr int32_t kGridSide = 192;
constexpr int32_t kBondRings = 7;  // ceil(180 / 32) + 1

int32_t GridCoord(float v) {
    float c = std::floor((v - kGridOrigin) / kGridCell);
    if (!(c >= 0.0f)) return 0;
    return c >= static_cast<float>(kGridSide - 1) ? kGridSide - 1 : static_cast<int32_t>(c);
}

// What GenerateHousehold asks of the World, answered without a scan of all
// records or connections per question: built once per batch in linear time
// and kept up to date with the records and connections the batch adds. For
// one person alone (a street action) only the connection counts are built:
// its few questions about pairs and the nearest person are answered by one
// scan each, cheaper than building the rest.
struct HouseholdIndex {
    bool batch = false;
    // One person of the live World: the connection counts and lists come
    // from the World's reference index (which follows every connection
    // added) instead of a walk over every connection.
    bool indexed = false;
    std::vector<uint32_t> degree;                // connections by id (not indexed)
    std::vector<std::array<uint32_t, 8>> links;  // indices in the connection list, the first 8 by id
    std::unordered_map<uint32_t, std::array<uint32_t, 6>> relatives;  // root -> record by role, last wins
    // Independent, alive and present records by grid cell (offsets, then ids).
    // A candidate's position, area and id sit in the grid itself, so the
    // search touches no record.
    struct Candidate {
        float x = 0.0f;
        float y = 0.0f;
        uint32_t area = 0;
        uint32_t id = 0;
    };
    bool gridBuilt = false;
    std::vector<uint32_t> cellStart;
    std::vector<Candidate> cellItems;
};

// How many connections name `id`.
uint32_t Degree(const World& w, const HouseholdIndex& ix, uint32_t id) {
    if (ix.indexed) return IndexedConnectionCount(w, id);
    return id < ix.degree.size() ? ix.degree[id] : 0;
}

void NoteConnection(HouseholdIndex& ix, const Connection& c, uint32_t index) {
    if (ix.indexed) return;  // the reference index counts it when next asked
    for (uint32_t end : {c.a, c.b}) {
        if (end >= ix.degree.size()) continue;
        if (ix.batch && ix.degree[end] < kMaxConnectionsPerPerson) ix.links[end][ix.degree[end]] = index;
        ++ix.degree[end];
    }
}

// root 0: the index of a batch over every person; else of that person alone
// (whose relatives, younger records, all come after it).
// The relatives of `root` in the live World found through its connections
// (each relative is connected to its root when it is made); false when the
// World holds more records of that root than were found so (a connection
// refused at the cap), and the records must be read.
bool IndexedRelatives(const World& w, HouseholdIndex& ix, uint32_t root) {
    const uint32_t expected = IndexedRelativeCount(w, root);
    if (expected == 0) return true;
    std::vector<uint32_t> links;
    IndexedConnectionsOf(w, root, links);
    std::array<uint32_t, 6> found{};
    uint32_t count = 0;
    for (uint32_t link : links) {
        const Connection& c = w.connections[link];
        const uint32_t other = c.a == root ? c.b : c.a;
        if (other <= root || other > w.persons.size()) continue;
        const PersonRecord& p = w.persons[other - 1];
        if (p.familyRoot != root || p.familyRole < ROLE_MOTHER || p.familyRole > ROLE_CHILD) continue;
        ++count;
        // As the walk over the records has it: of two in one role, the later one.
        found[p.familyRole] = std::max(found[p.familyRole], other);
    }
    if (count != expected) return false;
    for (uint32_t role = ROLE_MOTHER; role <= ROLE_CHILD; ++role) {
        if (found[role] != 0) ix.relatives[root][role] = found[role];
    }
    return true;
}

HouseholdIndex BuildHouseholdIndex(const World& w, uint32_t root) {
    HouseholdIndex ix;
    ix.batch = root == 0;
    if (!ix.batch && &w == &world) {
        ix.indexed = true;
        if (IndexedRelatives(w, ix, root)) return ix;
        ix.relatives.clear();
        for (size_t i = root; i < w.persons.size(); ++i) {
            const PersonRecord& p = w.persons[i];
            if (p.familyRoot == root && p.familyRole >= ROLE_MOTHER && p.familyRole <= ROLE_CHILD)
                ix.relatives[root][p.familyRole] = p.id;
        }
        return ix;
    }
    ix.degree.assign(w.persons.size() + 1, 0);
    if (ix.batch) ix.links.assign(w.persons.size() + 1, {});
    for (size_t i = 0; i < w.connections.size(); ++i) NoteConnection(ix, w.connections[i], static_cast<uint32_t>(i));
    for (size_t i = root; i < w.persons.size(); ++i) {
        const PersonRecord& p = w.persons[i];
        if (p.familyRoot != 0 && (ix.batch || p.familyRoot == root) && p.familyRole >= ROLE_MOTHER &&
            p.familyRole <= ROLE_CHILD)
            ix.relatives[p.familyRoot][p.familyRole] = p.id;
    }
    return ix;
}

bool IsBondCandidate(const PersonRecord& p) { return p.familyRoot == 0 && p.alive && p.present; }

void BuildBondGrid(const World& w, HouseholdIndex& ix) {
    ix.gridBuilt = true;
    ix.cellStart.assign(kGridSide * kGridSide + 1, 0);
    auto cellOf = [](const PersonRecord& p) {
        return static_cast<size_t>(GridCoord(p.position[1]) * kGridSide + GridCoord(p.position[0]));
    };
    for (const PersonRecord& p : w.persons) {
        if (IsBondCandidate(p)) ++ix.cellStart[cellOf(p) + 1];
    }
    for (size_t i = 1; i < ix.cellStart.size(); ++i) ix.cellStart[i] += ix.cellStart[i - 1];
    ix.cellItems.assign(ix.cellStart.back(), {});
    std::vector<uint32_t> fill(ix.cellStart.begin(), ix.cellStart.end() - 1);
    for (const PersonRecord& p : w.persons) {
        if (IsBondCandidate(p)) ix.cellItems[fill[cellOf(p)]++] = {p.position[0], p.position[1], p.area, p.id};
    }
}

bool Connected(const World& w, const HouseholdIndex& ix, uint32_t x, uint32_t y) {
    if (!ix.batch || Degree(w, ix, x) > kMaxConnectionsPerPerson) return FindConnection(w, x, y) != 0;
    for (uint32_t i = 0; i < ix.degree[x]; ++i) {
        const Connection& c = w.connections[ix.links[x][i]];
        if ((c.a == x && c.b == y) || (c.a == y && c.b == x)) return true;
    }
    return false;
}

bool Connect(World& w, HouseholdIndex& ix, uint32_t a, uint32_t b, uint32_t kind) {
    const size_t count = w.persons.size();
    const bool known = a != 0 && b != 0 && a <= count && b <= count && a != b;
    if (!known || !ConnectionAllowed(w, a, b, kind, Degree(w, ix, a), Degree(w, ix, b), Connected(w, ix, a, b)))
        return false;
    w.connections.push_back(Connection{std::min(a, b), std::max(a, b), kind});
    NoteConnection(ix, w.connections.back(), static_cast<uint32_t>(w.connections.size() - 1));
    return true;
}

bool HasFriendOrRival(const World& w, const HouseholdIndex& ix, uint32_t id) {
    if (ix.indexed) {
        std::vector<uint32_t> links;
        IndexedConnectionsOf(w, id, links);
        for (uint32_t link : links) {
            const uint32_t kind = w.connections[link].kind;
            if (kind == CONN_FRIEND || kind == CONN_RIVAL) return true;
        }
        return false;
    }
    if (!ix.batch || ix.degree[id] > kMaxConnectionsPerPerson) {
        for (const Connection& c : w.connections) {
            if ((c.a == id || c.b == id) && (c.kind == CONN_FRIEND || c.kind == CONN_RIVAL)) return true;
        }
        return false;
    }
    for (uint32_t i = 0; i < ix.degree[id]; ++i) {
        const uint32_t kind = w.connections[ix.links[id][i]].kind;
        if (kind == CONN_FRIEND || kind == CONN_RIVAL) return true;
    }
    return false;
}

// The nearest independent, alive, present person in the same area strictly
// within 180 units in the plane with at most 7 connections; the lowest id
// wins a tie. Rings of cells are searched outwards until no nearer cell is left.
// A candidate nearer than the best so far (a tie goes to the lower id).
void ConsiderBondCandidate(const World& w, const HouseholdIndex& ix, const PersonRecord& p,
                           const HouseholdIndex::Candidate& other, float& best, uint32_t& found) {
    const uint32_t o = other.id;
    if (o == p.id || other.area != p.area || Degree(w, ix, o) >= kMaxConnectionsPerPerson) return;
    const float dx = other.x - p.position[0];
    const float dy = other.y - p.position[1];
    const float d = dx * dx + dy * dy;
    if (d < best || (d == best && found != 0 && o < found)) {
        best = d;
        found = o;
    }
}

uint32_t NearestBondCandidate(const World& w, HouseholdIndex& ix, const PersonRecord& p) {
    float best = kBondRadiusSq;
    uint32_t found = 0;
    if (!ix.batch) {
        return NearestPerson(
            w, p.position[0], p.position[1], kBondRadiusSq,
            [&p](const PersonRecord& o) { return o.id != p.id && IsBondCandidate(o) && o.area == p.area; },
            [&w, &ix](const PersonRecord& o) { return Degree(w, ix, o.id) < kMaxConnectionsPerPerson; });
    }
    if (!ix.gridBuilt) BuildBondGrid(w, ix);
    const int32_t cx = GridCoord(p.position[0]), cy = GridCoord(p.position[1]);
    for (int32_t r = 0; r <= kBondRings; ++r) {
        const float gap = static_cast<float>(r - 1) * kGridCell;
        if (r > 1 && gap * gap > best) break;
        for (int32_t gy = cy - r; gy <= cy + r; ++gy) {
            if (gy < 0 || gy >= kGridSide) continue;
            const bool edgeRow = gy == cy - r || gy == cy + r;
            for (int32_t gx = cx - r; gx <= cx + r; gx += edgeRow || r == 0 ? 1 : 2 * r) {
                if (gx < 0 || gx >= kGridSide) continue;
                const size_t cell = static_cast<size_t>(gy * kGridSide + gx);
                for (uint32_t k = ix.cellStart[cell]; k < ix.cellStart[cell + 1]; ++k)
                    ConsiderBondCandidate(w, ix, p, ix.cellItems[k], best, found);
            }
        }
    }
    return found;
}

// For an independent person, whose family view is its generated family.
void AddRelatives(World& w, HouseholdIndex& ix, const PersonRecord& p) {
    const uint32_t a = p.id;
    for (uint32_t role = ROLE_MOTHER; role <= ROLE_CHILD; ++role) {
        if (w.persons.size() >= kMaxPersons) return;
        if (role == ROLE_SPOUSE && !KindKeepsSpouse(p.householdKind)) continue;
        if (role == ROLE_CHILD && !KindKeepsChildren(p.householdKind)) return;
        auto filed = ix.relatives.find(a);
        if (filed != ix.relatives.end() && filed->second[role] != 0) continue;
        const bool female = SlotFemale(role, p.female != 0, HashMix32(a));
        PersonRecord& r = AddPersonRecord(w, female ? 1 : 0);
        r.area = p.area;
        r.present = p.present;
        r.heading = p.heading;
        r.alive = 1;
        r.health = 100.0f;
        r.familyRoot = a;
        NoteRecordReferences(r.id);
        r.familyRole = role;
        r.rootFemale = p.female;
        r.model = role == ROLE_MOTHER   ? kMotherModel
                  : role == ROLE_FATHER ? kFatherModel
                  : female              ? kWomanModel
                                        : kManModel;
        r.pedType = female ? kWomanPedType : kManPedType;
        const double angle = role * kRelativeAngleStep;
        // A root near the map's edge puts part of the circle outside it: those
        // relatives stand on the edge.
        r.position =
            ClampToWorldLimits({static_cast<float>(p.position[0] + kRelativeRadius * std::cos(angle)),
                                static_cast<float>(p.position[1] + kRelativeRadius * std::sin(angle)), p.position[2]});
        NotePersonMoved(w, r.id);
        if (!ix.indexed) ix.degree.push_back(0);
        if (ix.batch) ix.links.push_back({});
        ix.relatives[a][role] = r.id;
        Connect(w, ix, a, r.id, kRoleConnection[role]);
    }
}

void LinkRelatives(World& w, HouseholdIndex& ix, uint32_t a) {
    auto filed = ix.relatives.find(a);
    if (filed == ix.relatives.end()) return;
    const std::array<uint32_t, 6> r = filed->second;
    // The parents are married; the sibling is their child; the child is the spouse's too.
    Connect(w, ix, r[ROLE_MOTHER], r[ROLE_FATHER], CONN_SPOUSE);
    auto parentOf = [&](uint32_t parent, uint32_t child) {
        if (parent == 0 || child == 0) return;
        Connect(w, ix, std::min(parent, child), std::max(parent, child), CONN_CHILD);
    };
    parentOf(r[ROLE_MOTHER], r[ROLE_SIBLING]);
    parentOf(r[ROLE_FATHER], r[ROLE_SIBLING]);
    parentOf(r[ROLE_SPOUSE], r[ROLE_CHILD]);
}

void GenerateHouseholdWith(World& w, HouseholdIndex& ix, uint32_t a) {
    if (a == 0 || a > w.persons.size()) return;
    const PersonRecord p = w.persons[a - 1];
    if (p.familyRoot == 0) {
        if ((p.knowledge & kKnowsName) && p.present && p.area == 0) AddRelatives(w, ix, p);
        LinkRelatives(w, ix, a);
    }
    // A full list or a person with 8 connections could take no new bond.
    if (w.connections.size() >= kMaxConnections || Degree(w, ix, a) >= kMaxConnectionsPerPerson ||
        HasFriendOrRival(w, ix, a))
        return;
    const uint32_t other = NearestBondCandidate(w, ix, p);
    if (other == 0) return;
    const uint32_t kind = HashMix32(a ^ (other * kRivalSalt)) % kRivalRoll == 0 ? CONN_RIVAL : CONN_FRIEND;
    Connect(w, ix, a, other, kind);
}

float DistanceSq3(const Vec3f& a, const Vec3f& b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool IsFemaleLine(const std::string& pedType, std::string animationGroup) {
    if (pedType == "CIVFEMALE" || pedType == "PROSTITUTE") return true;
    for (char& c : animationGroup) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return animationGroup.find("woman") != std::string::npos || animationGroup == "female";
}
}  // namespace

void LoadPedGenderTable(const std::string* pedsIde) {
    if (pedsIde == nullptr) return;
    std::istringstream in(*pedsIde);
    for (std::string line; std::getline(in, line);) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        for (char& c : line) {
            if (c == ',') c = ' ';
        }
        std::istringstream fields(line);
        int64_t id = -1;
        std::string modelName, textures, pedType, behaviour, animationGroup;
        if (!(fields >> id >> modelName >> textures >> pedType >> behaviour >> animationGroup)) continue;
        // A negative id would index before the table: skipped like a too large one.
        if (id < 0 || id > kMaxPedModel) continue;
        femaleByModel[static_cast<size_t>(id)] = IsFemaleLine(pedType, animationGroup) ? 1 : 0;
    }
}

uint8_t FemaleForModel(int32_t model) {
    if (model >= 0 && model <= kMaxPedModel && femaleByModel[static_cast<size_t>(model)] >= 0) {
        return static_cast<uint8_t>(femaleByModel[static_cast<size_t>(model)]);
    }
    return host::HostIsFemaleModel(model) ? 1 : 0;
}

void ResetHouseholdsForNewProcess() { femaleByModel.fill(-1); }

namespace {
// The name of slot `slot` of the family generated from id `a` (its root's
// sex `selfFemale`), written over `out`: "First I. Surname".
void AssignFamilyMemberName(std::string& out, uint32_t a, bool selfFemale, size_t slot) {
    if (a == 0 || a > kMaxPersons) throw std::runtime_error("Invalid family ID");
    const uint32_t h = HashMix32(a);
    const uint32_t e = HashMix32(h + kFirstNameSalt) % kMaleNames.size();
    const auto& names = SlotFemale(slot, selfFemale, h) ? kFemaleNames : kMaleNames;
    const char initial =
        static_cast<char>('A' + HashMix32(static_cast<uint32_t>(slot) * kInitialSlotFactor + h + kInitialSalt) % 26);
    out.assign(names[(e + slot) % names.size()]);
    out += ' ';
    out += initial;
    out += ". ";
    out += kSurnames[HashMix32(h + kSurnameSalt) % kSurnames.size()];
}
}  // namespace

FamilyView GenerateFamily(const PersonRecord& person) {
    const uint32_t a = person.id;
    if (a == 0 || a > kMaxPersons) throw std::runtime_error("Invalid family ID");
    const uint32_t h = HashMix32(a);
    const int32_t b = static_cast<int32_t>(h % 10);
    const bool selfFemale = person.female != 0;

    FamilyView v;
    for (size_t i = 0; i < kFamilySlots; ++i) {
        FamilyMember& m = v[i];
        m.id = a * 8 + static_cast<uint32_t>(i);
        AssignFamilyMemberName(m.name, a, selfFemale, i);
        m.age = i == ROLE_CHILD ? kChildBaseAge + static_cast<int32_t>(h & 3u) : b + kAgeOffsets[i];
        m.job =
            i == ROLE_MOTHER || i == ROLE_FATHER ? kParentsJob : kJobs[HashMix32(static_cast<uint32_t>(i) + h) & 7u];
    }
    const uint32_t m0 = a * 8;
    FamilyMember& self = v[0];
    self.mother = m0 + ROLE_MOTHER;
    self.father = m0 + ROLE_FATHER;
    self.spouse = m0 + ROLE_SPOUSE;
    self.siblings = {m0 + ROLE_SIBLING};
    self.children = {m0 + ROLE_CHILD};
    v[ROLE_MOTHER].spouse = m0 + ROLE_FATHER;
    v[ROLE_MOTHER].children = {m0};
    v[ROLE_FATHER].spouse = m0 + ROLE_MOTHER;
    v[ROLE_FATHER].children = {m0};
    v[ROLE_SPOUSE].spouse = m0;
    v[ROLE_SPOUSE].children = {m0 + ROLE_CHILD};
    v[ROLE_SIBLING].mother = m0 + ROLE_MOTHER;
    v[ROLE_SIBLING].father = m0 + ROLE_FATHER;
    v[ROLE_SIBLING].siblings = {m0};
    v[ROLE_CHILD].mother = selfFemale ? m0 : m0 + ROLE_SPOUSE;
    v[ROLE_CHILD].father = selfFemale ? m0 + ROLE_SPOUSE : m0;

    // Members 3 and 5 keep their names and ages; only the links say whether
    // they exist.
    const uint32_t kind = person.householdKind;
    if (!KindKeepsSpouse(kind)) {
        self.spouse = 0;
        v[ROLE_SPOUSE].spouse = 0;
        if (!KindKeepsChildren(kind)) {
            self.children.clear();
            v[ROLE_SPOUSE].children.clear();
            v[ROLE_CHILD].mother = 0;
            v[ROLE_CHILD].father = 0;
        }
    }
    return v;
}

FamilyView BuildFamilyView(const PersonRecord& person) {
    FamilyView v = GenerateFamily(person);
    if (person.pedType == kMedicType) v[0].job = kParamedicJob;
    const uint32_t root = person.familyRoot;
    if (root == 0) return v;
    if (root >= person.id || person.familyRole < ROLE_MOTHER || person.familyRole > ROLE_CHILD)
        throw std::runtime_error("Invalid family origin");
    PersonRecord rootRecord;
    rootRecord.id = root;
    rootRecord.female = person.rootFemale;
    rootRecord.householdKind = 0;  // the root's family keeps its spouse and child
    const FamilyView r = GenerateFamily(rootRecord);
    v[0] = r[person.familyRole];
    const FamilyMember& self = v[0];
    const std::array<uint32_t, 6> relation = {0,
                                              self.mother,
                                              self.father,
                                              self.spouse,
                                              self.siblings.empty() ? 0u : self.siblings[0],
                                              self.children.empty() ? 0u : self.children[0]};
    for (size_t j = ROLE_MOTHER; j <= ROLE_CHILD; ++j) {
        size_t slot = 0;
        if (relation[j] != 0 && HasMember(r, relation[j], slot)) {
            v[j] = r[slot];
        } else if (j == ROLE_MOTHER) {
            v[j].age = self.age + kMotherAgeGap;
        } else if (j == ROLE_FATHER) {
            v[j].age = self.age + kFatherAgeGap;
        }
    }
    return v;
}

std::string PersonDisplayName(const PersonRecord& person) {
    std::string name;
    AssignPersonDisplayName(name, person);
    return name;
}

void AssignPersonDisplayName(std::string& out, const PersonRecord& person) {
    if (!(person.knowledge & kKnowsName)) {
        out.assign(kStrangerName);
        return;
    }
    AssignGeneratedName(out, person);
}

void AssignGeneratedName(std::string& out, const PersonRecord& person) {
    // The name BuildFamilyView gives slot 0, without building the family: a
    // generated relative is its root family's member of its role.
    const uint32_t root = person.familyRoot;
    if (root == 0) {
        AssignFamilyMemberName(out, person.id, person.female != 0, 0);
        return;
    }
    if (person.id == 0 || person.id > kMaxPersons) throw std::runtime_error("Invalid family ID");
    if (root >= person.id || person.familyRole < ROLE_MOTHER || person.familyRole > ROLE_CHILD)
        throw std::runtime_error("Invalid family origin");
    AssignFamilyMemberName(out, root, person.rootFemale != 0, person.familyRole);
}

std::string FallbackName(const PersonRecord& person) {
    return (HashMix32(person.id + kChildNameSalt) & 1u) ? "Alex Johnson" : "Morgan Johnson";
}

void GenerateHousehold(World& w, uint32_t id) {
    if (id == 0 || id > w.persons.size()) return;
    HouseholdIndex ix = BuildHouseholdIndex(w, id);
    GenerateHouseholdWith(w, ix, id);
}

void EnsureHousehold(uint32_t id) {
    const size_t before = world.persons.size();
    GenerateHousehold(world, id);
    for (size_t i = before; i < world.persons.size(); ++i) UpdatePersonCell(world.persons[i]);
    worldDirty = 1;
}

void RebuildHouseholds(World& w) {
    HouseholdIndex ix = BuildHouseholdIndex(w, 0);
    // The count grows while relatives are added; they are visited too (and
    // skipped, as they are not independent).
    for (uint32_t id = 1; id <= w.persons.size(); ++id) {
        const PersonRecord& p = w.persons[id - 1];
        if (p.familyRoot == 0 && (p.knowledge & kKnowsName)) GenerateHouseholdWith(w, ix, id);
    }
}

bool NeedsRoutinePlaces(const PersonRecord& person) {
    return !person.routineAssigned && person.journal && person.present && person.area == 0;
}

void AssignRoutinePlaces(PersonRecord& person, host::HostAddress playerPed) {
    if (!NeedsRoutinePlaces(person)) return;
    Vec3f home = person.position;
    if (playerPed != 0) {
        const host::HostVec3 player = GetEntityPosition(playerPed);
        EntranceRef entrance;
        host::HostVec3 centre;
        if (DistanceSq3(person.position, {player.x, player.y, player.z}) <= kHomeSearchDistanceSq &&
            FindNearestHouseEntrance(person.position[0], person.position[1], person.position[2], entrance, centre))
            home = {centre.x, centre.y, centre.z};
    }
    Vec3f spot = home;
    float best = -1.0f;
    for (const VenueRow& venue : VenueTable()) {
        const float dx = venue.x - home[0], dy = venue.y - home[1];
        const float d = dx * dx + dy * dy;
        if (best < 0.0f || d < best) {
            best = d;
            spot = {venue.x, venue.y, venue.z};
        }
    }
    person.home = ClampToWorldLimits(home);  // an entrance the game reports may lie anywhere
    person.work = spot;
    person.socialSpot = spot;
    if (BuildFamilyView(person)[0].job == kMechanicJob) {
        person.work = *std::min_element(kGarages.begin(), kGarages.end(), [&](const Vec3f& l, const Vec3f& r) {
            return DistanceSq3(l, home) < DistanceSq3(r, home);
        });
    }
    person.routineAssigned = 1;
    NotePersonChanged(world, person.id);  // when `person` is a record of the live World
    worldDirty = 1;
}

Vec3f PersonRoutinePosition(const PersonRecord& person, uint32_t minuteOfDay, uint64_t clock) {
    if (clock < person.busyUntil) return person.home;
    if (clock < person.lifeUntil && (person.lifeState == 1 || person.lifeState == 2 || person.lifeState == 4))
        return person.home;
    const uint32_t hour = (minuteOfDay / 60) % 24;
    if (hour >= kFirstWorkHour && hour <= kLastWorkHour) return person.work;
    if (hour >= kFirstEveningHour && hour <= kLastEveningHour) return person.socialSpot;
    return person.home;
}
