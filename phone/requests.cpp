/*
 * Runs the favours contacts ask of the player, their birthday mails, the birthday gift and the
 * daily fading of district moods. World holds a single active request: CreateRequest fills it as
 * asked, AcceptPendingRequest turns it into lent or accepted, and it is cleared when RepayLoan,
 * CompleteRequest or ExpireRequest ends it. UpdateRequestsAndBirthdays drives all this about once
 * a second and lets the birthday sweep go on in the frames between. Ticks, sweep progress and the
 * pickup blip are kept outside the World, so they have resets of their own.
 */
#include "phone/requests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/connections.h"
#include "world/households.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/record_sweep.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/messages.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"
#include "society/district_moods.h"
#include "society/spawning.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/street_requests.h"

namespace {
constexpr uint32_t kRequestsIntervalMs = 1000;
constexpr uint32_t kLendMinimum = 50;
constexpr uint32_t kLendSpread = 151;  // 50..200 dollars
constexpr uint32_t kRequestGrudgeLimit = 30;
constexpr int32_t kRequestAffinity = 35;
constexpr int32_t kLendThanks = 6;
constexpr int32_t kDoneThanks = 8;
constexpr int32_t kLetDownAffinity = 8;
constexpr uint32_t kLetDownGrievance = 6;
// The balance a repaid loan may not exceed: RepayLoan waits instead of paying past it.
constexpr int64_t kMaxMoney = 999999999;
// Birthday mails go out between 09:00 and 21:59 to contacts in good standing.
constexpr uint8_t kBirthdayFirstHour = 9;
constexpr uint8_t kBirthdayLastHour = 21;
constexpr uint32_t kBirthdayAngerLimit = 30;
constexpr int32_t kBirthdayAffinity = 20;
constexpr int32_t kGiftAffinity = 12;
constexpr float kGiftDistanceSq = 25.0f;    // 5 m
constexpr uint32_t kGiftLineCategory = 10;  // thank
constexpr int32_t kGiftGesture = 12;
constexpr uint32_t kGiftCooldownMs = 3500;
// The ride: the player drives within 60 m of the home, the car nearly still
// and the requester within 25 m.
constexpr float kPickupRangeSq = 3600.0f;
constexpr float kBoardRangeSq = 625.0f;
// The shift is the same number as kStreetRideKind; OfferRide clears this bit before it starts a
// ride.
constexpr uint32_t kRideHelpBit = 1u << 5;
constexpr uint32_t kStreetRideKind = 5;
// The pickup blip: a coordinate blip made with display 2, then colour 4 and
// shown on the radar.
constexpr int32_t kPickupBlipDisplay = 2;
constexpr int32_t kPickupBlipColour = 4;
constexpr int32_t kPickupBlipRadar = 1;

// State of the running process, not of the World. A pickupBlip of -1 means no blip, and
// pickupIdentity counts only while there is one.
struct RequestsRuntime {
    uint32_t nextUpdateTick = 0;
    uint32_t nextRequestTick = 0;  // 0 until the first update sets it
    bool fadeDayKnown = false;
    uint64_t fadeDay = 0;
    int32_t pickupBlip = -1;
    uint32_t pickupIdentity = 0;
    RecordSweep birthdaySweep;
};
RequestsRuntime requests;

// Whose birthday is today, 64 ids a word, worked out for a word the first
// time the birthday pass reaches it on a day: a birthday depends on the id
// and the day alone.
struct BirthdayWords {
    // Ids run from 1 to kMaxPersons inclusive, so the extra word is needed: when kMaxPersons is a
    // multiple of 64, the highest id falls just past kMaxPersons / 64 words.
    static constexpr size_t kWords = kMaxPersons / 64 + 1;
    std::array<uint64_t, kWords> bits{};
    std::array<uint8_t, kWords> dayPlusOne{};  // the cycle day the word was worked out for, plus one; 0: never
};
BirthdayWords birthdayWords;

// Bit b of word i stands for id i * 64 + b, so id 130 is bit 2 of word 2. An index past the table
// gives an empty word, and id 0, which is nobody, never gets its bit set.
uint64_t BirthdaysTodayInWord(uint32_t index, uint32_t today) {
    if (index >= BirthdayWords::kWords) return 0;
    BirthdayWords& b = birthdayWords;
    // The stored day is one higher than the real one, so the zeroed table cannot pass for words
    // already worked out for day 0. It is kept in a byte, so day plus one has to stay within 255
    // for the cache to hit.
    if (b.dayPlusOne[index] != today + 1) {
        uint64_t word = 0;
        for (uint32_t bit = 0; bit < 64; ++bit) {
            const uint32_t id = index * 64 + bit;
            if (id != 0 && BirthdayDayOf(id) == today) word |= uint64_t{1} << bit;
        }
        b.bits[index] = word;
        b.dayPlusOne[index] = static_cast<uint8_t>(today + 1);
    }
    return b.bits[index];
}

// Ids start at 1 and records at 0, hence the id - 1. Returns null when the request has no valid
// requester, which includes the empty request's, so callers test it before use.
PersonRecord* Requester(World& w) {
    uint32_t id = w.activeRequest.requester;
    return IsValidPersonId(w, id) ? &w.persons[id - 1] : nullptr;
}

void Mail(World& w, uint32_t person, const char* key, uint32_t kind, uint32_t subject) {
    AddMessage(w, person, key, false, kind, subject, false);
}

void Changed() {
    worldDirty = 1;
    phoneRedraw = 1;
}

// The cap keeps a due time from lying beyond the highest clock value, where the clock could never
// reach it.
uint64_t DueAfter(uint64_t clock, uint64_t minutes) { return std::min(clock + minutes, kClockCap); }

// Moves each mood one step towards 0 when the day changes: 3 becomes 2, -1 becomes 0. The first
// call after a load only notes the day, so loading a world does not fade anything. A jump over
// several days still fades by one step.
void FadeMoods(World& w) {
    uint64_t day = w.clock / kMinutesPerDay;
    if (requests.fadeDayKnown && requests.fadeDay == day) return;
    bool faded = false;
    if (requests.fadeDayKnown) {
        for (int32_t& mood : w.districtMood) {
            if (mood != 0) faded = true;
            mood += mood > 0 ? -1 : (mood < 0 ? 1 : 0);
        }
    }
    requests.fadeDayKnown = true;
    requests.fadeDay = day;
    if (faded) worldDirty = 1;  // noting the day alone changes nothing saved
}

// Pays a due loan back and frees the request slot. Any check that returns early after the
// requester test leaves the loan as it is, so it is tried again on the next pass.
void RepayLoan(World& w, host::HostAddress player) {
    ActiveRequest& r = w.activeRequest;
    if (r.state != REQUEST_LENT || r.kind != REQUEST_LEND || w.clock < r.due) return;
    PersonRecord* requester = Requester(w);
    if (requester == nullptr || !requester->alive || requester->blocked != 0) {
        // Nobody is left to pay the loan back; it must not hold every later
        // request back either.
        r = ActiveRequest{};
        Changed();
        return;
    }
    if (!IsActingPlayer(player)) return;
    int64_t money = host::HostPlayerMoney();
    // Compares against the room left rather than adding first. With 999999900 dollars there is
    // room for 99, so a loan of 150 waits until the player has spent some.
    if (money > kMaxMoney || static_cast<int64_t>(r.amount) > kMaxMoney - money) return;  // waits
    host::HostSetPlayerMoney(static_cast<int32_t>(money + r.amount));
    // The amount is copied and the mail sent before the request is cleared, because r refers to
    // the World's own request and clearing it wipes both amount and requester.
    uint32_t amount = r.amount;
    Mail(w, r.requester, "MAIL_REQ_REPAID", MSG_PLAIN, 0);
    r = ActiveRequest{};
    ShowStatusMessage(TextWithArgument("REQ_REPAID", std::to_string(amount)));
    Changed();
    SaveArchiveSoon();
}

// An unanswered request lapses without a word. One the player accepted and did not carry out costs
// affinity, adds grievance and brings a mail and a banner. A lent request is left alone here: its
// due time is the repayment, which RepayLoan handles.
void ExpireRequest(World& w) {
    ActiveRequest& r = w.activeRequest;
    if ((r.state != REQUEST_ASKED && r.state != REQUEST_ACCEPTED) || w.clock < r.due) return;
    bool accepted = r.state == REQUEST_ACCEPTED;
    if (accepted) {
        // The requester may no longer resolve to a record; the request is cleared all the same, so
        // that it cannot block new ones.
        if (PersonRecord* requester = Requester(w)) {
            requester->affinity = std::max(requester->affinity - kLetDownAffinity, kAffinityFloor);
            requester->grievance = std::min(requester->grievance + kLetDownGrievance, kGrievanceCap);
            Mail(w, r.requester, "MAIL_REQ_LET_DOWN", MSG_PLAIN, 0);
        }
    }
    r = ActiveRequest{};
    if (accepted) ShowStatusMessage("REQ_BROKEN");
    Changed();
}

// The birthday first: it rules out all but a few, from the id alone.
bool WantsBirthdayMail(const World& w, const PersonRecord& p) {
    return IsBirthdayToday(w, p) && p.journal && p.alive && p.blocked == 0 && p.feud == 0 && p.robbed == 0 &&
           p.anger < kBirthdayAngerLimit && p.affinity >= kBirthdayAffinity && !HasDayMark(w, p.id, kDayMarkKindB);
}

// One birthday mail a pass: the pass starts once a second between the
// hours and walks the records over the next frames until one is sent.
void SendBirthdayMail(World& w) {
    // Only a contact whose birthday is today can want the mail: the others'
    // records are not read.
    const uint32_t today = GameDayOfCycle(w);
    const auto birthdaysToday = [today](uint32_t index) { return BirthdaysTodayInWord(index, today); };
    ContinueRecordSweepOfWords(
        requests.birthdaySweep, w, PERSONS_CONTACTS, birthdaysToday, [&w](const PersonRecord& p) {
            // The mark is set before the mail goes out and WantsBirthdayMail looks for it, so a
            // contact writes once a day at most. If the mark cannot be added, the sweep passes on
            // to the next person without sending.
            if (!WantsBirthdayMail(w, p) || !AddDayMark(w, p.id, kDayMarkKindB)) return true;
            // Hashing id and day picks one of three texts, numbered 0 to 2, so the choice is fixed
            // for that person on that day.
            std::string key = "MAIL_BDAY_" + std::to_string(HashMix32(p.id + GameDayOfCycle(w)) % 3);
            AddMessage(w, p.id, key, false, MSG_PLAIN, 0, false);
            ShowStatusMessage(TextWithArgument("BDAY_TOAST", PersonDisplayName(p)));
            Changed();
            return false;
        });
}

// The last hour is included whole, so 21:59 still counts and 22:00 does not. A sweep still under
// way is continued rather than restarted, otherwise the later records might never be reached.
void StartBirthdayPass(World& w) {
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    if (hour < kBirthdayFirstHour || hour > kBirthdayLastHour) return;
    if (!requests.birthdaySweep.running) StartRecordSweep(requests.birthdaySweep);
    SendBirthdayMail(w);
}

void AskNewRequest(World& w, uint32_t now) {
    // The first pass only sets the starting delay, so that a new session does not open with a
    // request.
    if (requests.nextRequestTick == 0) requests.nextRequestTick = now + kFirstRequestDelayMs;
    if (w.activeRequest.state != REQUEST_NONE || !IsTickReached(now, requests.nextRequestTick)) return;
    // Moved on before the draw below, so a failed draw or a round without a willing contact also
    // costs a full interval. While a request is active the tick stays put, and an attempt may
    // follow as soon as that request ends.
    requests.nextRequestTick = now + kRequestAttemptMs;
    std::vector<uint32_t> ids = CollectContactIds(w);
    // Only about one attempt in three goes ahead.
    if (ids.empty() || HashMix32(now) % 3 != 0) return;
    const uint32_t n = static_cast<uint32_t>(ids.size());
    // Starts at a hashed place and wraps round, so the first contacts in the journal are not
    // favoured. With 5 contacts and start 3 the order is 3, 4, 0, 1, 2. The list holds dead and
    // blocked persons too; CreateRequest turns down those who cannot ask.
    const uint32_t start = HashMix32(now + 11) % n;
    const uint32_t partner = ActivityPartnerIdentity();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = ids[(start + i) % n];
        if (HasActiveAppointment(w, id) || id == partner) continue;
        if (!CreateRequest(w, id, HashMix32(now + id))) continue;
        ShowStatusMessage(TextWithArgument("MAIL_FROM", PersonDisplayName(w.persons[id - 1])));
        Changed();
        AppendLogLine("REQUEST asked identity=" + std::to_string(id) + " kind=" + std::to_string(w.activeRequest.kind));
        return;
    }
}

