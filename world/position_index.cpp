#include "world/position_index.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr size_t kCellCount = static_cast<size_t>(kPositionCellSide) * kPositionCellSide;
constexpr uint32_t kNotFiled = 0xFFFFFFFFu;
// The fields the searches ask about lie in a record's first 160 bytes (its
// family origin the last of them).
constexpr size_t kSearchedRecordBytes = 160;
static_assert(offsetof(PersonRecord, familyRoot) + sizeof(uint32_t) <= kSearchedRecordBytes);

// Each cell's records as a chain through the records (no allocation once the
// arrays are made): by cell the first id (0 none), by id the next and the
// previous one in its cell and the cell it is filed in.
struct PositionIndex {
    const PersonRecord* records = nullptr;  // the filed World's storage
    uint64_t generation = 0;                // worldGeneration when filed
    size_t filed = 0;                       // records 1..filed are filed
    std::vector<uint32_t> head;
    std::vector<uint32_t> next;
    std::vector<uint32_t> prev;
    std::vector<uint32_t> cellOf;
    // By id the plane position the record was filed with (kept equal to the
    // record's: a move is noted), so that the cells are searched without
    // reading the records too far away.
    std::vector<float> px;
    std::vector<float> py;
};

PositionIndex& Index() {
    static PositionIndex index;
    return index;
}

int32_t CellCoord(float v) {
    const float c = std::floor((v - kPositionCellOrigin) / kPositionCellSize);
    if (!(c >= 0.0f)) return 0;
    return c >= static_cast<float>(kPositionCellSide - 1) ? kPositionCellSide - 1 : static_cast<int32_t>(c);
}

uint32_t CellOfPoint(float x, float y) {
    return static_cast<uint32_t>(CellCoord(y) * kPositionCellSide + CellCoord(x));
}

void Link(PositionIndex& x, uint32_t id, uint32_t cell, const PersonRecord& r) {
    x.px[id] = r.position[0];
    x.py[id] = r.position[1];
    x.cellOf[id] = cell;
    x.prev[id] = 0;
    x.next[id] = x.head[cell];
    if (x.head[cell] != 0) x.prev[x.head[cell]] = id;
    x.head[cell] = id;
}

void Unlink(PositionIndex& x, uint32_t id) {
    const uint32_t cell = x.cellOf[id];
    if (x.prev[id] != 0) {
        x.next[x.prev[id]] = x.next[id];
    } else {
        x.head[cell] = x.next[id];
    }
    if (x.next[id] != 0) x.prev[x.next[id]] = x.prev[id];
    x.cellOf[id] = kNotFiled;
}

bool Kept(const PositionIndex& x, const World& w) {
    return &w == &world && !x.head.empty() && x.records == w.persons.data() && x.generation == worldGeneration &&
           x.filed <= w.persons.size();
}

void Clear(PositionIndex& x, const World& w) {
    if (x.head.empty()) {
        // Room for every identity once: no allocation while the game runs.
        x.head.resize(kCellCount);
        x.next.resize(kMaxPersons + 1);
        x.prev.resize(kMaxPersons + 1);
        x.cellOf.resize(kMaxPersons + 1);
        x.px.resize(kMaxPersons + 1);
        x.py.resize(kMaxPersons + 1);
    }
    std::fill(x.head.begin(), x.head.end(), 0u);
    x.records = w.persons.data();
    x.generation = worldGeneration;
    x.filed = 0;
}

// A candidate nearer than the best so far; a tie goes to the lower id.
void Consider(const PersonRecord& r, float x, float y, PersonFits fits, const void* ctx, float& best, uint32_t& found) {
    const float dx = r.position[0] - x;
    const float dy = r.position[1] - y;
    const float d = dx * dx + dy * dy;
    if ((d < best || (d == best && found != 0 && r.id < found)) && fits(r, ctx)) {
        best = d;
        found = r.id;
    }
}

// Whether the filed position of `id` would beat the best so far.
bool MayWin(const PositionIndex& ix, uint32_t id, float x, float y, float best, uint32_t nearest) {
    const float dx = ix.px[id] - x;
    const float dy = ix.py[id] - y;
    const float d = dx * dx + dy * dy;
    return d < best || (d == best && nearest != 0 && id < nearest);
}

