/*
 * Answers who can be invited to a meeting and where it is held, and turns the phone's selected
 * contact into an entry of the World's appointment list. InviteToMeeting is the main path: it runs
 * its refusals in order, each ending in a notice, then picks a venue or a nearby spot, lets
 * AddAppointment store it, and only then adds the activity and starts the cooldown. The thresholds
 * behind IsInvitable are tested both when the reply is chosen and again when the entry is stored.
 * The venue functions at the end only read the venue table.
 */
#include "phone/appointments.h"

#include <algorithm>
#include <cmath>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/placement.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/encounters.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/meetings.h"
#include "phone/phone_state.h"
#include "society/consequences.h"
#include "society/routines.h"

std::unordered_map<uint32_t, uint32_t> inviteCooldowns;

namespace {
// The limits are inclusive: affinity 20 and anger 24 still pass, affinity 19 or anger 25 do not.
constexpr int32_t kMinInviteAffinity = 20;
constexpr uint32_t kMaxInviteAnger = 24;
constexpr uint32_t kMaxInviteGrievance = 29;
constexpr uint32_t kMaxInviteGrudge = 29;
constexpr uint32_t kInviteSeedFactor = 977;

// Fallback venues lie 120 m to 4 km away (squared plane distance), and the
// choice is among the three nearest of them.
constexpr float kFallbackMinSq = 14400.0f;
constexpr float kFallbackMaxSq = 16000000.0f;
constexpr size_t kFallbackChoices = 3;
constexpr float kVenueNearSq = 3600.0f;
// These are row indexes into VenueTable(), so reordering that table changes which places are used.
constexpr size_t kPoolVenue = 2;
constexpr std::array<size_t, 3> kMealVenues{3, 5, 9};
constexpr std::array<size_t, 3> kCeremonyVenues{6, 7, 10};

// A free spot near the player when no venue fits: offsets tried in order (m).
constexpr std::array<std::array<float, 2>, 6> kSpotOffsets{
    {{18.0f, 0.0f}, {0.0f, 18.0f}, {-18.0f, 0.0f}, {0.0f, -18.0f}, {26.0f, 12.0f}, {-26.0f, -12.0f}}};

// Height is ignored and no root is taken, so results must be compared with squared limits, such as
// 3600 for 60 m.
float PlaneDistanceSq(const VenueRow& row, float x, float y) {
    float dx = row.x - x;
    float dy = row.y - y;
    return dx * dx + dy * dy;
}

// Ids start at 1 and 0 means nobody; a valid id is read as persons[id - 1].
bool IsValidId(const World& w, uint32_t id) { return id != 0 && id <= w.persons.size(); }

// Finds the person's entry in whatever state. The pointer refers into the list, so it must not be
// kept across an insertion or erasure.
Appointment* AppointmentOf(World& w, uint32_t id) {
    for (Appointment& appointment : w.appointments) {
        if (appointment.personId == id) return &appointment;
    }
    return nullptr;
}

// The player can stop for a meeting: free roam outdoors, on foot or at the
// wheel of his own standing car.
bool PlayerCanMeet(host::HostAddress player) {
    if (player == 0 || IsStoryActive() || host::HostPedArea(player) != 0 || IsPedUnavailable(player)) return false;
    if (!host::HostPedInVehicle(player)) return true;
    host::HostAddress car = PlayerVehicleIfDriver(player);
    if (car == 0) return false;
    host::HostVec3 v = host::HostVehicleMoveSpeed(car);
    // The speed is compared squared, over all three axes: 0.02 gives 0.0004 and passes, 0.04 gives
    // 0.0016 and fails.
    return v.x * v.x + v.y * v.y + v.z * v.z < kStillCarSpeedSq;
}

// The person's live ped, when it has one, is free to leave what it does.
bool LivePedCanCome(uint32_t id, host::HostAddress player) {
    host::HostPool pool = host::HostPedPool();
    PedRef ref;
    // A person without a valid live ped has nothing to interrupt, so the answer is yes.
    if (!FindPedForIdentity(id, ref) || !IsPedRefValid(pool, ref)) return true;
    host::HostAddress ped = PedRefAddress(pool, ref);
    return IsEligibleAmbientPed(ped, player) && !host::HostPedInVehicle(ped) && !IsPedUnavailable(ped) &&
           !PedHasPrimaryTask(ped);
}

// The first free, grounded spot around the player.
bool FindSpotNearPlayer(const host::HostVec3& p, host::HostAddress player, host::HostVec3& out) {
    // The first four tries are 18 m away along the axes, the last two about 28.6 m away on a
    // diagonal. The output is written only on success.
    for (const auto& offset : kSpotOffsets) {
        host::HostVec3 spot{p.x + offset[0], p.y + offset[1], p.z};
        if (FindGroundedSpawnPoint(spot, player, false)) {
            out = spot;
            return true;
        }
    }
    return false;
}
}  // namespace

void ClearInviteCooldowns() { inviteCooldowns.clear(); }