// Finds whom a talk request can send the player to: the first connection that is not a rival and
// whose other end is alive, present and in area 0. Returns 0 if there is none, which rules the
// talk request out. The index list is static to reuse its storage between calls.
uint32_t TalkPartnerOf(const World& w, uint32_t id) {
    static std::vector<uint32_t> indexes;
    ConnectionIndicesOf(w, id, indexes);
    for (uint32_t i : indexes) {
        const Connection& c = w.connections[i];
        uint32_t other = c.a == id ? c.b : c.a;
        if (other == 0 || c.kind == CONN_RIVAL || !IsValidPersonId(w, other)) continue;
        const PersonRecord& o = w.persons[other - 1];
        if (o.alive && o.present && o.area == 0) return other;
    }
    return 0;
}

host::HostVec3 Point(const Vec3f& v) { return host::HostVec3{v[0], v[1], v[2]}; }

// One attempt at starting the accepted ride. The blip is placed whatever the player is doing; each
// condition after it that fails just ends the attempt, and the next pass tries again.
void OfferRide(const host::HostPool& pool, host::HostAddress player, PersonRecord& requester) {
    PlacePickupBlip(Point(requester.home), requester.id);
    host::HostAddress vehicle = PlayerVehicleIfDriver(player);
    if (vehicle == 0 || LifeOfferActive() || host::HostPedArea(player) != 0) return;
    host::HostVec3 home = Point(requester.home);
    if (SquaredDistance(GetEntityPosition(player), home) > kPickupRangeSq) return;
    // Asked for before the car has to stand still, so the requester can already be there when the
    // player stops.
    EnsurePersonNearPoint(pool, player, requester.id, home, SPAWN_FOR_RIDE);
    if (!IsVehicleStanding(vehicle)) return;
    PedRef ref;
    if (!FindPedForIdentity(requester.id, ref) || !IsPedRefValid(pool, ref)) return;
    if (SquaredDistance(GetEntityPosition(PedRefAddress(pool, ref)), GetEntityPosition(player)) > kBoardRangeSq) return;
    // An earlier ride must not keep this one from starting.
    requester.helpBits &= ~kRideHelpBit;
    if (!StartStreetRequest(pool, player, kStreetRideKind, requester.id)) return;
    ShowStatusMessage("REQ_RIDE_BOARD");
    AppendLogLine("REQUEST ride offered identity=" + std::to_string(requester.id));
}

