/*
 * Carries out delayed consequences, turns story events into a person's grudge and stance, and runs
 * two phone pages: peace offers and questions about a third person. ProcessDueConsequences takes
 * an entry off the world's queue and passes it to StartRevenge or to Deliver, which lets
 * ApplyConsequence change the world before any status text is shown. Story events and peace offers
 * write the same grudge, severity and time fields, and GrudgeStance turns them into behaviour.
 * Person ids start at 1 and index the persons list as id - 1, so 0 means nobody and ids are
 * range-checked before use.
 */
#include "society/consequences.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/connections.h"
#include "world/consequence_queue.h"
#include "world/districts.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/mailbox.h"
#include "world/person_queries.h"
#include "world/person_sets.h"
#include "world/position_index.h"
#include "world/profiles.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"
#include "street/ambushes.h"
#include "street/side_events.h"

namespace {

constexpr uint32_t kPassIntervalMs = 5000;
// In minutes of the world clock, like the other minute constants here; only the pass interval runs
// on the system tick.
constexpr uint32_t kRevengeLateMinutes = 1440;
constexpr int32_t kMaxMoney = 999999999;
constexpr uint32_t kGrudgeCap = 100;
constexpr uint32_t kRepeatWindowMinutes = 14;
constexpr uint32_t kPeaceCost = 100;
constexpr uint32_t kKnowsName = 1u << 0;

uint32_t nextPassTick = 0;

void Mail(World& w, uint32_t sender, const std::string& key, uint32_t subject) {
    AddMessage(w, sender, key, false, MSG_PLAIN, subject, false);
}

// The stranger a helped person introduces CJ to: the nearest fitting one
// within 1000 units on the ground plane (a tie to the lower id); 0 none.
uint32_t FindIntroducedStranger(const World& w, const PersonRecord& person) {
    constexpr float kIntroductionRadiusSq = 1000000.0f;
    const uint32_t self = person.id;
    // The limit of 7 connections leaves room for the new one, matching the "fewer than 8" that
    // Introduce asks of the person who makes the introduction.
    return NearestPerson(
        w, person.position[0], person.position[1], kIntroductionRadiusSq,
        [self](const PersonRecord& c) {
            return c.id != self && c.familyRoot == 0 && !c.journal && c.alive && c.present && c.area == 0 &&
                   (c.pedType == 4 || c.pedType == 5) && c.affinity >= 0 && !c.blocked && !c.feud && !c.robbed &&
                   c.anger == 0;
        },
        [&w](const PersonRecord& c) { return CountConnections(w, c.id) <= 7; });
}

// The story is closed first, so it ends whether or not a stranger is found. ApplyConsequence
// refuses story steps and introductions once this flag is set, so nobody makes a second
// introduction.
void Introduce(World& w, PersonRecord& person) {
    person.flags |= kFlagStoryClosed;
    uint32_t chosen = CountConnections(w, person.id) < 8 ? FindIntroducedStranger(w, person) : 0;
    if (chosen == 0 || !AddConnection(w, person.id, chosen, CONN_FRIEND)) {
        Mail(w, person.id, "MAIL_STORY_CLOSURE", 0);
        return;
    }
    PersonRecord& friendRecord = w.persons[chosen - 1];
    friendRecord.knowledge |= kKnowsName;
    // Being in the journal lets later consequences reach the new friend and keeps
    // FindIntroducedStranger from choosing the same person again.
    friendRecord.journal = 1;
    NotePersonChanged(w, friendRecord.id);
    // These are floors, not assignments: an affinity of 5 rises to 20, while one of 45 stays.
    friendRecord.affinity = std::max(friendRecord.affinity, 20);
    friendRecord.familiarity = std::max(friendRecord.familiarity, 3u);
    Mail(w, person.id, "MAIL_STORY_INTRODUCED", chosen);
    Mail(w, chosen, "MAIL_STORY_NEW_CONTACT", person.id);
}

// Pays a gift into the player's money when it may take it; true when paid.
bool PayGift(uint32_t cash) {
    host::HostAddress player = host::HostGetPlayerPed();
    if (player == 0 || host::HostActingPlayerPed() != player) return false;
    int32_t money = host::HostPlayerMoney();
    // The room left is found by subtraction, so the sum is never formed when it would pass the
    // limit. With a gift of 150, a balance above 999999849 is refused.
    if (money < 0 || money > kMaxMoney - static_cast<int32_t>(cash)) return false;
    host::HostSetPlayerMoney(money + static_cast<int32_t>(cash));
    return true;
}

// The caller has already taken the entry off the queue. If the ambush does not start, the copy
// goes back at the end of the list and is tried in a later pass until it is too old. The avenger
// is set only for the duration of the StartAmbush call.
void StartRevenge(const host::HostPool& pool, host::HostAddress player, const Consequence& c) {
    ambushAvenger = c.other;
    bool started = StartAmbush(pool, player, LATER_REVENGE);
    ambushAvenger = 0;
    if (!started) {
        world.consequences.push_back(c);
        return;
    }
    ScheduleNextSideEvent(host::OsTickCount());
    AppendLogLine("LATER revenge for identity=" + std::to_string(c.other));
}

void Deliver(const Consequence& c) {
    uint32_t cash = 0;
    // A refused consequence is already off the queue, so it lapses without mail, notice or save.
    if (!ApplyConsequence(world, c, cash)) return;
    std::string name = PersonDisplayName(world.persons[c.person - 1]);
    // When the money cannot be paid, the notice falls back to the plain mail text and names no
    // sum.
    if (cash != 0 && PayGift(cash)) {
        ShowStatusMessage(TextWithArgument("LATER_GIFT", name) + " +$" + std::to_string(cash));
    } else {
        ShowStatusMessage(TextWithArgument("MAIL_FROM", name));
    }
    phoneRedraw = 1;
    SaveArchiveSoon();
    AppendLogLine("LATER " + std::to_string(c.kind) + " identity=" + std::to_string(c.person));
}
}  // namespace

