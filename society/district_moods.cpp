/*
 * Announces a district with a strong mood when the player enters it, and from time to time has a
 * nearby person greet the player or run away. UpdateDistrictMood does both in one call: the notice
 * depends on position alone, while the street line must first pass a series of quiet-moment checks
 * and then find a speaker through FindDistrictSpeaker. The mood is only read here. districtWatch
 * carries the last district and the time of the next line from one call to the next.
 */
#include "society/district_moods.h"

#include <utility>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/districts.h"
#include "world/person_voice.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/phone_state.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/side_events.h"

DistrictWatch districtWatch;

namespace {
// District lines: at most one every 20..45 s, from a person 3..15 m away.
constexpr uint32_t kDistrictLineBaseMs = 20000;
constexpr uint32_t kDistrictLineSpreadMs = 25000;
constexpr float kSpeakerMinDistanceSq = 9.0f;
constexpr float kSpeakerMaxDistanceSq = 225.0f;
constexpr int32_t kLikedSpeakerOpinion = 10;
constexpr int32_t kFearedSpeakerAffinity = 30;
constexpr int32_t kDistrictGesture = 12;

// Moods between the two thresholds are neutral and bring neither a notice nor a line.
bool IsFeltMood(int32_t mood) { return mood >= kLikedMood || mood <= kFearedMood; }

host::HostVec3 PlayerPosition(host::HostAddress player) { return GetEntityPosition(player); }

// The nearest bound person 3..15 m from the player who remembers an incident
// and feels about CJ as the district does; 0 none.
host::HostAddress FindDistrictSpeaker(const host::HostPool& pool, host::HostAddress player, bool liked,
                                      uint32_t& speaker) {
    const host::HostVec3 at = PlayerPosition(player);
    // Starts at the outer limit and shrinks with each match, so one comparison checks both range
    // and nearest. On equal distance the lower pool slot stays.
    float best = kSpeakerMaxDistanceSq;
    host::HostAddress found = 0;
    speaker = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref) continue;
        uint32_t m = PersonIdForPed(*ref);
        if (m == 0 || m > world.persons.size()) continue;
        // People already taken up by an activity, an appointment, a scene or an approach are left
        // alone.
        if (m == ActivityPartnerIdentity() || HasActiveAppointment(world, m) || IsInSceneEvent(m) ||
            IsRecognitionApproachPerson(m))
            continue;
        const PersonRecord& record = std::as_const(world.persons)[m - 1];
        if (record.incidentId == 0) continue;
        // In a feared district the person must think badly of the player and also not be close: an
        // opinion of -15 fits at affinity 29 but not at 30.
        if (liked ? record.communityOpinion < kLikedSpeakerOpinion
                  : (record.communityOpinion > -kLikedSpeakerOpinion || record.affinity >= kFearedSpeakerAffinity))
            continue;
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
            !(host::HostPedHealth(ped) > 0.0f) || !IsPedIdle(ped))
            continue;
        host::HostVec3 p = GetEntityPosition(ped);
        float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        float d = dx * dx + dy * dy + dz * dz;
        // The line of sight is tested last, only for a ped that would become the new nearest.
        if (d < kSpeakerMinDistanceSq || !(d < best) || !HasLineOfSightToPoint(ped, at)) continue;
        best = d;
        found = ped;
        speaker = m;
    }
    return found;
}
}  // namespace

void UpdateDistrictMood(const host::HostPool& pool, host::HostAddress player) {
    if (player == 0 || host::HostPedArea(player) != 0) return;
    const host::HostVec3 at = PlayerPosition(player);
    const uint32_t district = DistrictAt(at.x, at.y);
    const int32_t mood = world.districtMood[district];
    if (!districtWatch.seen || district != districtWatch.lastDistrict) {
        // The first district after the start is recorded silently.
        if (districtWatch.seen && IsFeltMood(mood)) {
            ShowStatusMessage(TextForKey(DistrictNameKey(district)) + ": " + TextForKey(DistrictMoodKey(mood)));
        }
        districtWatch.seen = true;
        // Recorded for neutral districts too, so leaving a liked district and coming back shows
        // its notice again.
        districtWatch.lastDistrict = district;
    }
    const uint32_t now = host::OsTickCount();
    if (phoneOpen || focusActive || AnyHelpInteractionActive() || AnySceneEventActive() ||
        ActivityPartnerIdentity() != 0 || !IsTickReached(now, subtitle.endTick) || host::HostPedInVehicle(player) ||
        !IsTickReached(now, districtWatch.nextLineTick) || host::HostNativeConversationActive())
        return;
    if (!IsFeltMood(mood) || !IsHostPoolUsable(pool)) return;
    // Set before the search, so finding nobody also costs a full wait and the pool is not scanned
    // on every call. A remainder of 7000 gives 27 seconds.
    districtWatch.nextLineTick = now + kDistrictLineBaseMs + HashMix32(now) % kDistrictLineSpreadMs;
    const bool liked = mood >= kLikedMood;
    uint32_t speaker = 0;
    host::HostAddress ped = FindDistrictSpeaker(pool, player, liked, speaker);
    if (ped == 0) return;
    const PersonRecord& record = std::as_const(world.persons)[speaker - 1];
    if (liked) {
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        // The reference has a value because the search accepted only peds for which this same
        // lookup succeeded.
        GivePedSecondaryTask(pool, ref->poolIndex, ref->generation, ref->modelId, kDistrictGesture);
        // Picks text 0 to 3; the fear lines run from 0 to 2. The added 3 and 5 give the text a
        // different hash input from the wait above.
        SpeakLine(record, "DIST_HELLO_" + std::to_string(HashMix32(now + 3) & 3), VOICE_HONORHIGH);
    } else if (MakePedFleeFrom(ped, player)) {
        SpeakLine(record, "DIST_FEAR_" + std::to_string(HashMix32(now + 5) % 3), VOICE_HONORLOW);
    }
}

void ResetDistrictsForNewProcess() { districtWatch = DistrictWatch{}; }