// The selected contact's live ped standing by the player for the gift.
bool GiftPedBesidePlayer(host::HostAddress player, uint32_t id, PedRef& ref, host::HostAddress& ped) {
    host::HostPool pool = host::HostPedPool();
    if (!IsHostPoolUsable(pool) || player == 0) return false;
    if (!FindPedForIdentity(id, ref) || !IsPedRefValid(pool, ref)) return false;
    ped = PedRefAddress(pool, ref);
    if (!IsEligibleAmbientPed(ped, player)) return false;
    if (host::HostPedInVehicle(player) || host::HostPedInVehicle(ped)) return false;
    if (host::HostPedArea(player) != host::HostPedArea(ped)) return false;
    if (SquaredDistance(GetEntityPosition(player), GetEntityPosition(ped)) > kGiftDistanceSq) return false;
    return IsPedVisibleOnScreen(ped) && host::HostPedHealth(ped) > 0.0f;
}
}  // namespace

const char* RequestMailKey(uint32_t kind) {
    switch (kind) {
        case REQUEST_RIDE:
            return "MAIL_REQ_RIDE";
        case REQUEST_TALK:
            return "MAIL_REQ_TALK";
        default:
            return "MAIL_REQ_LEND";
    }
}

void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    // Between two full passes only the birthday sweep goes on, which spreads its record walk over
    // frames.
    if (!IsTickReached(now, requests.nextUpdateTick)) {
        SendBirthdayMail(world);  // the rest of this second's pass
        return;
    }
    requests.nextUpdateTick = now + kRequestsIntervalMs;
    // Order matters: repayment and expiry may free the request slot, so they come before a new
    // request is asked, and the blip is updated after them, so that it goes in the same pass as
    // its request.
    FadeMoods(world);
    RepayLoan(world, player);
    ExpireRequest(world);
    StartBirthdayPass(world);
    AskNewRequest(world, now);
    UpdateRideRequestPickup(pool, player);
    UpdateDistrictMood(pool, player);
}

