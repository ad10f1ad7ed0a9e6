/*
 * Converts between raw object pointers, good only for the moment, and references that can be kept
 * between frames. RefOfLivePed takes a reference from a pointer, and PedRefAddress later turns it
 * back into one after IsPedRefValid has confirmed slot, generation and model. The pool itself is
 * checked before its flags or objects are read.
 */
#include "runtime/ped_refs.h"

bool IsHostPoolUsable(const host::HostPool& pool) {
    return pool.present && pool.objects != 0 && pool.flags != 0 && pool.size >= 1 && pool.size <= kMaxHostPoolSize;
}

bool IsPoolSlotLive(const host::HostPool& pool, int32_t index, int32_t generation) {
    if (!IsHostPoolUsable(pool)) return false;
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(pool.size)) return false;
    const uint8_t flag = host::HostPoolFlag(pool, index);
    // With generation 5 a flag of 0x05 passes, while 0x85 means a free slot and 0x06 another
    // generation.
    return (flag & kPoolSlotFree) == 0 && flag == generation;
}

host::HostAddress PoolObjectAddress(const host::HostPool& pool, int32_t index, uint32_t objectSize) {
    return pool.objects + static_cast<uint32_t>(index) * objectSize;
}

bool IsPedRefValid(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId) {
    if (!IsPoolSlotLive(pool, poolIndex, generation)) return false;
    // The model is read only once the slot is known to be live, since the address is computed
    // without any check.
    return host::HostPedModel(PoolObjectAddress(pool, poolIndex, host::kPedObjectSize)) == modelId;
}

bool IsPedRefValid(const host::HostPool& pool, const PedRef& ref) {
    return IsPedRefValid(pool, ref.poolIndex, ref.generation, ref.modelId);
}

host::HostAddress PedRefAddress(const host::HostPool& pool, const PedRef& ref) {
    return IsPedRefValid(pool, ref) ? PoolObjectAddress(pool, ref.poolIndex, host::kPedObjectSize) : 0;
}

int32_t PoolIndexOf(const host::HostPool& pool, host::HostAddress object, uint32_t objectSize) {
    if (!IsHostPoolUsable(pool) || object < pool.objects) return -1;
    // The test above ensures that this subtraction cannot wrap. With objects of 100 bytes, offset
    // 200 is slot 2 and offset 250 is refused as lying inside an object.
    const uint32_t offset = object - pool.objects;
    if (offset % objectSize != 0) return -1;
    const uint32_t index = offset / objectSize;
    return index < static_cast<uint32_t>(pool.size) ? static_cast<int32_t>(index) : -1;
}

int32_t PedPoolIndexOf(const host::HostPool& pool, host::HostAddress ped) {
    return PoolIndexOf(pool, ped, host::kPedObjectSize);
}

std::optional<PedRef> RefOfLivePed(const host::HostPool& pool, host::HostAddress ped) {
    const int32_t index = PedPoolIndexOf(pool, ped);
    if (index < 0) return std::nullopt;
    const uint8_t flag = host::HostPoolFlag(pool, index);
    if (flag & kPoolSlotFree) return std::nullopt;
    return PedRef{index, flag, host::HostPedModel(ped)};
}