// The records of one cell's chain that may beat the best so far, a batch
// at a time: the batch's records are asked of memory together, then read,
// each only while it may still win (the order they are read in does not
// change which one wins). Where nobody near fits, every record within reach
// is read, and memory answering many at once keeps that cheaper than the
// walk over every record.
void ReadCell(const World& w, const PositionIndex& ix, uint32_t id, float x, float y, PersonFits fits, const void* ctx,
              float& best, uint32_t& nearest) {
    constexpr size_t kBatch = 32;
    uint32_t batch[kBatch];
    while (id != 0) {
        size_t n = 0;
        for (; id != 0 && n < kBatch; id = ix.next[id]) {
            if (!MayWin(ix, id, x, y, best, nearest)) continue;
            const char* record = reinterpret_cast<const char*>(w.persons.data() + (id - 1));
            for (size_t at = 0; at < kSearchedRecordBytes; at += 64) __builtin_prefetch(record + at);
            __builtin_prefetch(record + kSearchedRecordBytes - 1);
            batch[n++] = id;
        }
        for (size_t i = 0; i < n; ++i) {
            if (MayWin(ix, batch[i], x, y, best, nearest))
                Consider(w.persons[batch[i] - 1], x, y, fits, ctx, best, nearest);
        }
    }
}

}  // namespace

void RefreshPositionIndex(const World& w) {
    if (&w != &world) return;
    PositionIndex& x = Index();
    if (!Kept(x, w)) Clear(x, w);
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    for (size_t i = x.filed; i < count; ++i) {
        const PersonRecord& r = w.persons[i];
        Link(x, static_cast<uint32_t>(i + 1), CellOfPoint(r.position[0], r.position[1]), r);
    }
    x.filed = count;
}

void NotePersonMoved(const World& w, uint32_t id) {
    PositionIndex& x = Index();
    // A record not filed yet is read when it is filed; another World is walked.
    if (!Kept(x, w) || id == 0 || id > x.filed) return;
    const PersonRecord& r = w.persons[id - 1];
    const uint32_t cell = CellOfPoint(r.position[0], r.position[1]);
    if (cell == x.cellOf[id]) {
        x.px[id] = r.position[0];
        x.py[id] = r.position[1];
        return;
    }
    Unlink(x, id);
    Link(x, id, cell, r);
}

void ResetPositionIndex() {
    PositionIndex& x = Index();
    x.records = nullptr;
    x.filed = 0;
}

bool NearestPersonByCells(const World& w, float x, float y, float limitSq, PersonFits fits, const void* ctx,
                          uint32_t& found) {
    if (&w != &world) return false;
    RefreshPositionIndex(w);
    const PositionIndex& ix = Index();
    const int32_t cx = CellCoord(x), cy = CellCoord(y);
    float best = limitSq;
    uint32_t nearest = 0;
    for (int32_t r = 0; r < kPositionCellSide; ++r) {
        // A record in ring r stands at least r - 1 whole cells away on one
        // axis; a unit less covers the rounding of a cell's edge.
        const float gap = static_cast<float>(r - 1) * kPositionCellSize - 1.0f;
        if (gap > 0.0f && gap * gap > best) break;
        if (cx - r < 0 && cy - r < 0 && cx + r >= kPositionCellSide && cy + r >= kPositionCellSide) break;
        for (int32_t gy = cy - r; gy <= cy + r; ++gy) {
            if (gy < 0 || gy >= kPositionCellSide) continue;
            const bool edgeRow = gy == cy - r || gy == cy + r;
            for (int32_t gx = cx - r; gx <= cx + r; gx += edgeRow || r == 0 ? 1 : 2 * r) {
                if (gx < 0 || gx >= kPositionCellSide) continue;
                const size_t cell = static_cast<size_t>(gy * kPositionCellSide + gx);
                ReadCell(w, ix, ix.head[cell], x, y, fits, ctx, best, nearest);
            }
        }
    }
    found = nearest;
    return true;
}
