#include "world/registry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_types.h"
#include "runtime/world_queries.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/presence_sync.h"
#include "world/profiles.h"
#include "world/reference_index.h"
#include "world/restored_identities.h"

PedBindings pedBindings;

namespace {
// RegistrationRevision's count; only ever grows.
uint64_t registrationRevision = 0;

// floor(v / 128) as an integer, without the library call (every presence
// sync files its person by cell).
int32_t CellOf(float v) {
    const float q = v / kSpatialCellSize;
    const int32_t truncated = static_cast<int32_t>(q);
    return q < static_cast<float>(truncated) ? truncated - 1 : truncated;
}

// A live, unbound, eligible ped of this pass, as reattachment compares it.
struct Candidate {
    int32_t model = 0;
    int32_t pedType = 0;
    uint32_t area = 0;
    host::HostVec3 position;
};
// A live ped of the pool at the pass's start: its reference and identity.
struct LiveSlot {
    host::HostAddress ped = 0;
    PedRef ref;
    uint32_t bound = 0;
    // An unbound ped that may get an identity this pass: its entry in
    // `candidates`, else -1.
    int32_t candidate = -1;
};
// The bound identities, 64 a word: a search for a recyclable record
// passes over them without reading their records.
std::vector<uint64_t> boundBits;
void SetBound(uint32_t id, bool bound) {
    if (boundBits.empty()) boundBits.assign(kMaxPersons / 64 + 1, 0);
    const uint64_t bit = uint64_t{1} << (id % 64);
    boundBits[id / 64] = bound ? boundBits[id / 64] | bit : boundBits[id / 64] & ~bit;
}
// Kept between passes so that a pass that adds nobody allocates nothing.
std::vector<Candidate> candidates;
std::vector<LiveSlot> liveSlots;

bool MatchesRecord(const PersonRecord& record, const Candidate& ped) {
    if (record.model != ped.model || record.pedType != ped.pedType || record.area != ped.area) return false;
    float dx = record.position[0] - ped.position.x;
    float dy = record.position[1] - ped.position.y;
    float dz = record.position[2] - ped.position.z;
    return dx * dx + dy * dy <= kReattachPlaneDistanceSq && std::fabs(dz) <= kReattachHeight;
}

bool CanReattach(const PersonRecord& record) {
    return (record.knowledge & 1u) != 0 && record.alive && record.present && !IsIdentityBound(record.id);
}

// The index of present persons (identities 1..kMaxPersons), filed twice:
// by cell (the natural restore's search around the player) and by cell and
// model (reattachment: a ped is compared only with the records of its model
// around it; collisions of the combined key only add records that do not
// match). Each key holds the first person filed under it and the persons are
// chained by identity, so a key costs one small entry however many persons
// it holds, and an emptied key stays: a ped walking between cells, or a
// record recycled and filed again, allocates nothing.
struct Filing {
    uint64_t cell = 0;
    int32_t model = 0;
    bool filed = false;
};
struct Chains {
    std::unordered_map<uint64_t, uint32_t> heads;  // key -> first identity, 0 none
    std::vector<uint32_t> next, prev;              // by identity, 0 none
};
std::vector<Filing> filings;  // by identity
Chains byCell;
Chains byCellAndModel;
size_t filedPersons = 0;

uint64_t CellAndModelKey(uint64_t cell, int32_t model) { return cell * 1024 + (static_cast<uint32_t>(model) & 1023u); }

void Unlink(Chains& chains, uint64_t key, uint32_t id) {
    const uint32_t prev = chains.prev[id];
    const uint32_t next = chains.next[id];
    if (next != 0) chains.prev[next] = prev;
    if (prev != 0) {
        chains.next[prev] = next;
    } else {
        chains.heads[key] = next;
    }
    chains.next[id] = chains.prev[id] = 0;
}

void Link(Chains& chains, uint64_t key, uint32_t id) {
    uint32_t& head = chains.heads[key];
    chains.next[id] = head;
    if (head != 0) chains.prev[head] = id;
    head = id;
}

void Unfile(uint32_t id) {
    if (id == 0 || id >= filings.size() || !filings[id].filed) return;
    Filing& filing = filings[id];
    Unlink(byCell, filing.cell, id);
    Unlink(byCellAndModel, CellAndModelKey(filing.cell, filing.model), id);
    filing = Filing{};
    --filedPersons;
}

void File(uint32_t id, uint64_t cell, int32_t model) {
    if (filings.empty()) {
        // Room for every identity once: no allocation while the game runs.
        filings.resize(kMaxPersons + 1);
        for (Chains* chains : {&byCell, &byCellAndModel}) {
            chains->next.assign(kMaxPersons + 1, 0);
            chains->prev.assign(kMaxPersons + 1, 0);
        }
    }
    Unfile(id);
    Link(byCell, cell, id);
    Link(byCellAndModel, CellAndModelKey(cell, model), id);
    filings[id] = Filing{cell, model, true};
    ++filedPersons;
}

// The one known, unbound person this ped is, or 0: exactly one record must
// match the ped and exactly one ped of the pass must match that record. A
// matching record is present and within 30 units of the ped, so it is filed
// in one of the cells around the ped (a unit more for rounding) under the
// ped's model: those records are searched instead of every record.
uint32_t FindReattachment(const Candidate& ped) {
    constexpr float kReach = 31.0f;
    if (filedPersons == 0) return 0;  // nobody present to be
    uint32_t match = 0;
    for (int32_t cy = CellOf(ped.position.y - kReach); cy <= CellOf(ped.position.y + kReach); ++cy) {
        for (int32_t cx = CellOf(ped.position.x - kReach); cx <= CellOf(ped.position.x + kReach); ++cx) {
            auto filed = byCellAndModel.heads.find(CellAndModelKey(SpatialCellKeyOf(cx, cy), ped.model));
            if (filed == byCellAndModel.heads.end()) continue;
            for (uint32_t id = filed->second; id != 0; id = byCellAndModel.next[id]) {
                if (id > world.persons.size()) continue;
                const PersonRecord& record = std::as_const(world.persons)[id - 1];
                if (!CanReattach(record) || !MatchesRecord(record, ped)) continue;
                if (match != 0 && match != id) return 0;
                match = id;
            }
        }
    }
    if (match == 0) return 0;
    int matchingPeds = 0;
    for (const Candidate& other : candidates) {
        if (MatchesRecord(std::as_const(world.persons)[match - 1], other)) ++matchingPeds;
    }
    return matchingPeds == 1 ? match : 0;
}

Candidate CandidateOf(host::HostAddress ped) {
    return Candidate{host::HostPedModel(ped), host::HostPedType(ped), host::HostPedArea(ped), GetEntityPosition(ped)};
}

bool IsAmbientOrHeld(host::HostAddress ped) {
    return host::HostPedCreator(ped) == host::kPedCreatorAmbient || IsHeldPed(ped);
}

// What a search for a recyclable record found nothing in: while none of it
// changes, no record can have become recyclable by it, and the search is not
// repeated. A binding that goes, a record that joins the blank set, a World
// that is replaced (the registry's indexes are reset then) or a list that
// changes starts the search again.
struct RecyclingShape {
    uint64_t unbinds = 0;
    uint64_t blankJoins = 0;
    size_t lists[6] = {};
    uint32_t counters[3] = {};
    ActiveRequest request;
    bool operator==(const RecyclingShape& other) const {
        return unbinds == other.unbinds && blankJoins == other.blankJoins &&
               std::equal(std::begin(lists), std::end(lists), std::begin(other.lists)) &&
               std::equal(std::begin(counters), std::end(counters), std::begin(other.counters)) &&
               request.state == other.request.state && request.requester == other.request.requester &&
               request.partner == other.request.partner;
    }
};

uint64_t unbindCount = 0;  // bindings removed so far of records that hold nothing

// Only a record that holds nothing of CJ can be recycled once its ped is
// gone: the unbinding of any other leaves a search's result as it was. A
// record that came to hold nothing while its ped was bound (nothing told the
// blank set) is told here.
void NoteUnbound(uint32_t id) {
    if (id == 0 || id > world.persons.size()) {
        ++unbindCount;
    } else if (HoldsNothingOfCj(std::as_const(world.persons)[id - 1])) {
        ++unbindCount;
        NotePersonChanged(world, id);
    }
}
bool nothingRecyclable = false;
RecyclingShape exhaustedShape;

RecyclingShape ShapeOf(const World& w) {
    RecyclingShape shape;
    shape.unbinds = unbindCount;
    shape.blankJoins = PersonSetJoins(PERSONS_BLANK);
    const size_t lists[6] = {w.appointments.size(), w.connections.size(), w.mailbox.size(),
                             w.consequences.size(), w.storyNews.size(),   w.sightings.size()};
    std::copy(std::begin(lists), std::end(lists), std::begin(shape.lists));
    shape.counters[0] = w.nextMessageId;
    shape.counters[1] = w.nextIncidentId;
    shape.counters[2] = w.nextStoryId;
    shape.request = w.activeRequest;
    return shape;
}

// The last search for a recyclable record found none, and nothing it read
// has changed since: another search would find none either.
bool RecyclingExhausted() { return nothingRecyclable && exhaustedShape == ShapeOf(world); }

// The first recyclable record from the cursor on, wrapping; 0 when none.
// Only the blank set is visited (for the live World: records that do not
// hold nothing are dropped from it as they are met; any other World is
// walked). The index of references is brought up to date (once:
// `refreshed`) only when a record that holds nothing and is unbound turns up.
uint32_t SearchRecyclable(World& w, bool (*isBound)(uint32_t), bool& refreshed) {
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    if (count == 0) return 0;
    RefreshPersonSets(w, PERSONS_BLANK);
    const auto start = static_cast<uint32_t>(w.recycleCursor % count + 1);
    // From the cursor's record to the last, then from the first to the one
    // before the cursor's.
    const uint32_t laps[2][2] = {{start, static_cast<uint32_t>(count)}, {1, start - 1}};
    // The live bindings' own ids are passed over unread; any other test of
    // binding reads each record's.
    static const std::vector<uint64_t> none;
    const std::vector<uint64_t>& bound = isBound == &IsIdentityBound ? boundBits : none;
    for (const auto& [from, last] : laps) {
        for (uint32_t id = from <= last ? NextPersonInSetSkipping(w, PERSONS_BLANK, from, bound) : 0;
             id != 0 && id <= last; id = NextPersonInSetSkipping(w, PERSONS_BLANK, id + 1, bound)) {
            const PersonRecord& record = std::as_const(w.persons)[id - 1];
            if (isBound(record.id)) continue;
            if (!refreshed) {
                RefreshReferenceIndex(w);
                refreshed = true;
            }
            if (IsIdentityReferenced(record.id)) continue;
            w.recycleCursor = id;
            return record.id;
        }
    }
    return 0;
}
}  // namespace

