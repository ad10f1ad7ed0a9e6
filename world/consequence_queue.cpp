#include "world/consequence_queue.h"

#include "runtime/hash.h"

namespace {
// At most this many of the scheduled kinds wait in the queue at once.
constexpr size_t kMaxScheduled = 32;

bool IsScheduledKind(uint32_t kind) { return (kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 7); }

// First and range of the delay in minutes of a scheduled kind.
uint32_t DelayMinutes(uint32_t kind, uint32_t h) {
    switch (kind) {
        case LATER_THANKS:
            return 240 + h % 480;
        case LATER_GIFT_OR_THANKS:
            return 480 + h % 720;
        case LATER_REVENGE:
            return 120 + h % 360;
        case LATER_VISIT:
            return 180 + h % 360;
        default:
            return 1440 + h % 720;
    }
}
}  // namespace

bool ScheduleConsequence(World& w, uint32_t id, uint32_t kind, uint32_t other) {
    if (id == 0 || id > w.persons.size() || other > w.persons.size() || !IsScheduledKind(kind)) return false;
    size_t scheduled = 0;
    for (const Consequence& c : w.consequences) {
        if (IsScheduledKind(c.kind)) ++scheduled;
        if (c.person == id && c.kind == kind) return false;
    }
    if (scheduled >= kMaxScheduled || w.consequences.size() >= kMaxConsequences) return false;
    uint32_t h = HashMix32(id * 131 + static_cast<uint32_t>(w.clock) + kind * 7);
    w.consequences.push_back(Consequence{id, kind, other, AddMinutesClamped(w.clock, DelayMinutes(kind, h))});
    return true;
}
