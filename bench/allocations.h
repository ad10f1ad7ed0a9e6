// Every benchmark of the program counts the heap allocations it makes: the
// global operator new of the benchmark program counts each call.
#pragma once

#include <cstdint>

// Allocations since the program started.
uint64_t AllocationCount();