uint64_t SpatialCellKeyOf(int32_t cellX, int32_t cellY) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cellY)) << 32) | static_cast<uint32_t>(cellX);
}

uint64_t SpatialCellKey(float x, float y) { return SpatialCellKeyOf(CellOf(x), CellOf(y)); }

bool IsEligibleAmbientPed(host::HostAddress ped, host::HostAddress player) {
    if (ped == 0 || ped == player) return false;
    if (IsHostReservedPed(ped)) return false;
    if (!IsAmbientOrHeld(ped)) return false;
    int32_t type = host::HostPedType(ped);
    if (type < kFirstPersonPedType || type > kLastPersonPedType) return false;
    return host::HostPedModel(ped) <= kMaxPedModel;
}

bool BoundPedAt(const host::HostPool& pool, int32_t index, BoundPed& out) {
    const uint8_t flag = host::HostPoolFlag(pool, index);
    if (flag & kPoolSlotFree) return false;
    out.ped = PoolObjectAddress(pool, index, host::kPedObjectSize);
    out.ref = PedRef{index, flag, host::HostPedModel(out.ped)};
    out.identity = PersonIdForPed(out.ref);
    return out.identity != 0 && out.identity <= world.persons.size();
}

bool BoundPedInSetAt(const host::HostPool& pool, int32_t index, PersonSetKind set, BoundPed& out) {
    // The slot's binding decides before the pool is read.
    return IsPersonInSet(world, set, BoundIdentityAt(index)) && BoundPedAt(pool, index, out);
}