void ProcessDueConsequences(const host::HostPool& pool, host::HostAddress player, bool revengeAllowed) {
    uint32_t now = host::OsTickCount();
    if (world.consequences.empty() || !IsTickReached(now, nextPassTick)) return;
    // Set before the scan, so a pass that finds nothing due also waits the full interval.
    nextPassTick = now + kPassIntervalMs;
    bool revengeMayStart = revengeAllowed && player != 0 && !host::HostPedInVehicle(player);
    std::vector<Consequence>& list = world.consequences;
    for (size_t i = 0; i < list.size();) {
        // A copy, because the entry is erased before it is carried out.
        Consequence c = list[i];
        // Day marks are never delivered. They stay in the list while they are pending and are then
        // just removed.
        bool dayMark = c.kind == LATER_FAVOUR_MARK || c.kind > LATER_INTRODUCTION;
        if (dayMark ? IsDayMarkPending(c, world.clock) : c.due > world.clock) {
            ++i;
            continue;
        }
        // A revenge due at minute 1000 can still start at minute 2440 and is dropped from 2441 on.
        bool staleRevenge = c.kind == LATER_REVENGE && world.clock > c.due + kRevengeLateMinutes;
        if (dayMark || staleRevenge) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            worldDirty = 1;
            continue;
        }
        // A revenge that has to wait keeps its place and does not hold up the entries behind it.
        if (c.kind == LATER_REVENGE && !revengeMayStart) {
            ++i;
            continue;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        worldDirty = 1;
        if (c.kind == LATER_REVENGE) {
            StartRevenge(pool, player, c);
        } else {
            Deliver(c);
        }
        // One delivery or revenge attempt ends the pass. The calls above may append to this same
        // list, so the scan does not go on after them. Expired marks and stale revenges do not use
        // up the turn.
        return;
    }
}

