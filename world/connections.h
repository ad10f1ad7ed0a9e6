// Bonds between persons: family, friends and rivals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

enum ConnectionKind : uint32_t {
    CONN_FRIEND = 0,
    CONN_SIBLING = 1,
    CONN_RIVAL = 2,
    CONN_MOTHER = 3,  // b is a's mother
    CONN_FATHER = 4,  // b is a's father
    CONN_CHILD = 5,   // b is a's child
    CONN_SPOUSE = 6,
};
constexpr uint32_t kMaxConnectionsPerPerson = 8;

// The rule of AddConnection, for callers that keep their own counts: both ids
// valid and different, a known kind, both ends below 8 connections, room in
// the list and the pair not yet connected.
bool ConnectionAllowed(const World& world, uint32_t a, uint32_t b, uint32_t kind, uint32_t connectionsOfA,
                       uint32_t connectionsOfB, bool pairConnected);
// Stores {min(a, b), max(a, b), kind} when ConnectionAllowed holds. Leaves
// the dirty flag to the caller.
bool AddConnection(World& world, uint32_t a, uint32_t b, uint32_t kind);
// kind + 1 of the connection between x and y in either order, 0 when none.
uint32_t FindConnection(const World& world, uint32_t x, uint32_t y);
uint32_t CountConnections(const World& world, uint32_t identityId);
// The indexes into `world.connections` of the connections naming the
// identity, in the order they were made.
void ConnectionIndicesOf(const World& world, uint32_t identityId, std::vector<uint32_t>& out);
// The text key naming the connection's other end as the viewer sees it.
std::string RelationKeyName(const Connection& connection, uint32_t viewer);
// Family: sibling, mother, father, child or spouse (not friend or rival).
bool IsFamilyConnectionKind(uint32_t kind);
