#include "world/reference_index.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using RecordReferences = std::array<uint32_t, 4>;

RecordReferences ReferencesOf(const PersonRecord& r) {
    return {r.familyRoot, r.incidentVictim, r.incidentSource, r.newsSource};
}

// More noted records than this between two refreshes: counting the World
// afresh is as cheap, and the list stays bounded.
constexpr size_t kMaxNoted = 4096;

struct ReferenceIndex {
    const PersonRecord* records = nullptr;  // the indexed World's storage
    size_t recordsCounted = 0;              // records 1..n are counted
    size_t connectionsCounted = 0;
    std::vector<RecordReferences> counted;  // by id - 1: the fields as counted
    std::vector<uint32_t> pointers;         // by id: record fields pointing at it
    std::vector<uint32_t> roots;            // by id: records whose family root it is
    std::vector<uint64_t> connected;        // by id: named by a connection
    std::vector<uint32_t> degree;           // by id: connections naming it
    // Each identity's connections as a chain through the connections, the
    // newest first: by id the newest one's index + 1 (0 none), by connection
    // the index + 1 of the one before it that names its `a` or its `b`.
    std::vector<uint32_t> newestOf;
    std::vector<std::array<uint32_t, 2>> before;
    std::vector<uint64_t> listed;  // by id: named by a small list
    std::vector<uint32_t> noted;
    bool overflow = false;  // too many noted, or reset: count afresh
};

ReferenceIndex& Index() {
    static ReferenceIndex index;
    return index;
}

bool Valid(uint32_t id) { return id != 0 && id <= kMaxPersons; }

void SetBit(std::vector<uint64_t>& bits, uint32_t id) {
    if (Valid(id)) bits[id / 64] |= uint64_t{1} << (id % 64);
}

bool Bit(const std::vector<uint64_t>& bits, uint32_t id) { return (bits[id / 64] >> (id % 64) & 1u) != 0; }

void Count(ReferenceIndex& x, const RecordReferences& refs, int delta) {
    for (uint32_t id : refs) {
        if (Valid(id)) x.pointers[id] += static_cast<uint32_t>(delta);
    }
    if (Valid(refs[0])) x.roots[refs[0]] += static_cast<uint32_t>(delta);
}

void Recount(ReferenceIndex& x, const PersonRecord& record, size_t index) {
    const RecordReferences now = ReferencesOf(record);
    if (now == x.counted[index]) return;
    Count(x, x.counted[index], -1);
    Count(x, now, +1);
    x.counted[index] = now;
}

void Clear(ReferenceIndex& x) {
    x.records = nullptr;
    x.recordsCounted = 0;
    x.connectionsCounted = 0;
    x.noted.clear();
    x.overflow = false;
    if (x.pointers.empty()) {
        // Room for every identity once: no allocation while the game runs.
        x.counted.resize(kMaxPersons);
        x.pointers.resize(kMaxPersons + 1);
        x.roots.resize(kMaxPersons + 1);
        x.connected.resize(kMaxPersons / 64 + 1);
        x.degree.resize(kMaxPersons + 1);
        x.newestOf.resize(kMaxPersons + 1);
        x.before.resize(kMaxConnections);
        x.listed.resize(kMaxPersons / 64 + 1);
        x.noted.reserve(kMaxNoted);
        return;
    }
    std::fill(x.counted.begin(), x.counted.end(), RecordReferences{});
    std::fill(x.pointers.begin(), x.pointers.end(), 0u);
    std::fill(x.roots.begin(), x.roots.end(), 0u);
    std::fill(x.connected.begin(), x.connected.end(), 0u);
    std::fill(x.degree.begin(), x.degree.end(), 0u);
    std::fill(x.newestOf.begin(), x.newestOf.end(), 0u);
}

void CountNewConnections(ReferenceIndex& x, const World& w) {
    const size_t count = std::min(w.connections.size(), kMaxConnections);
    for (size_t i = x.connectionsCounted; i < count; ++i) {
        const Connection& c = w.connections[i];
        x.before[i] = {0, 0};
        for (size_t end = 0; end < 2; ++end) {
            const uint32_t id = end == 0 ? c.a : c.b;
            SetBit(x.connected, id);
            if (!Valid(id) || (end == 1 && c.b == c.a)) continue;
            ++x.degree[id];
            x.before[i][end] = x.newestOf[id];
            x.newestOf[id] = static_cast<uint32_t>(i + 1);
        }
    }
    x.connectionsCounted = count;
}

