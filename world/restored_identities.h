// Known persons the spawning brought back this session, and when each may be
// spawned again. The spawning (society/spawning.h) fills them; the registry
// keeps them in step with the bindings and the records it reuses.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

// Identities restored this session, and when each may be spawned again
// (tick deadline, 0 none).
extern std::unordered_set<uint32_t> restoredSet;
extern std::unordered_map<uint32_t, uint32_t> spawnCooldowns;

// Forgets the spawn state of an identity whose record is reused.
void ForgetSpawnState(uint32_t id);
// Drops restored identities that are no longer bound to a ped.
void DropUnboundRestoredIdentities(bool (*isBound)(uint32_t));
