/*
 * Answers questions about persons, mostly by comparing affinity, anger and grievance in their
 * records with fixed limits. Person ids count from 1 and index the persons list at id - 1; 0
 * stands for nobody. CheckContactBoundary and AddDayMark write as well: the first counts the very
 * contact it judges, the second adds a consequence that HasDayMark finds until it runs out. Times
 * are game minutes, and a day number is the clock divided by kMinutesPerDay.
 */
#include "world/social_predicates.h"

#include <algorithm>
#include <utility>

#include "runtime/hash.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/person_sets.h"
#include "world/registry.h"

namespace {
constexpr uint32_t kCalmAnger = 29;
constexpr uint32_t kApproachableGrievance = 39;
constexpr int32_t kFriendlyAffinity = 15;
constexpr uint32_t kFriendlyAnger = 19;
constexpr uint32_t kFriendlyGrievance = 20;  // below
constexpr int32_t kWorstValueLimit = -30;
constexpr int32_t kFeudValue = -200;

// Contact fatigue: an hour without contact restarts the count, and every 30
// minutes without contact give back one point of space (at most 100).
constexpr uint32_t kFreshContactMinutes = 60;
constexpr uint32_t kNoContactElapsed = kMinutesPerDay;
constexpr uint32_t kSpaceRecoveryMinutes = 30;
constexpr uint32_t kMaxSpaceRecovery = 100;
constexpr uint32_t kMaxRecentContacts = 12;
constexpr uint32_t kTooManyContacts = 3;
constexpr uint32_t kSpacePerPush = 10;
constexpr uint32_t kMaxSpace = 100;
constexpr int32_t kAffinityPerPush = 2;
constexpr uint32_t kSpaceRefusal = 60;
constexpr uint32_t kWorkRoll = 5;
constexpr uint32_t kBirthdaySeedFactor = 13;
constexpr uint32_t kBirthdaySeedOffset = 7;

// Birthdays are worked out from the id and stored nowhere, so a change to the factor, the offset
// or the hash moves them in existing Worlds too.
uint32_t BirthdayOf(uint32_t id) { return HashMix32(id * kBirthdaySeedFactor + kBirthdaySeedOffset) % kDaysPerYear; }
}  // namespace

bool HasActiveAppointment(const World& w, uint32_t identityId) {
    for (const Appointment& appointment : w.appointments) {
        if (appointment.personId == identityId &&
            (appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE)) {
            return true;
        }
    }
    return false;
}

bool IsNamedContact(const PersonRecord& p) { return p.journal != 0 && (p.knowledge & kKnowsName) != 0; }

bool IsContactAvailable(const PersonRecord& p, int32_t minAffinity) {
    return p.journal && p.alive && !p.blocked && !p.feud && !p.robbed && p.anger <= kCalmAnger &&
           p.affinity >= minAffinity;
}

bool IsApproachable(const PersonRecord& p) {
    return p.alive && p.present && !p.blocked && !p.robbed && p.anger <= kCalmAnger &&
           p.grievance <= kApproachableGrievance;
}

uint32_t FriendlyKnownPersonForPed(const PedRef& ped) {
    const uint32_t id = PersonIdForPed(ped);
    if (id == 0 || id > world.persons.size()) return 0;
    const PersonRecord& p = std::as_const(world.persons)[id - 1];
    const bool friendly = (p.knowledge & kKnowsName) && p.affinity >= kFriendlyAffinity && !p.blocked && !p.robbed &&
                          !p.feud && p.anger <= kFriendlyAnger && p.grievance < kFriendlyGrievance;
    return friendly ? id : 0;
}

bool IsLifeStateBlocking(const World& w, const PersonRecord& p) {
    // The state stops blocking in the minute lifeUntil itself, and LIFE_JOB_HUNT does not block.
    return w.clock < p.lifeUntil && (p.lifeState == LIFE_SICK || p.lifeState == LIFE_FAMILY);
}

bool HasChildren(const PersonRecord& p) { return !BuildFamilyView(p)[0].children.empty(); }

bool HasSpouse(const PersonRecord& p) { return BuildFamilyView(p)[0].spouse != 0; }

uint32_t BestFriendId(const World& w) {
    uint32_t best = 0;
    int32_t bestAffinity = 0;
    ForEachPersonInSet(w, PERSONS_CONTACTS, [&](const PersonRecord& p) {
        // Starting from 0 with a strict comparison leaves out affinity 0 and below, and keeps the
        // first person visited on a tie.
        if (!p.journal || !p.alive || p.blocked || p.affinity <= bestAffinity) return;
        best = p.id;
        bestAffinity = p.affinity;
    });
    return best;
}