bool IsHeldPed(host::HostAddress ped) {
    int32_t index = PedPoolIndexOf(host::HostPedPool(), ped);
    return index >= 0 && HasValidHoldAt(index);
}

namespace {
PedBinding* BindingAt(int32_t poolIndex) {
    if (poolIndex < 0 || static_cast<size_t>(poolIndex) >= pedBindings.byPed.size()) return nullptr;
    PedBinding& binding = pedBindings.byPed[static_cast<size_t>(poolIndex)];
    return binding.identityId != 0 ? &binding : nullptr;
}

// Ends the binding of a slot and its identity's entry (when it names this
// slot).
void DropBindingAt(size_t slot) {
    ++registrationRevision;
    PedBinding& binding = pedBindings.byPed[slot];
    const uint32_t id = binding.identityId;
    if (id < pedBindings.byIdentity.size() && pedBindings.byIdentity[id] == slot + 1) {
        NoteUnbound(id);
        pedBindings.byIdentity[id] = 0;
        SetBound(id, false);
    }
    binding = PedBinding{};
}
}  // namespace

uint32_t BoundIdentityAt(int32_t poolIndex) {
    const PedBinding* binding = BindingAt(poolIndex);
    return binding != nullptr ? binding->identityId : 0;
}

uint32_t PersonIdForPed(const PedRef& ped) {
    const PedBinding* binding = BindingAt(ped.poolIndex);
    if (binding == nullptr) return 0;
    const PedRef& bound = binding->ped;
    return bound.generation == ped.generation && bound.modelId == ped.modelId ? binding->identityId : 0;
}

