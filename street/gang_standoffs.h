// Gang standoffs and truces: members of a rival gang who face CJ down, his
// answer, and the truce or the fight it ends in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fresh_variant.h"
#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// The running standoff; it runs while members is not empty.
struct GangStandoff {
    std::vector<PedRef> members;  // in pool order, at most kMaxStandoffMembers
    int32_t gangType = 0;         // 0 when none
    uint32_t deadline = 0;        // GetTickCount ms, start + 20000; 0 when none
};
extern GangStandoff gangStandoff;

// One gang's state by host ped type: in a standoff or in a truce until
// untilTick.
struct GangTableEntry {
    uint8_t active = 0;
    uint32_t untilTick = 0;
};
constexpr size_t kGangTableSize = 32;
extern std::array<GangTableEntry, kGangTableSize> gangTable;

// The standoff's timers (GetTickCount ms; 0 = none).
struct GangStandoffTimers {
    uint32_t gangCooldownTick = 0;  // no new standoff before it
    uint32_t friendPassTick = 0;    // next pass over friendly gang members
    uint32_t standoffScanTick = 0;  // next scan for a member who opens one
};
extern GangStandoffTimers gangStandoffTimers;
extern FreshVariantState truceLineChooser;

constexpr size_t kMaxStandoffMembers = 8;
constexpr uint32_t kStandoffMs = 20000;
// The gang's entry and the members' overrides last one second past the deadline.
constexpr uint32_t kStandoffGraceMs = 1000;
constexpr uint32_t kTruceMs = 120000;
constexpr uint32_t kGangCooldownMs = 120000;
constexpr uint32_t kGangPassIntervalMs = 400;
constexpr uint32_t kFriendOverrideMs = 1000;
constexpr uint32_t kGangActionCooldownMs = 3500;
constexpr uint32_t kGangSubtitleMs = 5500;
// Members join within 12 m; a scan opens a standoff within 8 m; the standoff
// holds while a member stays within 15 m; friends are kept peaceful within
// 50 m (squared metres).
constexpr float kStandoffJoinRangeSq = 144.0f;
constexpr float kStandoffOpenRangeSq = 64.0f;
constexpr float kStandoffHoldRangeSq = 225.0f;
constexpr float kFriendPassRangeSq = 2500.0f;
// The truce chance: honor / 5 + 4 x (10 - members), +10 unarmed, -25 while
// aiming, kept within 10..85 (percent).
constexpr int32_t kTruceMemberBase = 10;
constexpr int32_t kTrucePerMember = 4;
constexpr int32_t kTruceUnarmedBonus = 10;
constexpr int32_t kTruceAimingPenalty = 25;
constexpr int32_t kMinTruceChance = 10;
constexpr int32_t kMaxTruceChance = 85;
constexpr uint32_t kTruceRollTypeWeight = 17;

// Text key of a gang's name by host ped type.
const char* GangKeyForPedType(int32_t pedType);
// The gang's line under its name, no voice clip, for 5.5 s.
void ShowGangSubtitle(int32_t pedType, std::string_view text);
// Marks the gang of a ped type 0..31 active until untilTick.
void SetGangTableEntry(int32_t pedType, uint32_t untilTick);
// Every gang table entry inactive.
void ClearGangTableEntries();
// The truce chance in percent from honor, the members, CJ unarmed and aiming.
int32_t TruceChance(int32_t honor, size_t members, bool unarmed, bool aiming);
// CJ can talk the focused gang member down now.
bool CanTalkDownGang(const host::HostPool& pool, const PedRef& focused);
// Opens a standoff around the target; false when no member joined.
bool StartGangStandoff(const host::HostPool& pool, host::HostAddress player, const PedRef& target);
// Rolls for a truce, or fails the standoff at once.
void SettleGangStandoff(host::HostAddress player, bool failNow);
// Ends the standoff as failed; reasonKey "GANG_FAIL" or "GANG_SILENT".
void FailGangStandoff(std::string_view reasonKey);
// Greet, provoke or defuse on a gang member; true when the standoff took it.
bool HandleGangMemberAction(const host::HostPool& pool, host::HostAddress player, const PedRef& focused, bool provoke);
void UpdateGangStandoff(const host::HostPool& pool, host::HostAddress player);
// Forgets the running standoff: its members, gang and deadline.
void ClearGangStandoff();
// A gang standoff runs.
bool GangStandoffActive();
// Session reset: the three standoff timers.
void ResetStandoffTimers();
// Everything back to load time.
void ResetGangStandoffsForNewProcess();