// Forgetting the day keeps the loaded world from being faded against the previous world's day, and
// the sweep starts over because its progress belonged to other records. The birthday words can
// stay, as they do not depend on the World.
void ResetRequestsAfterLoad() {
    RemovePickupBlip();
    requests.fadeDayKnown = false;
    requests.birthdaySweep = RecordSweep{};
}

void ResetRequestsForNewProcess() {
    // Has to come first: the assignment below discards the blip handle, and the blip could then no
    // longer be removed.
    RemovePickupBlip();
    requests = RequestsRuntime{};
}

// Puts a new request into the World and mails it, or returns false and leaves no request behind.
// The slot must be free, and the person needs enough affinity, a grudge below the limit and no
// familyRoot.
bool CreateRequest(World& w, uint32_t id, uint32_t seed) {
    if (w.activeRequest.state != REQUEST_NONE || !IsValidPersonId(w, id)) return false;
    const PersonRecord& p = std::as_const(w.persons)[id - 1];
    if (IsLifeStateBlocking(w, p) || p.grudge >= kRequestGrudgeLimit || !IsContactAvailable(p, kRequestAffinity) ||
        p.familyRoot != 0) {
        return false;
    }
    const uint32_t partner = TalkPartnerOf(w, id);
    static constexpr uint32_t kRotation[] = {REQUEST_RIDE, REQUEST_TALK, REQUEST_LEND};
    uint32_t kind = REQUEST_LEND;
    for (uint32_t i = 0; i < 3; ++i) {
        // The seed sets where the rotation starts: seed 7 gives 7 % 3 = 1, so talk is tried first,
        // then lending. A ride needs an assigned routine and a talk needs a partner, while lending
        // always fits, so the loop always finds a kind.
        uint32_t k = kRotation[(seed % 3 + i) % 3];
        if ((k == REQUEST_RIDE && p.routineAssigned) || (k == REQUEST_TALK && partner != 0) || k == REQUEST_LEND) {
            kind = k;
            break;
        }
    }
    ActiveRequest r;
    r.requester = id;
    r.kind = kind;
    r.partner = kind == REQUEST_TALK ? partner : 0;
    r.state = REQUEST_ASKED;
    // Gives 50 to 200 dollars: seed 302 leaves remainder 0 and asks for 50, seed 452 leaves 150
    // and asks for 200.
    r.amount = kind == REQUEST_LEND ? seed % kLendSpread + kLendMinimum : 0;
    r.due = DueAfter(w.clock, kRequestAnswerMinutes);
    w.activeRequest = r;
    if (AddMessage(w, id, RequestMailKey(kind), false, MSG_REQUEST, r.partner, false) == 0) {
        w.activeRequest = ActiveRequest{};  // a request nobody was told of is no request
        return false;
    }
    return true;
}

