/*
 * Chooses the person the player's focus rests on and keeps one radar blip on the person of a
 * running help event. SelectFocusTarget scans the ped pool and stores its choice in focusTarget,
 * which other street code compares by identity. MarkStaleStreetContacts works apart from that and
 * flags encounters whose person is gone or far away. UpdateHelpEventMarker asks the help events in
 * turn and hands the first person found to KeepHelpEventMarkerOn, which creates, keeps or removes
 * the blip recorded in helpEventMarker.
 */
#include "street/focus.h"

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/world_queries.h"
#include "world/registry.h"
#include "street/battery_event.h"
#include "street/fare_directions.h"
#include "street/street_encounters.h"
#include "street/street_requests.h"

FocusTarget focusTarget;
uint8_t focusActive = 0;
uint32_t interactionCooldownTick = 0;
HelpEventMarker helpEventMarker;

namespace {
float DistanceSq(const host::HostVec3& a, const host::HostVec3& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

bool SamePed(const PedRef& a, const PedRef& b) {
    return a.poolIndex == b.poolIndex && a.generation == b.generation && a.modelId == b.modelId;
}

void ClearFocus() {
    focusTarget = FocusTarget{};
    focusActive = 0;
}

void SelectFocusTarget(const host::HostPool& pool, host::HostAddress player) {
    // While the game's own street conversation runs the player is in it.
    if (InHostConversation(player)) {
        // nextScanTick is left alone; with identity 0 the first call after the conversation scans
        // at once anyway.
        focusTarget.identity = 0;
        focusTarget.ped = PedRef{};
        return;
    }
    const uint32_t now = host::OsTickCount();
    // The interval holds back a scan only while the focused ped still resolves. With nobody
    // focused, or with the ped gone, each call scans.
    if (focusTarget.nextScanTick != 0 && !IsTickReached(now, focusTarget.nextScanTick) && focusTarget.identity != 0 &&
        IsPedRefValid(pool, focusTarget.ped)) {
        return;
    }
    focusTarget.nextScanTick = now + kFocusScanIntervalMs;

    uint32_t best = 0;
    float bestSq = 0.0f;
    PedRef bestRef;
    // The current target is measured in the same pass, so the switch rule below compares two fresh
    // distances.
    bool currentSeen = false;
    float currentSq = 0.0f;
    PedRef currentRef;
    if (IsHostPoolUsable(pool) && player != 0) {
        const host::HostVec3 at = GetEntityPosition(player);
        const uint8_t area = host::HostPedArea(player);
        for (int32_t index = 0; index < pool.size; ++index) {
            const uint8_t flag = host::HostPoolFlag(pool, index);
            if (flag & kPoolSlotFree) continue;
            host::HostAddress ped = PoolObjectAddress(pool, index, host::kPedObjectSize);
            if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != area ||
                !(host::HostPedHealth(ped) > 0.0f)) {
                continue;
            }
            const float sq = DistanceSq(GetEntityPosition(ped), at);
            if (sq > kFocusRangeSq) continue;
            const PedRef ref{index, flag, host::HostPedModel(ped)};
            const uint32_t identity = PersonIdForPed(ref);
            if (identity == 0 || !IsPedVisibleOnScreen(ped)) continue;
            if (identity == focusTarget.identity) {
                currentSeen = true;
                currentSq = sq;
                currentRef = ref;
            }
            // Strictly nearer only: on equal distances the lower slot stays.
            if (best == 0 || sq < bestSq) {
                best = identity;
                bestSq = sq;
                bestRef = ref;
            }
        }
    }
    // Keeps the focus from flickering between people at similar distances. The ratio applies to
    // squares: with the current target at 25 (5 m), the limit is 18, so a rival at 17 takes over
    // and one at 20 does not.
    if (focusTarget.identity != 0 && currentSeen && !(bestSq <= kFocusSwitchRatio * currentSq)) {
        // The same identity may now be bound to another ped, so the reference is renewed.
        focusTarget.ped = currentRef;
        return;
    }
    // Reached with no earlier target, with one the scan did not find, or with a clearly nearer
    // rival. An empty scan clears the target.
    focusTarget.identity = best;
    focusTarget.ped = best != 0 ? bestRef : PedRef{};
}

void MarkStaleStreetContacts(const host::HostPool& pool, host::HostAddress player) {
    const host::HostVec3 at = player != 0 ? GetEntityPosition(player) : host::HostVec3{};
    for (auto& [identity, encounter] : streetEncounters) {
        host::HostAddress ped = PedRefAddress(pool, encounter.ped);
        bool fresh = ped != 0 && player != 0 && PersonIdForPed(encounter.ped) == encounter.identity &&
                     DistanceSq(GetEntityPosition(ped), at) <= kFreshEncounterRangeSq;
        // The flag is only set here, so coming back within range does not make an encounter fresh
        // again.
        if (!fresh) encounter.stale = 1;
    }
}

int32_t PedHandleOf(const host::HostPool& pool, host::HostAddress ped) {
    const int32_t index = PedPoolIndexOf(pool, ped);
    if (index < 0) return -1;
    // Slot 5 with flag byte 3 gives 5 * 256 + 3 = 1283.
    return index * kPedHandleSlotStride + host::HostPoolFlag(pool, index);
}

bool IsInTalkRange(float squaredDistance, uint8_t visible) { return visible != 0 && squaredDistance <= kTalkRangeSq; }

void RemovePersonMarker() {
    if (helpEventMarker.blip != -1) host::HostRemoveBlip(helpEventMarker.blip);
    helpEventMarker = HelpEventMarker{};
}

void KeepHelpEventMarkerOn(const host::HostPool& pool, const PedRef* chosen) {
    host::HostAddress ped = chosen != nullptr ? PedRefAddress(pool, *chosen) : 0;
    if (ped == 0) {
        RemovePersonMarker();
        return;
    }
    // The same person keeps the blip. For another one the old blip is removed first, so the record
    // never loses track of a blip still shown.
    if (helpEventMarker.blip != -1 && SamePed(helpEventMarker.ped, *chosen)) return;
    RemovePersonMarker();
    helpEventMarker.blip = host::HostAddPedBlip(kPedBlipType, PedHandleOf(pool, ped), 0, kHelpBlipDisplay);
    // The record stays blank after a failed add, so the next call tries again.
    if (helpEventMarker.blip == -1) return;
    host::HostSetBlipColour(helpEventMarker.blip, kHelpBlipColour);
    host::HostSetBlipDisplay(helpEventMarker.blip, kBlipShownOnRadar);
    helpEventMarker.ped = *chosen;
}

void UpdateHelpEventMarker() {
    // The battery event's person first, then the side request's asker, then
    // the person of a life offer still waiting for CJ.
    PedRef chosen;
    // The first source that reports a person ends the chain, so a later one cannot overwrite
    // chosen.
    bool running = BatteryEventPed(chosen) || SideRequestAskerPed(chosen) || OfferedLifeOfferPed(chosen);
    KeepHelpEventMarkerOn(host::HostPedPool(), running ? &chosen : nullptr);
}

void ResetFocusForSession() {
    ClearFocus();
    interactionCooldownTick = 0;
}

void ResetFocusForNewProcess() {
    ResetFocusForSession();
    // Unlike RemovePersonMarker, this forgets the blip number without asking the host to remove
    // the blip.
    helpEventMarker = HelpEventMarker{};
}