// Refuses when the person can no longer be on good terms with the player; otherwise sends one
// mail, or two for a successful introduction, and raises affinity. The cash is only reported here,
// and the caller pays it.
bool ApplyConsequence(World& w, const Consequence& c, uint32_t& cash) {
    cash = 0;
    if (c.kind == LATER_REVENGE || c.kind == LATER_FAVOUR_MARK || c.person == 0 || c.person > w.persons.size()) {
        return false;
    }
    PersonRecord& p = w.persons[c.person - 1];
    if (!p.alive || !p.journal || p.blocked || p.robbed || p.feud || p.anger >= 40) return false;
    // Mixed from the person and the due time, so the same consequence always gives the same text
    // and sum.
    uint32_t h = HashMix32(c.person * 53 + static_cast<uint32_t>(c.due));
    if (c.kind == LATER_STORY_STEP || c.kind == LATER_INTRODUCTION) {
        if (p.affinity < 15 || p.grievance > 39 || (p.flags & kFlagStoryClosed)) return false;
        if (c.kind == LATER_INTRODUCTION) {
            Introduce(w, p);
        } else if ((HashMix32(c.person) & 1) || p.affinity < 20 ||
                   !ScheduleConsequence(w, c.person, LATER_INTRODUCTION)) {
            Mail(w, c.person, "MAIL_STORY_CLOSURE", 0);
            p.flags |= kFlagStoryClosed;
        } else {
            Mail(w, c.person, "MAIL_STORY_FRIEND", 0);
        }
    } else if (c.kind == LATER_VISIT) {
        // One of three texts, numbered 0 to 2; the thanks below are numbered 1 to 3.
        Mail(w, c.person, "MAIL_VISIT_" + std::to_string(h % 3), 0);
    } else if (c.kind == LATER_GIFT_OR_THANKS && p.affinity > 29) {
        // Gives 40 to 150: a remainder of 0 pays 40 and one of 110 pays 150. At an affinity of 29
        // or less the person sends thanks instead.
        cash = h % 111 + 40;
        Mail(w, c.person, "MAIL_LATER_GIFT", 0);
    } else {
        Mail(w, c.person, "MAIL_LATER_THANKS" + std::to_string(h % 3 + 1), 0);
    }
    p.affinity = std::min(p.affinity + 4, kAffinityCap);
    return true;
}

// Order matters: variant 0 or a severity above 64 leads to avoidance however large the grudge is.
// At grudge 60 and severity 20, variant 0 avoids, variant 3 demands and the rest confront; at
// grudge 54 variant 3 confronts too.
uint32_t GrudgeStance(const PersonRecord& p) {
    if (p.grudge < 30 || !p.alive) return STANCE_NONE;
    uint32_t variant = PersonVariant4(p);
    if (variant == 0 || p.severity > 64) return STANCE_AVOID;
    if (p.grudge > 54 && variant == 3) return STANCE_DEMAND;
    return STANCE_CONFRONT;
}

const char* GrudgeStanceKey(const PersonRecord& p) {
    switch (GrudgeStance(p)) {
        case STANCE_AVOID:
            return "ST_AVOID";
        case STANCE_CONFRONT:
            return "ST_CONFRONT";
        case STANCE_DEMAND:
            return "ST_DEMAND";
        default:
            return "ST_NO_GRUDGE";
    }
}

// The order of the tests is the priority: someone both robbed and helped remembers the robbery.
std::string MemoryKindKey(const PersonRecord& person) {
    if (person.robbed) return "MEM_ROBBERY";
    if (person.helped) return "MEM_BATTERY";
    if (person.flags & kFlagArgued) return "MEM_ARGUMENT";
    if (person.outings) return "MEM_OUTING";
    return {};
}

bool ApplyPersonalStoryEvent(World& w, uint32_t id, uint32_t kind, bool armed) {
    if (id == 0 || id > w.persons.size()) return false;
    if (kind != STORY_ROBBED && kind != STORY_HURT && kind != STORY_HELPED && kind != STORY_INSULT) return false;
    PersonRecord& p = w.persons[id - 1];
    if (!p.alive) return false;
    // Help returns before the repeat check and does not touch the last event, so it counts each
    // time and neither opens nor extends the window. The stored stance is not recomputed; it is
    // cleared only once the grudge is below 20.
    if (kind == STORY_HELPED) {
        p.grudge = p.grudge < 5 ? 0 : p.grudge - 4;
        if (p.grudge < 20) p.stance = STANCE_NONE;
        if (IsNamedContact(p)) AddStoryNews(w, id, STORY_HELPED, 0);
        return true;
    }
    // The time is stored as clock + 1, so 0 can mean "never"; the first comparison keeps the
    // unsigned subtraction from wrapping. An event at minute 100 blocks repeats up to and
    // including minute 114. Within that window an insult is ignored, a hurt counts only after an
    // insult, and a robbery counts unless the last event was also a robbery.
    if (p.lastStoryEvent != 0 && p.lastStoryEvent - 1 <= w.clock &&
        w.clock - (p.lastStoryEvent - 1) <= kRepeatWindowMinutes) {
        if (kind == STORY_INSULT) return false;
        if (kind == STORY_HURT && p.lastStoryKind != STORY_INSULT) return false;
        if (kind == STORY_ROBBED && p.lastStoryKind == STORY_ROBBED) return false;
    }
    uint32_t increase = kind == STORY_ROBBED ? 45 : kind == STORY_HURT ? 35 : 12;
    p.grudge = std::min(p.grudge + increase, kGrudgeCap);
    // A weapon adds 25 whatever the event. Three armed robberies outside the window bring severity
    // to 75 and grudge to 100, which makes any variant avoid the player.
    uint32_t severity = armed ? 25 : kind == STORY_HURT ? 10 : 0;
    p.severity = std::min(p.severity + severity, 100u);
    p.lastStoryEvent = w.clock + 1;
    p.lastStoryKind = kind;
    // Must follow the changes to grudge and severity, since the stance is worked out from both.
    p.stance = GrudgeStance(p);
    NotePersonChanged(w, id);
    uint32_t variant = PersonVariant4(p);
    // Variant 2 reacts after 3 hours, variant 3 after a day and the others after 8 hours.
    p.nextReaction = AddMinutesClamped(w.clock, variant == 2 ? 180 : variant == 3 ? 1440 : 480);
    p.demands = 0;
    AddStoryNews(w, id, kind, 0);
    return true;
}