bool NeedsRecount(const ReferenceIndex& x, const World& w, size_t records) {
    return x.pointers.empty() || x.overflow || w.persons.data() != x.records || records < x.recordsCounted ||
           w.connections.size() < x.connectionsCounted;
}

// The live World's index brought up to date with its connections.
ReferenceIndex& ConnectionsCounted(const World& w) {
    ReferenceIndex& x = Index();
    if (NeedsRecount(x, w, std::min(w.persons.size(), kMaxPersons))) {
        RefreshReferenceIndex(w);
    } else {
        CountNewConnections(x, w);
    }
    return x;
}

void CountLists(ReferenceIndex& x, const World& w) {
    std::fill(x.listed.begin(), x.listed.end(), 0u);
    auto add = [&x](uint32_t id) { SetBit(x.listed, id); };
    if (w.activeRequest.state != REQUEST_NONE) {
        add(w.activeRequest.requester);
        add(w.activeRequest.partner);
    }
    for (const StoryNews& news : w.storyNews) {
        add(news.person);
        add(news.other);
    }
    for (const Sighting& sighting : w.sightings) {
        add(sighting.personA);
        add(sighting.personB);
    }
    for (const Appointment& appointment : w.appointments) add(appointment.personId);
    for (const Message& message : w.mailbox) {
        add(message.personId);
        add(message.subjectId);
    }
    for (const Consequence& consequence : w.consequences) {
        add(consequence.person);
        add(consequence.other);
    }
}

}  // namespace

void NoteRecordReferences(uint32_t id) {
    ReferenceIndex& x = Index();
    // A record not counted yet is read whole when it is.
    if (id == 0 || id > x.recordsCounted || x.overflow) return;
    if (x.noted.size() >= kMaxNoted) {
        x.overflow = true;
        x.noted.clear();
        return;
    }
    x.noted.push_back(id);
}

void RefreshReferenceIndex(const World& w) {
    ReferenceIndex& x = Index();
    const size_t records = std::min(w.persons.size(), kMaxPersons);
    if (NeedsRecount(x, w, records)) {
        Clear(x);
        x.records = w.persons.data();
    }
    for (uint32_t id : x.noted) {
        if (id <= x.recordsCounted) Recount(x, w.persons[id - 1], id - 1);
    }
    x.noted.clear();
    for (size_t i = x.recordsCounted; i < records; ++i) Recount(x, w.persons[i], i);
    x.recordsCounted = records;
    CountNewConnections(x, w);
    CountLists(x, w);
}

bool IsIdentityReferenced(uint32_t id) {
    const ReferenceIndex& x = Index();
    if (!Valid(id) || x.pointers.empty()) return false;
    return x.pointers[id] != 0 || Bit(x.connected, id) || Bit(x.listed, id);
}

void ResetReferenceIndex() {
    ReferenceIndex& x = Index();
    x.noted.clear();
    x.overflow = true;
}

uint32_t IndexedConnectionCount(const World& w, uint32_t id) {
    const ReferenceIndex& x = ConnectionsCounted(w);
    return Valid(id) ? x.degree[id] : 0;
}

void IndexedConnectionsOf(const World& w, uint32_t id, std::vector<uint32_t>& out) {
    out.clear();
    if (!Valid(id)) return;
    const ReferenceIndex& x = ConnectionsCounted(w);
    for (uint32_t link = x.newestOf[id]; link != 0;) {
        const uint32_t index = link - 1;
        out.push_back(index);
        link = x.before[index][w.connections[index].a == id ? 0 : 1];
    }
    std::reverse(out.begin(), out.end());
}

uint32_t IndexedRelativeCount(const World& w, uint32_t id) {
    RefreshReferenceIndex(w);
    return Valid(id) ? Index().roots[id] : 0;
}