// The due minute itself is already too late, which matches ExpireRequest, so a request cannot be
// accepted in the minute it lapses.
bool IsRequestPendingFrom(const World& w, uint32_t id) {
    const ActiveRequest& r = w.activeRequest;
    if (!IsValidPersonId(w, id) || r.requester != id || r.state != REQUEST_ASKED || w.clock >= r.due) return false;
    return IsContactAvailable(w.persons[id - 1], 0);
}

// Returns the text key of the outcome, or an empty string when there is nothing to accept. Money
// is the caller's copy of the balance and is lowered only for a loan; writing it back to the game
// is up to the caller.
std::string AcceptPendingRequest(World& w, int64_t& money) {
    ActiveRequest& r = w.activeRequest;
    if (!IsRequestPendingFrom(w, r.requester)) return {};
    PersonRecord& requester = w.persons[r.requester - 1];
    if (r.kind == REQUEST_LEND) {
        // Nothing has been changed at this point, so the request stays asked and can still be
        // accepted before it is due.
        if (money < 0 || money < static_cast<int64_t>(r.amount)) return "REQ_NO_MONEY";
        money -= r.amount;
        requester.affinity = std::min(requester.affinity + kLendThanks, kAffinityCap);
        r.state = REQUEST_LENT;
        uint32_t spread = HashMix32(static_cast<uint32_t>(w.clock) + r.requester) % kLoanSpreadMinutes;
        // The due time now means the repayment. The spread varies it from loan to loan, between
        // the base and just under base plus kLoanSpreadMinutes.
        r.due = DueAfter(w.clock, kLoanBaseMinutes + spread);
        CountWeeklyLifeEvent(w, WEEK_HELPED);
        Mail(w, r.requester, "MAIL_REQ_LEND_THANKS", MSG_PLAIN, 0);
        return "REQ_LENT";
    }
    r.state = REQUEST_ACCEPTED;
    r.due = DueAfter(w.clock, kRequestDoMinutes);
    Mail(w, r.requester, "MAIL_REQ_ACCEPTED", MSG_PLAIN, 0);
    return r.kind == REQUEST_RIDE ? "REQ_RIDE_ACCEPTED" : "REQ_TALK_ACCEPTED";
}

