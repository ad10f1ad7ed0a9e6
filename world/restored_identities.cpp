/*
 * Keeps the restored identities and their spawn deadlines; forgetting clears both, the sweep
 * leaves deadlines standing.
 */
#include "world/restored_identities.h"

#include <iterator>

std::unordered_set<uint32_t> restoredSet;
std::unordered_map<uint32_t, uint32_t> spawnCooldowns;

void ForgetSpawnState(uint32_t id) {
    restoredSet.erase(id);
    spawnCooldowns.erase(id);
}

void DropUnboundRestoredIdentities(bool (*isBound)(uint32_t)) {
    for (auto it = restoredSet.begin(); it != restoredSet.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        it = isBound(*it) ? std::next(it) : restoredSet.erase(it);
    }
}