int32_t BoundSlotOf(uint32_t id) {
    return id < pedBindings.byIdentity.size() ? static_cast<int32_t>(pedBindings.byIdentity[id]) - 1 : -1;
}

bool FindPedForIdentity(uint32_t id, PedRef& out) {
    const PedBinding* binding = BindingAt(BoundSlotOf(id));
    if (binding == nullptr) return false;
    out = binding->ped;
    return true;
}

bool IsIdentityBound(uint32_t id) { return id < pedBindings.byIdentity.size() && pedBindings.byIdentity[id] != 0; }

bool BindPedToIdentity(const PedRef& ped, uint32_t id) {
    // Identities are the World's records; the game's pool has a few hundred
    // slots.
    if (id == 0 || id > kMaxPersons) return false;
    if (IsIdentityBound(id) && PersonIdForPed(ped) != id) return false;
    if (ped.poolIndex < 0 || ped.poolIndex >= 0xFFFF) return false;
    UnbindIdentityFromPed(ped.poolIndex);
    const size_t slot = static_cast<size_t>(ped.poolIndex);
    if (pedBindings.byPed.size() <= slot) pedBindings.byPed.resize(slot + 1);
    if (pedBindings.byIdentity.empty()) pedBindings.byIdentity.assign(kMaxPersons + 1, 0);
    pedBindings.byPed[slot] = PedBinding{ped, id};
    pedBindings.byIdentity[id] = static_cast<uint16_t>(slot + 1);
    SetBound(id, true);
    ++registrationRevision;
    return true;
}

uint64_t RegistrationRevision() { return registrationRevision; }

void UnbindIdentityFromPed(int32_t poolIndex) {
    if (BindingAt(poolIndex) != nullptr) DropBindingAt(static_cast<size_t>(poolIndex));
}

void UpdatePersonCell(const PersonRecord& person) {
    if (!person.present || person.id == 0 || person.id > kMaxPersons) return;
    const uint64_t key = SpatialCellKey(person.position[0], person.position[1]);
    // Filed in this cell under this model already (the usual case of a
    // pass): the index holds it as it is.
    if (person.id < filings.size()) {
        const Filing& filing = filings[person.id];
        if (filing.filed && filing.cell == key && filing.model == person.model) return;
    }
    File(person.id, key, person.model);
}

void UnfilePerson(uint32_t id) { Unfile(id); }

void CollectCellIdentities(int32_t cellX, int32_t cellY, std::vector<uint32_t>& out) {
    auto cell = byCell.heads.find(SpatialCellKeyOf(cellX, cellY));
    if (cell == byCell.heads.end()) return;
    for (uint32_t id = cell->second; id != 0; id = byCell.next[id]) out.push_back(id);
}

size_t FiledPersonCount() { return filedPersons; }

size_t FiledCellCount() {
    return static_cast<size_t>(
        std::count_if(byCell.heads.begin(), byCell.heads.end(), [](const auto& head) { return head.second != 0; }));
}