void OnAcceptRequest(host::HostAddress player) {
    const bool hostPlayer = IsActingPlayer(player);
    // Without an acting player the balance counts as 0, so a loan, which is at least 50 dollars,
    // is refused, while a ride or a talk can still be accepted.
    int64_t money = hostPlayer ? host::HostPlayerMoney() : 0;
    const uint32_t amount = world.activeRequest.amount;
    std::string key = AcceptPendingRequest(world, money);
    if (key.empty()) {
        phoneState.notice = "REQ_UNAVAILABLE";
        return;
    }
    if (hostPlayer) host::HostSetPlayerMoney(static_cast<int32_t>(std::clamp<int64_t>(money, INT32_MIN, kMaxMoney)));
    if (key == "REQ_LENT" || key == "REQ_NO_MONEY") {
        phoneState.notice = TextWithArgument(key, std::to_string(amount));
    } else {
        phoneState.notice = key;
    }
    Changed();
    SaveArchiveSoon();
    // A loan CJ cannot afford is a refusal, not an acceptance.
    AppendLogLine((key == "REQ_NO_MONEY" ? "REQUEST refused " : "REQUEST accepted ") + key);
}

// For a ride, id must be the requester who was driven; for a talk, the partner who was spoken to.
// Anything else returns false and changes nothing. Loans never get here, since accepting one makes
// it lent, not accepted.
bool CompleteRequest(World& w, uint32_t kind, uint32_t id) {
    ActiveRequest& r = w.activeRequest;
    if (r.state != REQUEST_ACCEPTED || kind != r.kind || id == 0) return false;
    if ((kind == REQUEST_RIDE && id != r.requester) || (kind == REQUEST_TALK && id != r.partner)) return false;
    PersonRecord* requester = Requester(w);
    if (requester == nullptr) return false;
    requester->affinity = std::min(requester->affinity + kDoneThanks, kAffinityCap);
    CountWeeklyLifeEvent(w, WEEK_HELPED);
    // Sent before the request is cleared, because requester and partner are read from it.
    Mail(w, r.requester, kind == REQUEST_RIDE ? "MAIL_REQ_RIDE_THANKS" : "MAIL_REQ_TALK_THANKS", MSG_PLAIN, r.partner);
    r = ActiveRequest{};
    return true;
}

// Keeps the blip in step with the request: any state but accepted removes it, so the code that
// ends a request need not do so itself. A talk leads to the partner's position, a ride to the
// requester's home.
void UpdateRideRequestPickup(const host::HostPool& pool, host::HostAddress player) {
    const ActiveRequest& r = world.activeRequest;
    PersonRecord* requester = Requester(world);
    if (r.state != REQUEST_ACCEPTED || requester == nullptr) {
        RemovePickupBlip();
        return;
    }
    if (r.kind == REQUEST_TALK) {
        if (!IsValidPersonId(world, r.partner)) return;
        const PersonRecord& partner = world.persons[r.partner - 1];
        PlacePickupBlip(Point(partner.position), r.partner);
        if (player != 0 && host::HostPedArea(player) == 0 && partner.present && partner.area == 0) {
            EnsurePersonNearPoint(pool, player, r.partner, Point(partner.position), SPAWN_FOR_RIDE);
        }
        return;
    }
    if (player != 0) OfferRide(pool, player, *requester);
}