bool IsMeetingActive(const Appointment& appointment) {
    return appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE;
}

bool AnyMeetingPending() {
    return std::any_of(world.appointments.begin(), world.appointments.end(),
                       [](const Appointment& a) { return a.personId != 0 && IsMeetingActive(a); });
}

// InviteReplyKey repeats most of these conditions to choose its answer, so a changed rule has to
// be changed in both places.
bool IsInvitable(const PersonRecord& p) {
    return p.alive && p.present && p.area == 0 && p.journal && p.affinity >= kMinInviteAffinity &&
           p.anger <= kMaxInviteAnger && p.grievance <= kMaxInviteGrievance && !p.robbed && !p.blocked && !p.feud &&
           p.grudge <= kMaxInviteGrudge;
}

std::string InviteReplyKey(const World& w, uint32_t id) {
    if (!IsValidId(w, id)) return "PHONE_UNAVAILABLE";
    const PersonRecord& p = w.persons[id - 1];
    if (!p.alive || !p.present || !p.journal) return "PHONE_UNAVAILABLE";
    // Tested ahead of IsInvitable, so someone both angry and of low affinity gives the refusal and
    // not the milder rejection.
    if (p.robbed || p.blocked || p.feud || p.anger > kMaxInviteAnger || p.grievance > kMaxInviteGrievance ||
        p.grudge > kMaxInviteGrudge) {
        return "PHONE_INVITE_REFUSED";
    }
    // After the checks above, only a non-zero area or an affinity below 20 can still fail here.
    if (!IsInvitable(p)) return "PHONE_INVITE_REJECT";
    if (IsLifeStateBlocking(w, p)) return LifeStatusKey(w, p);
    if (p.busyUntil > w.clock) return "TXT_AVAIL_BUSY";
    if (HasActiveAppointment(w, id)) return "PHONE_INVITE_ACTIVE";
    PersonRecord copy = p;
    return CheckContactBoundary(copy, w.clock, id);
}

void InviteToMeeting(host::HostAddress playerPed) {
    const uint32_t id = phoneState.selectedId;
    if (!IsValidId(world, id)) return;
    if (std::string key = InviteReplyKey(world, id); !key.empty()) {
        phoneState.notice = key;
        return;
    }
    const uint32_t now = host::OsTickCount();
    // A stored 0 counts as no cooldown. An invitation made at tick 100000 blocks the next one
    // until tick 160000.
    if (auto cooldown = inviteCooldowns.find(id);
        cooldown != inviteCooldowns.end() && cooldown->second != 0 && !IsTickReached(now, cooldown->second)) {
        phoneState.notice = "PHONE_INVITE_BUSY";
        return;
    }
    if (!PlayerCanMeet(playerPed)) {
        phoneState.notice = "PHONE_INVITE_SAFE";
        return;
    }
    // The release comes before the live ped test, so that test judges the ped as the release
    // leaves it.
    ReleaseRoutineWalker(id);
    if (!LivePedCanCome(id, playerPed)) {
        phoneState.notice = "PHONE_INVITE_BUSY";
        return;
    }
    // Unlike the test on a copy in InviteReplyKey, this one runs on the World itself, so even a
    // refusal marks the World dirty.
    if (std::string key = CheckBoundaryById(world, id); !key.empty()) {
        phoneState.notice = key;
        worldDirty = 1;
        return;
    }

    const host::HostVec3 p = GetEntityPosition(playerPed);
    const uint32_t activity = phoneState.activityChoice;
    // The seed varies with person and moment: id 3 at tick 5000 gives 2931 + 5000 = 7931. It
    // matters only when the activity has no venue of its own.
    const VenueRow* venue = PickVenue(p.x, p.y, id * kInviteSeedFactor + now, activity);
    host::HostVec3 point;
    uint32_t startMs = kSpotStartMs;
    uint32_t graceMs = kSpotGraceMs;
    if (venue != nullptr) {
        point = host::HostVec3{venue->x, venue->y, venue->z};
        host::HostVec3 sidewalk;
        // When no sidewalk is found within the radius, the venue's own position stays the meeting
        // point.
        if (FindSidewalkPoint(venue->x, venue->y, venue->z, playerPed, sidewalk, kMeetingSidewalkRadius)) {
            point = sidewalk;
        }
        startMs = kVenueStartMs;
        graceMs = kVenueGraceMs;
    } else if (!FindSpotNearPlayer(p, playerPed, point)) {
        phoneState.notice = "PHONE_INVITE_NO_SPOT";
        return;
    }
    // An uninvitable person or an active meeting was already answered by InviteReplyKey, which
    // leaves a full list as the reason to report.
    if (!AddAppointment(world, id, point.x, point.y, point.z, startMs, graceMs)) {
        phoneState.notice = "PHONE_INVITE_FULL";
        return;
    }
    CancelMeetingApproach(id);
    // AddAppointment stores activity 0, so the chosen one is written into the new entry
    // afterwards.
    for (Appointment& appointment : world.appointments) {
        if (appointment.personId == id && IsMeetingActive(appointment)) appointment.activity = activity;
    }
    // Set only after success, so a refused invitation can be tried again at once.
    inviteCooldowns[id] = now + kInviteCooldownMs;
    phoneState.notice = venue != nullptr ? TextWithArgument("PHONE_INVITE_VENUE", venue->key) : "PHONE_INVITE_ACCEPT";
    worldDirty = 1;
    SaveArchiveSoon();
    AppendLogLine("MEETING scheduled identity=" + std::to_string(id));
}