namespace {

// The bound peds whose presence a pass of the tick left to the frames after
// it: pool slots from `next` up to `end` (exclusive).
struct PresenceSweep {
    int32_t next = 0;
    int32_t end = 0;
};
PresenceSweep presenceSweep;

// The pool's slots read each frame: a sweep over the game's 140 slots ends
// within 12 frames (0.2 s at 60 fps), before the next pass.
constexpr int32_t kSweepSlotsPerFrame = 12;

void SyncBoundSlots(const host::HostPool& pool, int32_t first, int32_t end) {
    for (int32_t i = first; i < end && i < pool.size; ++i) {
        BoundPed bound;
        if (BindingAt(i) == nullptr || !BoundPedAt(pool, i, bound) || !IsAmbientOrHeld(bound.ped)) continue;
        SyncLivePersonFromPed(bound.identity, bound.ped);
    }
}

// New peds of the tick's pass that need a record of their own (no known
// person they are) in a World big enough to recycle records: they are given
// one in the frame after the pass, so that the pass's frame does not also
// search the World for records to recycle (a smaller World just adds them
// in the pass). Kept between passes: no allocation once grown.
struct Arrival {
    host::HostAddress ped = 0;
    PedRef ref;
};
std::vector<Arrival> arrivals;
size_t nextArrival = 0;
uint32_t arrivalsAdded = 0;  // records added for the arrivals so far

void LogAdded(uint32_t added) {
    if (added > 0) {
        AppendLogLine("Registered " + std::to_string(added) +
                      " ambient people; total=" + std::to_string(world.persons.size()));
    }
}

// The arrivals of the last pass are done with (any left are found again by
// the next pass); the records added for them are told.
void EndArrivals() {
    LogAdded(arrivalsAdded);
    arrivals.clear();
    nextArrival = 0;
    arrivalsAdded = 0;
}

// A record for an unbound ped that is no known person: a recycled one in a
// big World, else a new one (counted in `added`); false when the World is
// full and nothing can be recycled (the ped stays a stranger for now).
bool GiveIdentity(const PedRef& ref, host::HostAddress ped, uint32_t& added, bool& referencesRefreshed) {
    uint32_t id = 0;
    uint8_t female = FemaleForModel(ref.modelId);
    if (world.persons.size() >= kRecycleThreshold && !RecyclingExhausted()) {
        id = SearchRecyclable(world, &IsIdentityBound, referencesRefreshed);
        nothingRecyclable = id == 0;
        if (nothingRecyclable) exhaustedShape = ShapeOf(world);
        if (id != 0) {
            ResetPersonRecord(world, id, female);
            UnfilePerson(id);  // no longer present; filed again by its first presence sync
            ForgetSpawnState(id);
        }
    }
    if (id == 0) {
        if (world.persons.size() >= kMaxPersons) return false;
        id = AddPersonRecord(world, female).id;
        ++added;
    }
    worldDirty = 1;
    if (BindPedToIdentity(ref, id) && IsAmbientOrHeld(ped)) SyncRecordFromPed(world.persons[id - 1], ped);
    return true;
}

void RegisterPass(const host::HostPool& pool, host::HostAddress player) {
    if (!IsHostPoolUsable(pool)) return;
    EndArrivals();
    ++registrationRevision;
    candidates.clear();
    liveSlots.clear();
    if (candidates.capacity() < static_cast<size_t>(pool.size)) candidates.reserve(static_cast<size_t>(pool.size));
    if (liveSlots.capacity() < static_cast<size_t>(pool.size)) liveSlots.reserve(static_cast<size_t>(pool.size));
    for (int32_t i = 0; i < pool.size; ++i) {
        const uint8_t flag = host::HostPoolFlag(pool, i);
        if (flag & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        const PedRef ref{i, flag, host::HostPedModel(ped)};
        liveSlots.push_back(LiveSlot{ped, ref, PersonIdForPed(ref)});
    }
    // A binding stays while its slot holds the very ped it was made for
    // (the same generation and model): the live slot then shows it bound.
    size_t live = 0;
    for (size_t slot = 0; slot < pedBindings.byPed.size(); ++slot) {
        if (pedBindings.byPed[slot].identityId == 0) continue;
        while (live < liveSlots.size() && static_cast<size_t>(liveSlots[live].ref.poolIndex) < slot) ++live;
        const bool kept = live < liveSlots.size() && static_cast<size_t>(liveSlots[live].ref.poolIndex) == slot &&
                          liveSlots[live].bound != 0;
        if (!kept) DropBindingAt(slot);
    }
    DropUnboundRestoredIdentities(&IsIdentityBound);
    // Nothing the pass does below changes whether another ped is eligible or
    // where it stands: each unbound ped is looked at once.
    for (LiveSlot& slot : liveSlots) {
        if (slot.bound != 0 || !IsEligibleAmbientPed(slot.ped, player) || !(host::HostPedHealth(slot.ped) > 0.0f)) {
            continue;
        }
        slot.candidate = static_cast<int32_t>(candidates.size());
        candidates.push_back(CandidateOf(slot.ped));
    }
    // A full World where the last search found nothing to recycle, unchanged
    // since: a newcomer that is no known person cannot have a record now.
    const bool noRecordToGive = world.persons.size() >= kMaxPersons && RecyclingExhausted();

    uint32_t added = 0;
    bool referencesRefreshed = false;  // at most once a pass: recycling changes no reference
    for (const LiveSlot& slot : liveSlots) {
        const host::HostAddress ped = slot.ped;
        const PedRef* ref = &slot.ref;
        if (slot.bound != 0 || slot.candidate < 0) continue;
        if (!RefOfLivePed(pool, ped)) continue;  // gone while the pass ran

        uint32_t id = FindReattachment(candidates[static_cast<size_t>(slot.candidate)]);
        if (id != 0) {
            AppendLogLine("Reattached known contact id=" + std::to_string(id));
            if (BindPedToIdentity(*ref, id) && IsAmbientOrHeld(ped)) SyncLivePersonFromPed(id, ped);
        } else if (noRecordToGive) {
            continue;  // a stranger until a record can be had
        } else if (world.persons.size() >= kRecycleThreshold) {
            if (arrivals.capacity() < static_cast<size_t>(pool.size)) arrivals.reserve(static_cast<size_t>(pool.size));
            arrivals.push_back(Arrival{ped, *ref});
        } else {
            GiveIdentity(*ref, ped, added, referencesRefreshed);
        }
    }
    LogAdded(added);
}

// The arrivals of the last pass get their records in the frame after it,
// each whose ped is still the live, unbound, eligible ped the pass saw; the
// World's references are brought up to date at most once for them all.
void ContinueArrivals(const host::HostPool& pool) {
    if (nextArrival >= arrivals.size()) return;
    const host::HostAddress player = host::HostGetPlayerPed();
    bool referencesRefreshed = false;
    for (; nextArrival < arrivals.size(); ++nextArrival) {
        const Arrival& arrival = arrivals[nextArrival];
        const std::optional<PedRef> live = RefOfLivePed(pool, arrival.ped);
        if (!live || live->poolIndex != arrival.ref.poolIndex || live->generation != arrival.ref.generation ||
            live->modelId != arrival.ref.modelId || PersonIdForPed(arrival.ref) != 0 ||
            !IsEligibleAmbientPed(arrival.ped, player) || !(host::HostPedHealth(arrival.ped) > 0.0f)) {
            continue;
        }
        GiveIdentity(arrival.ref, arrival.ped, arrivalsAdded, referencesRefreshed);
    }
    EndArrivals();
}

}  // namespace

void RunRegistrationPass(const host::HostPool& pool, host::HostAddress player) {
    if (!IsHostPoolUsable(pool)) return;
    // A sweep the frames could not finish (a slow frame rate) ends now.
    SyncBoundSlots(pool, presenceSweep.next, presenceSweep.end);
    RegisterPass(pool, player);
    presenceSweep = PresenceSweep{0, pool.size};
}

void ContinueRegistrationPass(const host::HostPool& pool) {
    // Records that came to hold nothing by a path that told no one join the
    // blank set here, a slice a frame.
    if (world.persons.size() >= kRecycleThreshold) RecheckPersonSet(world, PERSONS_BLANK, kBlankRecheckPerFrame);
    if (IsHostPoolUsable(pool)) ContinueArrivals(pool);
    if (presenceSweep.next >= presenceSweep.end || !IsHostPoolUsable(pool)) return;
    const int32_t end = std::min(presenceSweep.end, presenceSweep.next + kSweepSlotsPerFrame);
    const int32_t first = presenceSweep.next;
    presenceSweep.next = end;
    SyncBoundSlots(pool, first, end);
}

void ResetPedBindings() {
    ++registrationRevision;
    pedBindings.byPed.clear();
    presenceSweep = PresenceSweep{};
    arrivals.clear();
    nextArrival = 0;
    arrivalsAdded = 0;
    std::fill(pedBindings.byIdentity.begin(), pedBindings.byIdentity.end(), uint16_t{0});
    std::fill(boundBits.begin(), boundBits.end(), uint64_t{0});
    nothingRecyclable = false;
    ResetReferenceIndex();
    ResetPersonSets();
}

void ResetSpatialIndex() {
    for (Chains* chains : {&byCell, &byCellAndModel}) {
        chains->heads.clear();
        std::fill(chains->next.begin(), chains->next.end(), 0);
        std::fill(chains->prev.begin(), chains->prev.end(), 0);
    }
    std::fill(filings.begin(), filings.end(), Filing{});
    filedPersons = 0;
    nothingRecyclable = false;
    ResetReferenceIndex();
    ResetPersonSets();
    ResetPositionIndex();
}
