/*
 * Replaces the program's global allocation operators so that allocations can be made to fail on
 * demand. The throwing forms of new go through Allocate, which counts down a shared budget; the
 * nothrow forms wrap it and turn its exception into null. The delete forms use std::free because
 * the memory comes from std::malloc.
 */
#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations still allowed before the failing starts; -1 = never fail.
int64_t allowed = -1;
bool failedOne = false;

void* Allocate(std::size_t size) {
    // The budget stays at 0 once used up: armed with 2, two allocations pass, and the third and
    // those after it throw.
    if (allowed == 0) {
        failedOne = true;
        throw std::bad_alloc();
    }
    if (allowed > 0) --allowed;
    // malloc(0) may return null, which would be taken for a failure below.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the nothrow forms answer a failure with null
    }
}

}  // namespace

void ArmAllocationFailure(uint64_t n) {
    failedOne = false;
    allowed = static_cast<int64_t>(n);
}

bool DisarmAllocationFailure() {
    allowed = -1;
    return failedOne;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
