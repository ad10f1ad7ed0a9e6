// The World: every persistent identity and the world's lists, written whole
// to the archive and replaced whole when the save profile changes.
#pragma once

#include <cstdint>
#include <vector>

// One persistent identity. Only the fields the frame tick reads so far; the
// record grows to its full layout with the registry.
struct PersonRecord {
    uint32_t id = 0;
    uint32_t provocations = 0;
    uint32_t robbed = 0;
    uint32_t feud = 0;
};

struct World {
    std::vector<PersonRecord> persons;
    uint64_t clock = 0;  // game minutes since the world began
    int32_t honor = 0;
    uint64_t savedAt = 0;
};

// The one process-wide World.
extern World world;

World ConstructWorld();