// Takes the player's money by reference and lowers it on a paid offer; writing it back to the game
// is the caller's job. Refusals leave both the person and the money unchanged.
std::string OfferPeace(World& w, uint32_t id, int32_t& money, bool pay, bool confirmed) {
    if (id == 0 || id > w.persons.size()) return "ST_PEACE_NO";
    PersonRecord& p = w.persons[id - 1];
    // Only a grudge of 20 to 84 can be talked down, 3 hours after the last event and a day after
    // the last peace. Both sides carry the same + 1, so an event at minute 100 allows an offer
    // from minute 280.
    if (!p.alive || p.grudge < 20 || p.grudge >= 85 || p.feud || w.clock + 1 < p.lastStoryEvent + 180 ||
        (p.lastPeace != 0 && w.clock + 1 < p.lastPeace + 1440)) {
        return "ST_PEACE_NO";
    }
    if (!confirmed) return "ST_CONFIRM_REQUIRED";
    if (pay) {
        if (money < static_cast<int32_t>(kPeaceCost)) return "REL_NO_CASH";
        money -= static_cast<int32_t>(kPeaceCost);
    }
    p.lastPeace = w.clock + 1;
    uint32_t relief = pay ? 25 : 12;
    // Subtraction stops at 0 because the fields are reduced only when large enough. A paid offer
    // takes a grudge of 44 to 19, which is accepted, and one of 45 to 20, which is only partial.
    p.grudge = p.grudge < relief ? 0 : p.grudge - relief;
    p.stance = GrudgeStance(p);
    NotePersonChanged(w, id);
    p.nextReaction = AddMinutesClamped(w.clock, 1440);
    p.anger = p.anger < 13 ? 0 : p.anger - 12;
    p.grievance = p.grievance < 6 ? 0 : p.grievance - 5;
    AddStoryNews(w, id, STORY_PEACE, 0);
    return p.grudge < 20 ? "ST_PEACE_ACCEPTED" : "ST_PEACE_PARTIAL";
}

void MakePeaceInPerson(host::HostAddress player, bool pay, uint32_t confirmed) {
    const uint32_t id = phoneState.selectedId;
    PedRef beside;
    // The order counts: IsIdentityBesidePlayer fills in the ped whose health is read next.
    if (!freeRoamSettings.personalStories || !IsIdentityBesidePlayer(player, id, beside) ||
        !(host::HostPedHealth(PedRefAddress(host::HostPedPool(), beside)) > 0.0f)) {
        phoneState.notice = "ST_PEACE_NEAR";
        return;
    }
    if (host::HostActingPlayerPed() != player) {
        phoneState.notice = "PHONE_UNAVAILABLE";
        return;
    }
    int32_t money = host::HostPlayerMoney();
    phoneState.notice = OfferPeace(world, id, money, pay, confirmed != 0);
    // OfferPeace worked on a local copy, so the game's money is written only when a payment
    // changed it.
    if (money != host::HostPlayerMoney()) host::HostSetPlayerMoney(money);
    phoneRedraw = 1;
    worldDirty = 1;
    SaveArchiveSoon();
}

