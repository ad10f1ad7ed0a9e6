/*
 * Moves a contact through timed periods kept in its PersonRecord. UpdatePersonLifeState is the
 * step called over and over: it raises a grudge from old harm first, then sets a first event time,
 * then starts or ends a period once w.clock has reached the stored time. StartLifePeriod writes
 * the state, its end and the next event, and leaves story news and, for friendly persons, mail. A
 * finished job hunt leads straight into kLifeWork.
 */
#include "society/life_periods.h"

#include <algorithm>
#include <utility>

#include "runtime/hash.h"
#include "world/mailbox.h"
#include "world/person_sets.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "society/consequences.h"

namespace {

constexpr uint32_t kStoryRecovered = 11;
constexpr uint32_t kStoryMemory = 13;
constexpr int32_t kMailAffinity = 35;

bool IsPeriodKind(uint32_t kind) { return kind >= LIFE_SICK && kind <= LIFE_FAMILY; }

// One day for sickness and new work, two for a job hunt; the default of six hours is family time,
// the one kind left after IsPeriodKind.
uint32_t PeriodMinutes(uint32_t kind) {
    switch (kind) {
        case LIFE_SICK:
            return 1440;
        case LIFE_JOB_HUNT:
            return 2880;
        case kLifeWork:
            return 1440;
        default:
            return 360;
    }
}

const char* PeriodMailKey(uint32_t kind) {
    switch (kind) {
        case LIFE_SICK:
            return "ST_MAIL_SICK";
        case LIFE_JOB_HUNT:
            return "ST_MAIL_JOB";
        case kLifeWork:
            return "ST_MAIL_WORK";
        default:
            return "ST_MAIL_FAMILY";
    }
}

void Mail(World& w, uint32_t sender, const char* key) { AddMessage(w, sender, key, false, MSG_PLAIN, 0, false); }

bool IsNamedLivingContact(const PersonRecord& p) { return IsNamedContact(p) && p.alive; }

}  // namespace

bool StartLifePeriod(World& w, uint32_t id, uint32_t kind) {
    if (id == 0 || id > w.persons.size() || !IsPeriodKind(kind)) return false;
    PersonRecord& p = w.persons[id - 1];
    const bool adult = p.pedType == 4 || p.pedType == 5;
    const bool young = p.pedType == 21 || p.pedType == 22;
    // Affinity must be at least 15 and grudge below 30, so a person on bad terms with CJ gets no
    // period.
    if ((!adult && !young) || !IsNamedLivingContact(p) || p.feud || p.blocked || p.affinity <= 14 || p.grudge >= 30) {
        return false;
    }
    // Swapped before anything is stored, so the length, news and mail all follow the family kind.
    if (kind == LIFE_JOB_HUNT && young) kind = LIFE_FAMILY;
    p.lifeState = kind;
    p.lifeUntil = AddMinutesClamped(w.clock, PeriodMinutes(kind));
    // Gives 5760 to 11519 minutes, beyond the longest period of 2880, so the next event falls
    // after this period's end.
    p.nextLifeEvent = AddMinutesClamped(w.clock, 5760 + HashMix32(id + static_cast<uint32_t>(w.clock)) % 5760);
    // Story news kinds 7..10 follow the period kinds 1..4.
    AddStoryNews(w, id, kind + 6, 0);
    if (p.affinity >= kMailAffinity) Mail(w, id, PeriodMailKey(kind));
    return true;
}

bool UpdatePersonLifeState(World& w, uint32_t id, bool busy) {
    if (id == 0 || id > w.persons.size()) return false;
    // Most calls find nothing due: they read the record without taking it
    // for writing, so the autosave does not copy it again.
    const PersonRecord& seen = std::as_const(w.persons)[id - 1];
    if (!IsNamedLivingContact(seen)) return false;
    const bool grudgeDue =
        seen.lastStoryEvent == 0 && seen.lastPeace == 0 && seen.grudge == 0 && (seen.robbed || seen.grievance >= 40);
    // The time that counts depends on the state: the next event without a period, its end during
    // one. A nextLifeEvent of 0 passes even when busy, to be set below.
    if (!grudgeDue && seen.nextLifeEvent != 0 &&
        (busy || w.clock < (seen.lifeState == LIFE_NONE ? seen.nextLifeEvent : seen.lifeUntil))) {
        return false;
    }
    PersonRecord& p = w.persons[id - 1];
    if (grudgeDue) {
        // A robbed person with grievance 10 starts at 30, grievance 50 stays 50, and 90 is cut to
        // 65.
        p.grudge = std::min(std::max(p.grievance, 30u), 65u);
        p.severity = p.robbed ? 15 : 0;
        // The added 1 keeps this nonzero even at clock 0; a zero would make the grudge due again.
        p.lastStoryEvent = w.clock + 1;
        p.nextReaction = AddMinutesClamped(w.clock, 1440 + HashMix32(id) % 1440);
        p.stance = GrudgeStance(p);
        NotePersonChanged(w, id);
        AddStoryNews(w, id, kStoryMemory, 0);
        return true;
    }
    if (p.nextLifeEvent == 0) {
        // The first event comes 180 to 1439 minutes from now, spread by id so that persons do not
        // all change together.
        p.nextLifeEvent = AddMinutesClamped(w.clock, 180 + HashMix32(id + 23) % 1260);
        return true;
    }
    if (busy) return false;
    if (p.lifeState == LIFE_NONE) {
        if (w.clock < p.nextLifeEvent) return false;
        static constexpr uint32_t kKinds[3] = {LIFE_SICK, LIFE_JOB_HUNT, LIFE_FAMILY};
        uint32_t kind = kKinds[HashMix32(id + static_cast<uint32_t>(p.nextLifeEvent)) % 3];
        // After a refusal the event moves a day on; left as it was, it would be due again at the
        // next call.
        if (!StartLifePeriod(w, id, kind)) p.nextLifeEvent = AddMinutesClamped(w.clock, 1440);
        return true;
    }
    if (w.clock < p.lifeUntil) return false;
    const uint32_t ended = p.lifeState;
    // Cleared before the follow-up starts, so a refused kLifeWork leaves the person in normal
    // life.
    p.lifeState = LIFE_NONE;
    p.lifeUntil = 0;
    if (ended == LIFE_JOB_HUNT) {
        StartLifePeriod(w, id, kLifeWork);
    } else if (ended == LIFE_SICK) {
        if (!p.blocked && p.affinity > 14) AddStoryNews(w, id, kStoryRecovered, 0);
        if (p.affinity >= kMailAffinity && !p.blocked) Mail(w, id, "ST_MAIL_RECOVERED");
    }
    return true;
}

std::string LifeStatusKey(const World& w, const PersonRecord& p) {
    // A period past its end reads as normal even before UpdatePersonLifeState has cleared it.
    if (w.clock >= p.lifeUntil) return "ST_LIFE_NORMAL";
    switch (p.lifeState) {
        case LIFE_SICK:
            return "ST_LIFE_SICK";
        case LIFE_JOB_HUNT:
            return "ST_LIFE_JOB";
        case kLifeWork:
            return "ST_LIFE_WORK";
        default:
            return "ST_LIFE_FAMILY";
    }
}
