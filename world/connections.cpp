/*
 * Keeps the rules for bonds between persons and answers questions about them. AddConnection
 * gathers both ends' counts and any existing bond, lets ConnectionAllowed decide, then appends to
 * the World's list. Lookups on the live World go through the reference index, while those on
 * another World walk its list.
 */
#include "world/connections.h"

#include <algorithm>

#include "world/reference_index.h"

bool ConnectionAllowed(const World& w, uint32_t a, uint32_t b, uint32_t kind, uint32_t connectionsOfA,
                       uint32_t connectionsOfB, bool pairConnected) {
    // Ids start at 1, so with 5 persons 1 to 5 pass and 0 or 6 fails. An end that already has 8
    // connections is refused, one with 7 gets its last.
    const size_t count = w.persons.size();
    return a != 0 && b != 0 && a <= count && b <= count && a != b && kind <= CONN_SPOUSE &&
           connectionsOfA < kMaxConnectionsPerPerson && connectionsOfB < kMaxConnectionsPerPerson &&
           w.connections.size() < kMaxConnections && !pairConnected;
}

bool AddConnection(World& w, uint32_t a, uint32_t b, uint32_t kind) {
    if (!ConnectionAllowed(w, a, b, kind, CountConnections(w, a), CountConnections(w, b), FindConnection(w, a, b) != 0))
        return false;
    w.connections.push_back(Connection{std::min(a, b), std::max(a, b), kind});
    return true;
}

// Relies on AddConnection storing the smaller id first, so one comparison covers both orders. The
// added 1 tells a friend (kind 0, returned as 1) from no connection.
uint32_t FindConnection(const World& w, uint32_t x, uint32_t y) {
    const uint32_t low = std::min(x, y), high = std::max(x, y);
    static std::vector<uint32_t> indexes;
    ConnectionIndicesOf(w, low, indexes);
    for (uint32_t i : indexes) {
        if (w.connections[i].a == low && w.connections[i].b == high) return w.connections[i].kind + 1;
    }
    return 0;
}

void ConnectionIndicesOf(const World& w, uint32_t id, std::vector<uint32_t>& out) {
    // The live World's are chained as they are appended; another World is
    // walked.
    if (&w == &world) {
        IndexedConnectionsOf(w, id, out);
        return;
    }
    // FindConnection passes the same vector each time, so earlier indexes must go.
    out.clear();
    for (size_t i = 0; i < w.connections.size(); ++i) {
        if (w.connections[i].a == id || w.connections[i].b == id) out.push_back(static_cast<uint32_t>(i));
    }
}

uint32_t CountConnections(const World& w, uint32_t id) {
    // The live World's are counted as they are appended; another World (a
    // load being checked, a test's) is walked.
    if (&w == &world) return IndexedConnectionCount(w, id);
    uint32_t n = 0;
    for (const Connection& c : w.connections) {
        if (c.a == id || c.b == id) ++n;
    }
    return n;
}

// Any viewer other than `a` is taken for `b`: for a mother connection {3, 9}, viewer 3 gets
// PHONE_MOTHER and 9 PHONE_CHILD.
std::string RelationKeyName(const Connection& c, uint32_t viewer) {
    switch (c.kind) {
        case CONN_FRIEND:
            return "NET_FRIEND";
        case CONN_SIBLING:
            return "NET_SIBLING";
        case CONN_RIVAL:
            return "NET_RIVAL";
        case CONN_SPOUSE:
            return "PHONE_SPOUSE";
        case CONN_MOTHER:
            return viewer == c.a ? "PHONE_MOTHER" : "PHONE_CHILD";
        case CONN_FATHER:
            return viewer == c.a ? "PHONE_FATHER" : "PHONE_CHILD";
        case CONN_CHILD:
            return viewer == c.a ? "PHONE_CHILD" : "NET_PARENT";
        default:
            return "NET_FRIEND";
    }
}

// Takes the plain kind, not FindConnection's kind + 1.
bool IsFamilyConnectionKind(uint32_t kind) { return kind != CONN_FRIEND && kind != CONN_RIVAL && kind <= CONN_SPOUSE; }
