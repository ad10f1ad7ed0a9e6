/*
 * Moves a woman's commitment from none to engaged, booked and married, and back again. The phone's
 * confirmed step changes it through HandleRelationshipAction, the running ceremony through
 * MarryPerson or PostponeCeremony, and a once-a-second pass repairs records whose conditions have
 * lapsed. A booking lives in two places that must agree, the person's commitment with its venue
 * and an active appointment marked as a ceremony, and IsAtCeremonyVenue checks both. The ceremony
 * has no state of its own beyond the rival scan: it borrows the stage, clock and partner of
 * activityState, so the activity with the bride must be running before StartCeremony is called.
 */
#include "phone/romance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "runtime/game_state.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/placement.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/person_queries.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/record_sweep.h"
#include "world/social_predicates.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/meetings.h"
#include "phone/messages.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"
#include "society/routines.h"
#include "street/street_requests.h"

namespace {
constexpr uint32_t kStatesIntervalMs = 1000;
// A close bond: affinity at least 75; anger and grievance below 15, space
// below 40.
constexpr int32_t kBondAffinity = 75;
// These three are exclusive limits: anger 14 still passes and 15 fails, while the affinity limit
// above is inclusive.
constexpr uint32_t kBondAnger = 15;
constexpr uint32_t kBondGrievance = 15;
constexpr uint32_t kBondSpace = 40;
constexpr uint32_t kProposalDates = 6;
// A married partner estranged: below this affinity.
constexpr int32_t kEstrangedAffinity = 20;
// Exclusive: -21 is shown as tense, -20 is not.
constexpr int32_t kTenseAffinity = -20;
constexpr int32_t kMarriageAffinity = 8;
constexpr int32_t kSeparationAffinity = 15;
constexpr uint32_t kSeparationGrievance = 15;
// The ceremony appointment must lie within 100 m (plane) of its venue.
constexpr float kVenueReachSq = 100.0f * 100.0f;
constexpr int32_t kGesture = 12;
// The ceremony: the bride attends CJ for 22 s; the vows at 4.5 s and 9.5 s,
// the marriage at 15 s; she stays within 8 m.
constexpr int32_t kCeremonyAttendMs = 22000;
// All three times count from the start of the ceremony, not from the stage before.
constexpr uint32_t kVowPlayerMs = 4500;
constexpr uint32_t kVowPartnerMs = 9500;
constexpr uint32_t kMarriageMs = 15000;
// CJ's vow appears at 4.5 s and is gone by about 9.0 s, just before the partner speaks at 9.5 s.
constexpr uint32_t kVowSubtitleMs = 4500;
constexpr float kCeremonyReachSq = 8.0f * 8.0f;
// The highest current weapon type CJ may hold; 2 or more interrupts the ceremony.
constexpr int32_t kMostWeaponType = 1;
// The home offer: at least 4 dates, affinity 60, anger and grievance below 20;
// she attends CJ for 150 s on the way.
constexpr uint32_t kHomeDates = 4;
constexpr int32_t kHomeAffinity = 60;
constexpr uint32_t kHomeAnger = 20;
constexpr uint32_t kHomeGrievance = 20;
constexpr int32_t kHomeAttendMs = 150000;

// Another romance is looked for in the whole World once a second during the
// ceremony, not in every frame.
constexpr uint32_t kRivalScanMs = 1000;

// The ceremony runs as the activity's last stages; this is only its
// once-a-second look for another romance.
struct RivalScan {
    uint32_t nextTick = 0;
    // The last scan's answer, used by the frames in between; a new rival can go unnoticed for
    // about a second, but MarryPerson looks again before it marries.
    bool found = false;
};
RivalScan rivalScan;
uint32_t nextStatesTick = 0;
RecordSweep statesSweep;  // the once-a-second consistency pass

// Leaves romanceLevel alone. Someone still at partner level therefore gets a new partnerSince from
// a later consistency pass, and the wait before a proposal starts over.
void ClearCommitment(PersonRecord& p) {
    p.commitment = COMMIT_NONE;
    p.ceremonyVenue = 0;
    p.partnerSince = 0;
    p.lastRelationshipTalk = 0;
    p.engagedAt = 0;
    p.marriedAt = 0;
}

bool IsActiveCeremonyAppointment(const Appointment& a, uint32_t id) {
    return a.personId == id && a.activity == kCeremonyActivity && IsMeetingActive(a);
}

// Changes each active appointment of the person, not just one; PlanCeremony marks them all as the
// ceremony, so they also end together.
void SetActiveAppointmentsState(World& w, uint32_t id, uint32_t state) {
    for (Appointment& a : w.appointments) {
        if (a.personId == id && IsMeetingActive(a)) a.state = state;
    }
}

void Mail(World& w, uint32_t id, const char* key) { AddMessage(w, id, key, false, MSG_PLAIN, 0, false); }

// Money is counted in 64 bits here but the host takes 32, so the value is clamped rather than
// wrapped.
void SetMoney(int64_t money) {
    host::HostSetPlayerMoney(static_cast<int32_t>(std::clamp<int64_t>(money, INT32_MIN, INT32_MAX)));
}

void Gesture(const PedRef& ref) {
    GivePedSecondaryTask(host::HostPedPool(), ref.poolIndex, ref.generation, ref.modelId, kGesture);
}

// Stays squared to spare the root; compare it with a squared limit, such as 10000 for 100 m.
float PlaneDistanceSq(float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// The ceremony venue nearest the player on the plane; the first of equal
// distances wins.
uint32_t NearestCeremonyChoice(const host::HostVec3& at) {
    uint32_t best = 1;
    float bestSq = 0.0f;
    for (uint32_t choice = 1; choice <= 3; ++choice) {
        const VenueRow& v = CeremonyVenue(choice);
        float d = PlaneDistanceSq(at.x, at.y, v.x, v.y);
        // Choice 1 is taken without a comparison, so the starting bestSq of 0 never competes with
        // a real distance.
        if (choice == 1 || d < bestSq) {
            best = choice;
            bestSq = d;
        }
    }
    return best;
}

void SaveChange() {
    phoneRedraw = 1;
    worldDirty = 1;
    SaveArchiveSoon();
}

// Id 0 is refused first, so it cannot match even if the activity reports 0 as its partner.
bool IsCurrentActivityPartner(uint32_t id) { return id != 0 && ActivityPartnerIdentity() == id; }

// Every refusal comes before the first change and leaves only a notice on the phone. Exactly 250
// is enough and leaves CJ with 0.
void Propose(PersonRecord& her, const PedRef& ref, int64_t& money) {
    std::string reason = ProposalBlockReason(world, her);
    if (!reason.empty()) {
        phoneState.notice = reason;
        return;
    }
    if (money < kProposalCost) {
        phoneState.notice = "REL_NO_CASH";
        return;
    }
    money -= kProposalCost;
    SetMoney(money);
    her.commitment = COMMIT_ENGAGED;
    // One past the clock, so an engagement at minute 0 still gets a stamp other than 0, the value
    // ClearCommitment leaves for none.
    her.engagedAt = world.clock + 1;
    NotePersonChanged(world, her.id);
    Mail(world, her.id, "REL_MAIL_ENGAGED");
    ClosePhone();
    Gesture(ref);
    SpeakLine(her, "REL_PROPOSAL_YES", VOICE_DERIVE);
    SaveChange();
}

// The cash test is made here as well as in PlanCeremony to give it its own notice; whatever else
// PlanCeremony refuses, such as a weakened bond or an appointment that could not be added, shows
// as unfinished plans.
void BookWedding(PersonRecord& her, host::HostAddress player, int64_t& money) {
    if (money < kCeremonyCost) {
        phoneState.notice = "REL_NO_CASH";
        return;
    }
    uint32_t choice = NearestCeremonyChoice(GetEntityPosition(player));
    if (!PlanCeremony(world, her.id, money, choice, true)) {
        phoneState.notice = "REL_FINISH_PLANS";
        return;
    }
    // PlanCeremony took the fee only from the local amount; the host's money changes here, once
    // the booking stands.
    SetMoney(money);
    ReleaseRoutineWalker(her.id);
    ClosePhone();
    SpeakLine(her, "REL_CEREMONY_READY", VOICE_DERIVE);
    ShowStatusMessage("REL_CEREMONY_MAP");
    SaveChange();
}

// The fee is not returned, so booking again after this costs another 500.
void CallOff(PersonRecord& her) {
    PostponeCeremony(world, her.id);
    if (IsCurrentActivityPartner(her.id)) ReleaseActivity(false);
    phoneState.notice = "REL_CANCELLED";
    SaveChange();
}

void Separate(PersonRecord& her) {
    if (IsCurrentActivityPartner(her.id)) ReleaseActivity(false);
    if (her.commitment == COMMIT_MARRIED) {
        ClearCommitment(her);
        her.affinity = std::max(her.affinity - kSeparationAffinity, kAffinityFloor);
        her.grievance = std::min(her.grievance + kSeparationGrievance, kGrievanceCap);
        // Left at partner level she would get a new partnerSince from the consistency pass and
        // still count as a romance that blocks others.
        her.romanceLevel = ROMANCE_NONE;
        Mail(world, her.id, "REL_MAIL_SEPARATED");
    }
    phoneState.notice = "REL_SEPARATED";
    SaveChange();
}

// Every frame of the ceremony: both still there, at the venue, unarmed and
// close together.
bool CeremonyHolds(const host::HostPool& pool, host::HostAddress player, const PersonRecord& her, uint32_t now) {
    // HasOtherRomance goes through many records, so its answer is refreshed at most once per
    // interval and kept in rivalScan.
    if (IsTickReached(now, rivalScan.nextTick)) {
        rivalScan.nextTick = now + kRivalScanMs;
        rivalScan.found = HasOtherRomance(world, her.id);
    }
    const PedRef& ref = activityState.partnerPed.ped;
    // Together with the rival scan these two tests amount to IsCloseBond, split so that only her
    // own fields are read each frame.
    if (!IsPedRefValid(pool, ref) || rivalScan.found || !IsCloseBondOf(her) || !IsSingleEligible(her) ||
        !IsAtCeremonyVenue(world, her)) {
        return false;
    }
    if (player == 0 || host::HostPedInVehicle(player) || host::HostPedArea(player) != 0 || IsPedUnavailable(player) ||
        PedCurrentWeaponType(player) > kMostWeaponType) {
        return false;
    }
    host::HostAddress ped = PedRefAddress(pool, ref);
    // The health test is written as "not greater than 0" so that a value that is not a number also
    // ends the ceremony.
    if (IsHostReservedPed(ped) || IsPedUnavailable(ped) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
        !(host::HostPedHealth(ped) > 0.0f)) {
        return false;
    }
    host::HostVec3 a = GetEntityPosition(ped);
    host::HostVec3 b = GetEntityPosition(player);
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Height counts here, unlike at the venue check. Offsets of 6, 4 and 3 m give 61 and hold; 6,
    // 5 and 2 m give 65, over the limit of 64, and interrupt.
    return dx * dx + dy * dy + dz * dz <= kCeremonyReachSq;
}

}  // namespace

// The dead are passed over, so a late spouse does not bar a new romance. An engagement, booking or
// marriage counts even when the romance level has since dropped.
bool HasOtherRomance(const World& w, uint32_t id) {
    return FirstPersonInSet(w, PERSONS_ROMANCES, [id](const PersonRecord& other) {
               return other.id != id && other.alive &&
                      (other.romanceLevel == ROMANCE_PARTNER || other.commitment != COMMIT_NONE);
           }) != 0;
}

bool IsCloseBondOf(const PersonRecord& p) {
    return p.romanceLevel == ROMANCE_PARTNER && p.feud == 0 && p.affinity >= kBondAffinity && p.anger < kBondAnger &&
           p.grievance < kBondGrievance && p.space < kBondSpace && p.robbed == 0;
}

namespace {
// The partner's id is read before ReleaseActivity ends the activity that holds it. If the booking
// is already gone, PostponeCeremony does nothing and the message still appears.
void FinishCeremony(bool interrupted) {
    if (interrupted) {
        PostponeCeremony(world, activityState.partner);
        ShowStatusMessage("REL_CEREMONY_INTERRUPTED");
    }
    ReleaseActivity(false);
    SaveChange();
}

// One record's step of the consistency pass; true when it changed. The
// record is read as it is and taken for writing only by a step that writes.
bool ConsistencyStep(World& w, const PersonRecord& p) {
    // At most one repair is made per record and pass, so some cases take two: a booked bride who
    // becomes blocked first falls back to engaged, and the next pass clears the engagement. No
    // branch ends a marriage; that is left to Separate.
    if (!FitsPersonSet(p, PERSONS_ROMANCES)) return false;
    if (p.commitment == COMMIT_NONE && p.romanceLevel < ROMANCE_PARTNER && p.partnerSince != 0) {
        ClearCommitment(w.persons[p.id - 1]);  // a former partner
    } else if (p.partnerSince == 0 && p.romanceLevel == ROMANCE_PARTNER && p.alive) {
        // This stamp starts the 1440 minute wait that ProposalBlockReason checks.
        w.persons[p.id - 1].partnerSince = w.clock + 1;
    } else if (p.commitment == COMMIT_ENGAGED && (p.romanceLevel < ROMANCE_PARTNER || p.blocked != 0 || !p.alive)) {
        ClearCommitment(w.persons[p.id - 1]);  // a broken engagement
    } else if (p.commitment == COMMIT_BOOKED && (!IsAtCeremonyVenue(w, p) || p.blocked != 0 || !p.alive)) {
        PostponeCeremony(w, p.id);
    } else {
        return false;
    }
    return true;
}
}  // namespace

bool IsSingleEligible(const PersonRecord& p) {
    return p.female && p.familyRoot == 0 && !HasSpouse(p) && p.alive && p.blocked == 0;
}

bool IsRomanceCandidate(const World& w, const PersonRecord& person) {
    return IsSingleEligible(person) && !HasOtherRomance(w, person.id);
}

// Her own fields are tested first, so the search through other people runs only for someone who
// already passes.
bool IsCloseBond(const World& w, const PersonRecord& p) { return IsCloseBondOf(p) && IsRomanceCandidate(w, p); }

// A spouse counts even after her romance level has dropped, but someone engaged or booked counts
// only at partner level.
uint32_t FindPartnerId(const World& w) {
    return FirstPersonInSet(w, PERSONS_ROMANCES, [](const PersonRecord& p) {
        return p.alive && (p.romanceLevel == ROMANCE_PARTNER || p.commitment == COMMIT_MARRIED);
    });
}

// The first failing test names the reason, so the order decides what the player reads: not a
// partner, then too little trust, then too little time.
std::string ProposalBlockReason(const World& w, const PersonRecord& p) {
    if (p.commitment != COMMIT_NONE || p.romanceLevel < ROMANCE_PARTNER || !IsRomanceCandidate(w, p)) {
        return "REL_NOT_PARTNER";
    }
    if (!IsCloseBond(w, p)) return "REL_NEED_TRUST";
    // Both sides carry the same extra minute, so the wait is exact: a partner since clock 100 has
    // the stamp 101 and can be proposed to from clock 1540, when 1541 is no longer below 101 +
    // 1440.
    if (p.dates < kProposalDates || p.partnerSince == 0 || w.clock + 1 < p.partnerSince + kProposalWaitMinutes) {
        return "REL_NEED_TIME";
    }
    return {};
}

bool IsAtCeremonyVenue(const World& w, const PersonRecord& p) {
    // Must come before the venue lookup, because ceremonyVenue is 0 outside a booking and the
    // choices run from 1 to 3.
    if (p.commitment != COMMIT_BOOKED) return false;
    const VenueRow& venue = CeremonyVenue(p.ceremonyVenue);
    for (const Appointment& a : w.appointments) {
        // Height is ignored. An appointment 60 m and 70 m off along the two axes gives 8500 and
        // counts; 80 m and 70 m gives 11300, over 10000, and does not.
        if (IsActiveCeremonyAppointment(a, p.id) && PlaneDistanceSq(a.x, a.y, venue.x, venue.y) <= kVenueReachSq) {
            return true;
        }
    }
    return false;
}

std::string RelationshipStatusKey(const PersonRecord& p) {
    switch (p.commitment) {
        case COMMIT_MARRIED:
            // Tested before estrangement, since a dead spouse may also have low affinity or a
            // lower romance level.
            if (!p.alive) return "REL_BEREAVED";
            return p.blocked != 0 || p.romanceLevel < ROMANCE_PARTNER || p.affinity < kEstrangedAffinity
                       ? "REL_ESTRANGED"
                       : "REL_MARRIED";
        case COMMIT_BOOKED:
            return "REL_BOOKED";
        case COMMIT_ENGAGED:
            return "REL_ENGAGED";
        default:
            break;
    }
    if (p.romanceLevel == ROMANCE_PARTNER) return "REL_PARTNER";
    return p.romanceLevel != ROMANCE_NONE ? "REL_DATING" : "REL_KNOWN";
}

// Commitments come back as a status key, all other cases as the text itself. The first dating
// level has no wording of its own and falls through to the friendship tests.
std::string RelationshipStatusLabel(const PersonRecord& p) {
    if (p.commitment == COMMIT_MARRIED || p.commitment == COMMIT_BOOKED || p.commitment == COMMIT_ENGAGED) {
        return RelationshipStatusKey(p);
    }
    if (p.romanceLevel == ROMANCE_PARTNER) return "Sevgili";
    if (p.romanceLevel == ROMANCE_CLOSE) return "Ilgi duyuyor";
    if (IsCloseFriend(p)) return "Arkadas";
    if (p.affinity < kTenseAffinity) return "Araniz gergin";
    return p.journal ? "Tanidik" : "Yabanci";
}

void HandleRelationshipAction(host::HostAddress player) {
    const uint32_t id = phoneState.selectedId;
    if (!IsValidPersonId(world, id)) return;
    PersonRecord& her = world.persons[id - 1];
    // The step was confirmed for the commitment the phone showed. If that has changed since, say
    // from engaged to none, the switch below would propose instead of book, so the action is
    // refused.
    if (her.commitment != phoneState.commitmentSnapshot || !IsActingPlayer(player)) {
        phoneState.notice = "PHONE_UNAVAILABLE";
        return;
    }
    PedRef ref;
    if (!IsIdentityBesidePlayer(player, id, ref)) {
        phoneState.notice = "REL_NEARBY";
        return;
    }
    // Read once; the steps that cost something lower this copy and write it back only when they
    // succeed.
    int64_t money = host::HostPlayerMoney();
    switch (her.commitment) {
        case COMMIT_NONE:
            Propose(her, ref, money);
            break;
        case COMMIT_ENGAGED:
            BookWedding(her, player, money);
            break;
        case COMMIT_BOOKED:
            CallOff(her);
            break;
        // Married is the one named state left; Separate checks for it again before it touches the
        // record.
        default:
            Separate(her);
            break;
    }
}

// All tests come before the first change, and adding the appointment is the last thing that can
// fail. On false, the money and the commitment are as they were.
bool PlanCeremony(World& w, uint32_t id, int64_t& money, uint32_t choice, bool confirmed) {
    if (!confirmed || !IsValidPersonId(w, id) || money < kCeremonyCost || choice < 1 || choice > 3) return false;
    PersonRecord& her = w.persons[id - 1];
    if (her.commitment != COMMIT_ENGAGED || !IsCloseBond(w, her)) return false;
    const VenueRow& venue = CeremonyVenue(choice);
    if (!AddAppointment(w, id, venue.x, venue.y, venue.z, kCeremonyStartMs, kCeremonyGraceMs)) return false;
    // The mark is what IsAtCeremonyVenue looks for; without it the next consistency pass would
    // take the booking back.
    for (Appointment& a : w.appointments) {
        if (a.personId == id && IsMeetingActive(a)) a.activity = kCeremonyActivity;
    }
    money -= kCeremonyCost;
    her.commitment = COMMIT_BOOKED;
    her.ceremonyVenue = choice;
    NotePersonChanged(w, id);
    Mail(w, id, "REL_MAIL_CEREMONY");
    return true;
}

// Works only on a booking, so a second call returns false and sends no second mail. The constant
// view lets the test read the record without taking it for writing.
bool PostponeCeremony(World& w, uint32_t id) {
    if (!IsValidPersonId(w, id) || std::as_const(w.persons)[id - 1].commitment != COMMIT_BOOKED) return false;
    PersonRecord& her = w.persons[id - 1];
    SetActiveAppointmentsState(w, id, APPT_CANCELLED);
    her.commitment = COMMIT_ENGAGED;
    her.ceremonyVenue = 0;
    NotePersonChanged(w, id);
    Mail(w, id, "REL_MAIL_POSTPONED");
    return true;
}

// Returns false without a word when the activity is not with her or the booking does not hold;
// only a bride who is not beside CJ, or whose bond has weakened, gets the message.
bool StartCeremony(const PedRef& ped, uint32_t id, std::string* refusal) {
    if (!IsValidPersonId(world, id) || !IsCurrentActivityPartner(id)) return false;
    PersonRecord& her = world.persons[id - 1];
    if (!IsAtCeremonyVenue(world, her)) return false;
    PedRef beside;
    if (!IsIdentityBesidePlayer(host::HostGetPlayerPed(), id, beside) || !IsCloseBond(world, her)) {
        if (refusal != nullptr) {
            *refusal = "REL_NEARBY";
        } else {
            ShowStatusMessage("REL_NEARBY");
        }
        return false;
    }
    const uint32_t now = host::OsTickCount();
    // Clears a rival found during an earlier ceremony, which would otherwise interrupt this one
    // before its first scan.
    rivalScan = RivalScan{};
    activityState.stage = STAGE_CEREMONY_OPEN;
    // The zero point for the vow and marriage times.
    activityState.sceneTick = now;
    activityState.lastUpdateTick = now;
    host::HostPool pool = host::HostPedPool();
    if (IsPedRefValid(pool, ped)) {
        // The 22 s wait outlasts the marriage at 15 s, so she stays put until the end; the task is
        // kept with the activity's partner.
        activityState.partnerPed.task = GivePedWaitTask(PedRefAddress(pool, ped), kCeremonyAttendMs);
    }
    Gesture(ped);
    SpeakLine(her, "REL_VOW_START", VOICE_DERIVE);
    ShowStatusMessage("REL_CEREMONY_STAY");
    AppendLogLine("REL ceremony started identity=" + std::to_string(id));
    return true;
}

uint32_t CeremonyStage() {
    // Stages are compared by order: every stage from the opening upwards counts as the ceremony,
    // so an unrelated stage must not be numbered above it.
    return activityState.partner != 0 && activityState.stage >= STAGE_CEREMONY_OPEN ? activityState.stage : 0;
}

void UpdateWeddingCeremony(const host::HostPool& pool, host::HostAddress player) {
    if (CeremonyStage() == 0) return;
    const uint32_t id = activityState.partner;
    if (!IsValidPersonId(world, id)) {
        ReleaseActivity(false);
        return;
    }
    PersonRecord& her = world.persons[id - 1];
    const uint32_t now = host::OsTickCount();
    // Checked before any stage moves on, so a couple that has parted cannot still reach the
    // marriage in the same frame.
    if (!CeremonyHolds(pool, player, her, now)) {
        FinishCeremony(true);
        return;
    }
    GuardOutingCompanion(pool, activityState.partnerPed.ped, id);
    // Unsigned subtraction stays right when the tick counter wraps: a start at 4294967000 and a
    // now of 704 give 1000 ms.
    const uint32_t t = now - activityState.sceneTick;
    // At most one stage passes per frame. After a stall that jumps to 16 s, both vows and the
    // marriage still follow in order over three frames.
    if (activityState.stage == STAGE_CEREMONY_OPEN && t >= kVowPlayerMs) {
        activityState.stage = STAGE_VOW_PLAYER;
        subtitle = Subtitle{"CJ", "REL_VOW_CJ", now + kVowSubtitleMs};
    } else if (activityState.stage == STAGE_VOW_PLAYER && t >= kVowPartnerMs) {
        activityState.stage = STAGE_VOW_PARTNER;
        SpeakLine(her, "REL_VOW_PARTNER", VOICE_DERIVE);
    } else if (activityState.stage == STAGE_VOW_PARTNER && t >= kMarriageMs) {
        // The booking and the bond are tested afresh here; a refusal counts as an interruption and
        // leaves the couple engaged.
        if (MarryPerson(world, id)) {
            CountWeeklyLifeEvent(world, WEEK_OUTINGS);
            SpeakLine(her, "REL_WEDDING_DONE", VOICE_DERIVE);
            AppendLogLine("REL married identity=" + std::to_string(id));
            FinishCeremony(false);
        } else {
            FinishCeremony(true);
        }
    }
}

bool MarryPerson(World& w, uint32_t id) {
    if (!IsValidPersonId(w, id)) return false;
    PersonRecord& her = w.persons[id - 1];
    if (!IsAtCeremonyVenue(w, her) || !IsCloseBond(w, her)) return false;
    // Goes through all records rather than only the romance set, so no second living spouse can
    // slip past the set.
    for (const PersonRecord& other : w.persons) {
        if (other.id != id && other.alive && other.commitment == COMMIT_MARRIED) return false;
    }
    her.commitment = COMMIT_MARRIED;
    // Cleared only after IsAtCeremonyVenue has used it above.
    her.ceremonyVenue = 0;
    her.marriedAt = w.clock + 1;
    NotePersonChanged(w, id);
    her.affinity = std::min(her.affinity + kMarriageAffinity, kAffinityCap);
    // Closes the ceremony's appointment as kept, so it is no longer active once she is married.
    SetActiveAppointmentsState(w, id, APPT_MET);
    Mail(w, id, "REL_MAIL_MARRIED");
    return true;
}

void UpdateRelationshipStates() {
    const uint32_t now = host::OsTickCount();
    // A running pass goes on at each call whatever the time; the interval only limits how soon a
    // new one starts, counted from the start of the last.
    if (!statesSweep.running) {
        if (!IsTickReached(now, nextStatesTick)) return;
        nextStatesTick = now + kStatesIntervalMs;
        StartRecordSweep(statesSweep);
    }
    ContinueRecordSweep(statesSweep, world, PERSONS_ROMANCES, [](const PersonRecord& p) {
        if (ConsistencyStep(world, p)) worldDirty = 1;
        return true;
    });
}

// Tick values and a half-done pass mean nothing in a new process, so the next update begins a
// fresh pass.
void ResetRelationshipsForNewProcess() {
    rivalScan = RivalScan{};
    nextStatesTick = 0;
    statesSweep = RecordSweep{};
}

// Nothing is changed until all the tests pass, and the wait task is taken back if the visit cannot
// start.
bool OfferRomanceHome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, PersonRecord& her) {
    if (LifeOfferActive() || !IsSingleEligible(her) || her.romanceLevel < ROMANCE_PARTNER || her.dates < kHomeDates ||
        her.affinity < kHomeAffinity || her.anger >= kHomeAnger || her.grievance >= kHomeGrievance ||
        her.blocked != 0 || her.datesAtLastNight >= her.dates) {
        return false;
    }
    if (player == 0 || host::HostPedInVehicle(player) || host::HostPedArea(player) != 0) return false;
    std::optional<PedRef> ref = RefOfLivePed(pool, ped);
    if (!ref || IsPedUnavailable(ped) || PedHasPrimaryTask(ped)) return false;
    host::HostVec3 at = GetEntityPosition(player);
    EntranceRef entrance;
    host::HostVec3 door;
    // The search starts from where CJ stands and takes the nearest house entrance; with none found
    // there is no invitation.
    if (!FindNearestHouseEntrance(at.x, at.y, at.z, entrance, door)) return false;
    // Given before the visit starts because StartRomanceHomeVisit needs the task's address.
    host::HostAddress task = GivePedWaitTask(ped, kHomeAttendMs);
    if (task == 0) return false;
    if (!StartRomanceHomeVisit(her.id, *ref, entrance, door, task)) {
        // Without this she would keep attending CJ for up to 150 s with no visit behind it.
        PedTaskRef given{*ref, task};
        AbortPedTaskRef(given);
        return false;
    }
    SpeakLine(her, "ROMANCE_HOME_OFFER", VOICE_DERIVE);
    return true;
}