namespace {

constexpr uint64_t kAskCooldownMinutes = 60;
constexpr uint64_t kSightingMaxAgeMinutes = 1440;
constexpr float kClueSquare = 80.0f;

// The latest fitting sighting of target by asked, within the last day; null
// none.
const Sighting* FindRecentSighting(const World& w, uint32_t asked, uint32_t target) {
    const Sighting* found = nullptr;
    for (const Sighting& s : w.sightings) {
        // Skipping sightings later than the clock also keeps the age subtraction from wrapping.
        if (s.personA != asked || s.personB != target || s.minute > w.clock ||
            w.clock - s.minute > kSightingMaxAgeMinutes) {
            continue;
        }
        // On equal minutes the later entry in the list wins. The result points into the sightings
        // list, so it must be used before that list changes.
        if (found == nullptr || s.minute >= found->minute) found = &s;
    }
    return found;
}

bool RefusesToAnswer(const World& w, const PersonRecord& a) {
    return !a.alive || a.blocked || a.affinity < 20 || a.anger >= 25 || a.grudge >= 30 || w.clock < a.busyUntil ||
           IsLifeStateBlocking(w, a);
}

void Answer(uint32_t asked, const std::string& text, const std::string& notice) {
    AddMessage(world, asked, text, false, MSG_PLAIN, 0, false);
    phoneState.notice = notice;
    phoneRedraw = 1;
    worldDirty = 1;
    SaveArchiveSoon();
}

}  // namespace

void AskContactAboutPerson(host::HostAddress) {
    const uint32_t a = phoneState.selectedId;
    std::vector<uint32_t> targets;
    for (uint32_t id : CollectContactIds(world)) {
        if (id != a) targets.push_back(id);
    }
    if (!freeRoamSettings.personalStories || targets.empty() || a == 0 || a > world.persons.size()) {
        phoneState.notice = "ST_ASK_UNKNOWN";
        return;
    }
    // The cursor wraps around the list: 7 with three targets picks index 1. An empty list was
    // turned away above, so the divisor is not zero.
    const uint32_t t = targets[phoneState.cursor % targets.size()];
    PersonRecord& asked = world.persons[a - 1];
    if (!asked.alive || asked.blocked || asked.feud) {
        phoneState.notice = "PHONE_UNAVAILABLE";
        return;
    }
    // A question at minute 100 allows the next from minute 160.
    if (asked.lastAsk != 0 && world.clock + 1 < asked.lastAsk + kAskCooldownMinutes) {
        phoneState.notice = "ST_ASK_LATER";
        return;
    }
    // From here on the question counts: even a refusal or "unknown" uses up the hour.
    asked.lastAsk = world.clock + 1;
    // CJ's question stays a key naming its subject, so it reads in the current language.
    AddMessage(world, a, "ST_ASK_TEXT", true, MSG_PLAIN, t, false);
    if (t == 0 || t == a || t > world.persons.size()) return Answer(a, "ST_ASK_UNKNOWN", "ST_ASK_UNKNOWN");
    const PersonRecord& target = world.persons[t - 1];
    if (!IsNamedContact(asked) || !IsNamedContact(target) || RefusesToAnswer(world, asked)) {
        return Answer(a, "ST_ASK_REFUSED", "ST_ASK_REFUSED");
    }
    const Sighting* seen = FindRecentSighting(world, a, t);
    // Having no recent sighting is answered before the target's own state is looked at, so the
    // refusal below is given only when the contact does have something to tell.
    if (seen == nullptr || !target.alive) return Answer(a, "ST_ASK_UNKNOWN", "ST_ASK_UNKNOWN");
    if (target.blocked || target.feud || target.grievance >= 40 || target.grudge >= 55) {
        return Answer(a, "ST_ASK_REFUSED", "ST_ASK_REFUSED");
    }
    const uint32_t district = DistrictAt(seen->x, seen->y);
    const std::string reply = TextWithArgument("ST_ASK_REPLY", PersonDisplayName(target)) + " " +
                              TextForKey("DIST_" + std::to_string(district)) + ". " + TextForKey("ST_CLUE_OLD");
    // The blip marks the centre of an 80-unit square, not the exact spot, so it is up to 40 units
    // off on each axis. An x of 170 gives 200 and an x of -10 gives -40; rounding down rather than
    // towards zero keeps negative coordinates in their own square.
    PlaceRouteBlip(host::HostVec3{std::floor(seen->x / kClueSquare) * kClueSquare + kClueSquare / 2,
                                  std::floor(seen->y / kClueSquare) * kClueSquare + kClueSquare / 2, seen->z});
    Answer(a, reply, "ST_CLUE_READY");
}

void ResetConsequencesAfterLoad() { nextPassTick = 0; }