void PlacePickupBlip(const host::HostVec3& position, uint32_t id) {
    // The same person keeps the existing blip, so the repeated calls do not make a new one each
    // time. A different person replaces it, as there is one blip at most.
    if (requests.pickupBlip != -1 && requests.pickupIdentity == id) return;
    RemovePickupBlip();
    int32_t blip = host::HostAddCoordBlip(position, kPickupBlipDisplay);
    // Nothing is stored on failure, so the next call tries again.
    if (blip == -1) return;
    host::HostSetBlipColour(blip, kPickupBlipColour);
    host::HostSetBlipDisplay(blip, kPickupBlipRadar);
    requests.pickupBlip = blip;
    requests.pickupIdentity = id;
}

// Can be called when there is no blip; it then only restores the empty values.
void RemovePickupBlip() {
    if (requests.pickupBlip != -1) host::HostRemoveBlip(requests.pickupBlip);
    requests.pickupBlip = -1;
    requests.pickupIdentity = 0;
}

bool CanGiveBirthdayGift(const World& w, uint32_t id) {
    if (!IsValidPersonId(w, id)) return false;
    const PersonRecord& p = w.persons[id - 1];
    // The gift has a day mark of its own, apart from the birthday mail's, so receiving the mail
    // does not use up the gift.
    return IsBirthdayToday(w, p) && IsContactAvailable(p, 0) && !HasDayMark(w, id, kDayMarkKindA);
}

// Each refusal leaves a notice on the open phone and changes neither money nor affinity. The
// checks run from availability through nearness to money, and the day mark comes last because it
// is the one step that leaves a trace.
void GiveBirthdayGift(host::HostAddress player) {
    const uint32_t id = phoneState.selectedId;
    if (!CanGiveBirthdayGift(world, id) || IsStoryActive()) {
        phoneState.notice = "REQ_UNAVAILABLE";
        return;
    }
    PedRef ref;
    host::HostAddress ped = 0;
    if (!GiftPedBesidePlayer(player, id, ref, ped)) {
        phoneState.notice = "BDAY_NEARBY";
        return;
    }
    if (!IsActingPlayer(player)) {
        phoneState.notice = "BDAY_NO_MONEY";
        return;
    }
    const int64_t money = host::HostPlayerMoney();
    if (money < kBirthdayGiftCost) {
        phoneState.notice = "BDAY_NO_MONEY";
        return;
    }
    // The day mark is spent only once the gift is paid for.
    if (!CanGiveBirthdayGift(world, id) || !AddDayMark(world, id, kDayMarkKindA)) {
        phoneState.notice = "BDAY_UNAVAILABLE";
        return;
    }
    // Past this point nothing can refuse the gift, as the balance has been checked and the day
    // mark is set.
    host::HostSetPlayerMoney(static_cast<int32_t>(money - kBirthdayGiftCost));
    PersonRecord& person = world.persons[id - 1];
    person.affinity = std::min(person.affinity + kGiftAffinity, kAffinityCap);
    CountWeeklyLifeEvent(world, WEEK_BIRTHDAY_GIFTS);
    Mail(world, id, "MAIL_BDAY_THANKS", MSG_PLAIN, 0);
    // Gives the game its pad back before the line and the gesture play. With the phone closed,
    // success is told by a status banner instead of a notice.
    ClosePhone();
    SpeakLine(person, "BDAY_GIFT_LINE", kGiftLineCategory);
    GivePedSecondaryTask(host::HostPedPool(), ref.poolIndex, ref.generation, ref.modelId, kGiftGesture);
    ShowStatusMessage(TextWithArgument("BDAY_GIFT_GIVEN", PersonDisplayName(person)));
    AdjustHonor(+1);
    interactionCooldownTick = host::OsTickCount() + kGiftCooldownMs;
    Changed();
    SaveArchiveSoon();
}
