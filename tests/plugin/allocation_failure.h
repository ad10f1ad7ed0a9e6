// Running out of memory on purpose: this test program's operator new can be
// told to fail from a given allocation on, as a process that has run out of
// memory fails every allocation after the first one that cannot be met.
#pragma once

#include <cstdint>

// From the `n`-th allocation from now (0 = the next one) every allocation
// throws std::bad_alloc, until DisarmAllocationFailure.
void ArmAllocationFailure(uint64_t n);
// Allocations succeed again; true when one was made to fail since arming.
bool DisarmAllocationFailure();