bool AddAppointment(World& w, uint32_t id, float x, float y, float z, uint32_t msUntilStart, uint32_t graceMs) {
    if (!IsValidId(w, id) || !IsInvitable(w.persons[id - 1])) return false;
    Appointment* entry = AppointmentOf(w, id);
    if (entry != nullptr && IsMeetingActive(*entry)) return false;
    if (entry == nullptr) {
        // Room is made only for a person without an entry. In a full list the first inactive entry
        // is erased and the new one goes to the end, so the size stays at the maximum.
        if (w.appointments.size() >= kMaxAppointments) {
            auto inactive = std::find_if(w.appointments.begin(), w.appointments.end(),
                                         [](const Appointment& a) { return !IsMeetingActive(a); });
            if (inactive == w.appointments.end()) return false;
            w.appointments.erase(inactive);
        }
        w.appointments.emplace_back();
        // Taken after the insertion, since growing the list may move its entries.
        entry = &w.appointments.back();
    }
    // A point found beside a player at the map's edge may lie past it.
    const Vec3f p = ClampToWorldLimits({x, y, z});
    // Both times are capped from above only; a shorter request, even 0, is stored as given.
    const uint32_t start = std::min(msUntilStart, kAppointmentStartCapMs);
    const uint32_t grace = std::min(graceMs, kAppointmentGraceCapMs);
    *entry = Appointment{id, APPT_SCHEDULED, start, grace, p[0], p[1], p[2], 0};
    return true;
}

const VenueRow* PickVenue(float x, float y, uint32_t seed, uint32_t activity) {
    if (activity == ACTIVITY_POOL) return &VenueTable()[kPoolVenue];
    if (activity == ACTIVITY_MEAL) {
        const VenueRow* nearest = nullptr;
        // The first row is taken unconditionally, so a meal has a venue at any distance; on a tie
        // the earlier row stays.
        for (size_t row : kMealVenues) {
            if (nearest == nullptr || PlaneDistanceSq(VenueTable()[row], x, y) < PlaneDistanceSq(*nearest, x, y)) {
                nearest = &VenueTable()[row];
            }
        }
        return nearest;
    }
    return PickFallbackVenue(x, y, seed);
}

const VenueRow* PickFallbackVenue(float x, float y, uint32_t seed) {
    std::array<const VenueRow*, kVenueCount> inRing{};
    size_t count = 0;
    for (const VenueRow& row : VenueTable()) {
        float d = PlaneDistanceSq(row, x, y);
        if (d >= kFallbackMinSq && d <= kFallbackMaxSq && count < inRing.size()) inRing[count++] = &row;
    }
    if (count == 0) return nullptr;
    // Only the filled part is sorted, because the slots behind it are null and the comparison
    // dereferences its arguments. Equal distances keep table order.
    std::stable_sort(
        inRing.begin(), inRing.begin() + static_cast<std::ptrdiff_t>(count),
        [x, y](const VenueRow* a, const VenueRow* b) { return PlaneDistanceSq(*a, x, y) < PlaneDistanceSq(*b, x, y); });
    // With five venues in the ring the hash picks among the nearest three, with two among both.
    // The early return above keeps the divisor from being 0.
    return inRing[HashMix32(seed) % std::min(count, kFallbackChoices)];
}

const VenueRow& CeremonyVenue(uint32_t choice) {
    uint32_t c = choice == 0 ? 1 : choice;
    // Choices 0 and 1 give row 6, 2 gives row 7, 3 gives row 10, and 4 wraps back to row 6.
    return VenueTable()[kCeremonyVenues[(c - 1) % kCeremonyVenues.size()]];
}

std::string VenueKeyNear(float x, float y) {
    // Table order decides, not distance: where two venues are both in range, the earlier row wins.
    for (const VenueRow& row : VenueTable()) {
        if (PlaneDistanceSq(row, x, y) < kVenueNearSq) return row.key;
    }
    return {};
}

int32_t NearestVenueWithin(float x, float y, float radius) {
    int32_t best = -1;
    // The limit doubles as the best distance so far. With radius 50 it starts at 2500; a venue 30
    // m away lowers it to 900, and a later one at 40 m (1600) no longer counts.
    float bestSq = radius * radius;
    for (size_t i = 0; i < VenueTable().size(); ++i) {
        float d = PlaneDistanceSq(VenueTable()[i], x, y);
        if (d < bestSq) {
            bestSq = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}