std::string CheckContactBoundary(PersonRecord& p, uint64_t clock, uint32_t identityId) {
    // Stored one minute ahead, so that a contact at clock 0 differs from lastContact 0, which
    // means none yet.
    const uint64_t stamp = clock + 1;
    // A stamp later than now, as after the clock went back, counts like no contact at all: a full
    // day has passed. The check also keeps the unsigned subtraction from wrapping.
    const uint64_t elapsed = p.lastContact != 0 && p.lastContact <= stamp ? stamp - p.lastContact : kNoContactElapsed;
    // Shorter gaps give back nothing. With space 70, a gap of 150 minutes recovers 150 / 30 = 5,
    // and the 65 left still ends in BOUND_SPACE below.
    if (elapsed >= kFreshContactMinutes) {
        p.recentContacts = 0;
        const uint32_t recovered =
            static_cast<uint32_t>(std::min<uint64_t>(elapsed / kSpaceRecoveryMinutes, kMaxSpaceRecovery));
        p.space = p.space > recovered ? p.space - recovered : 0;
    }
    p.lastContact = static_cast<uint32_t>(std::min<uint64_t>(stamp, kClockCap));
    // Refused contacts count too, since this runs before the checks. The third contact with gaps
    // under an hour is refused, and so is each further one until an hour passes, at 10 more space
    // and 2 less affinity every time.
    p.recentContacts = std::min(p.recentContacts + 1, kMaxRecentContacts);
    if (p.recentContacts >= kTooManyContacts) {
        p.space = std::min(p.space + kSpacePerPush, kMaxSpace);
        p.affinity = std::max(p.affinity - kAffinityPerPush, -100);
        return "BOUND_TOO_MUCH";
    }
    if (p.space >= kSpaceRefusal) return "BOUND_SPACE";
    if (clock < p.busyUntil) return "BOUND_BUSY";
    const uint64_t day = clock / kMinutesPerDay;
    // The roll depends on the id and the day alone, so asking again in the same day part cannot
    // change the answer.
    if (DayPartOfMinute(static_cast<uint32_t>(clock % kMinutesPerDay)) == 1 &&
        HashMix32(identityId + static_cast<uint32_t>(day)) % kWorkRoll == 0)
        return "BOUND_WORK";
    return {};
}

std::string CheckBoundaryById(World& w, uint32_t identityId) {
    if (identityId == 0 || identityId > w.persons.size()) return "FAVOR_NO";
    return CheckContactBoundary(w.persons[identityId - 1], w.clock, identityId);
}

bool AddDayMark(World& w, uint32_t identityId, uint32_t kind) {
    if (w.consequences.size() >= kMaxConsequences) return false;
    // At exactly midnight this gives the following midnight, so a mark always gets a whole day or
    // what is left of it, short of the cap.
    const uint64_t nextMidnight = (w.clock / kMinutesPerDay + 1) * kMinutesPerDay;
    w.consequences.push_back(Consequence{identityId, kind, 0, std::min(nextMidnight, kClockCap)});
    return true;
}

bool IsDayMarkPending(const Consequence& mark, uint64_t clock) { return mark.due > clock || mark.due >= kClockCap; }

bool HasDayMark(const World& w, uint32_t identityId, uint32_t kind) {
    for (const Consequence& c : w.consequences) {
        if (c.person == identityId && c.kind == kind && IsDayMarkPending(c, w.clock)) return true;
    }
    return false;
}

bool IsRescueAllowedToday(const World& w, uint32_t identityId) {
    if (identityId == 0 || identityId > w.persons.size()) return false;
    const PersonRecord& p = w.persons[identityId - 1];
    // lastRescueDay is compared with the day number plus one, so 0 matches no day, not even day 0.
    return p.alive && p.lastRescueDay != w.clock / kMinutesPerDay + 1;
}

bool IsBirthdayToday(const World& w, const PersonRecord& p) { return IsBirthdayTodayOf(w, p.id); }

bool IsBirthdayTodayOf(const World& w, uint32_t identityId) { return GameDayOfCycle(w) == BirthdayOf(identityId); }

uint32_t BirthdayDayOf(uint32_t identityId) { return BirthdayOf(identityId); }

uint32_t DaysUntilBirthday(const World& w, const PersonRecord& p) {
    // The year is added before subtracting to keep the unsigned sum from wrapping: birthday 5 on
    // day 58 gives (5 + 60 - 58) % 60 = 7. On the birthday itself the result is 0.
    return (BirthdayOf(p.id) + kDaysPerYear - GameDayOfCycle(w)) % kDaysPerYear;
}

uint32_t FindWorstEnemy(const World& w) {
    uint32_t worst = 0;
    // One above the limit, so that the strict comparison below still accepts exactly -30; on equal
    // values the lower index stays.
    int32_t worstValue = kWorstValueLimit + 1;
    for (const PersonRecord& p : w.persons) {
        if (!p.alive || !(p.knowledge & kKnowsName)) continue;
        const int32_t value = p.feud ? kFeudValue : p.affinity - static_cast<int32_t>(p.grievance);
        if (value < worstValue) {
            worstValue = value;
            worst = p.id;
        }
    }
    return worst;
}
