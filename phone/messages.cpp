/*
 * Decides how people answer the player's texts, delivers waiting replies and turns stored messages
 * into readable lines. SendPhoneText checks the person, chooses a reply from the state before the
 * text, stores the text, applies its effect on the mood and returns the reply key to its caller.
 * Replies waiting in pendingTexts are judged again by DeliverPendingTexts, because the person may
 * have changed in the meantime. The mailbox mostly holds catalog keys, which AssignMailText
 * translates when a message is shown. MaybeSendPlanMail adds mails that the player did not ask
 * for.
 */
#include "phone/messages.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "runtime/status_banner.h"
#include "world/archive.h"
#include "world/encounters.h"
#include "world/person_queries.h"
#include "world/person_sets.h"
#include "world/profiles.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "phone/appointments.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"
#include "society/community_memory.h"
#include "society/consequences.h"

// Replies waiting for their tick. A due tick of 0 means the next delivery pass, and an entry is
// dropped unsent if its person can no longer be reached or has turned cold.
std::vector<PendingText> pendingTexts;

namespace {

// One below the id limit, so a text is already refused when just one id below that limit is left.
constexpr uint32_t kTextMessageIdLimit = kMessageIdLimit - 1;
constexpr uint32_t kLastChoice = 11;
constexpr uint32_t kInsultChoice = 4;
constexpr uint64_t kWaitMinutes = 5;
constexpr uint64_t kRepeatWindowMinutes = 60;
// Counting stops here; the highest threshold that SendPhoneText tests is 5, so the cap changes no
// outcome.
constexpr uint32_t kMaxRepeats = 8;
constexpr uint32_t kBlockingAnger = 60;
constexpr size_t kThreadColumns = 26;
constexpr uint32_t kInsultGrudge = 12;
constexpr uint64_t kInsultGapMinutes = 15;
constexpr uint32_t kInsultStoryKind = 12;
// Plan mails go out between 9:00 (540) and 21:00 (1260), both minutes included.
constexpr uint32_t kPlanFirstMinute = 540;
constexpr uint32_t kPlanLastMinute = 1260;

using Table3 = std::array<const char*, 3>;
using Table4 = std::array<const char*, 4>;
using Table8 = std::array<const char*, 8>;

constexpr Table8 kHello = {"TXT_REPLY_HELLO_0", "TXT_REPLY_HELLO_1", "TXT_REPLY_HELLO_2", "TXT_REPLY_HELLO_3",
                           "TXT_REPLY_HELLO_4", "TXT_REPLY_HELLO_5", "TXT_REPLY_HELLO_6", "TXT_REPLY_HELLO_7"};
constexpr Table8 kCheck = {"TXT_REPLY_CHECK_0", "TXT_REPLY_CHECK_1", "TXT_REPLY_CHECK_2", "TXT_REPLY_CHECK_3",
                           "TXT_REPLY_CHECK_4", "TXT_REPLY_CHECK_5", "TXT_REPLY_CHECK_6", "TXT_REPLY_CHECK_7"};
constexpr Table4 kCold = {"TXT_REPLY_COLD", "TXT_REPLY_COLD_1", "TXT_REPLY_COLD_2", "TXT_REPLY_COLD_3"};
constexpr Table4 kFine = {"TXT_REPLY_FINE", "TXT_REPLY_FINE_1", "TXT_REPLY_FINE_2", "TXT_REPLY_FINE_3"};
constexpr Table3 kSorry = {"TXT_REPLY_SORRY", "TXT_REPLY_SORRY_1", "TXT_REPLY_SORRY_2"};
constexpr Table4 kInsult = {"TXT_REPLY_INSULT", "TXT_REPLY_INSULT_1", "TXT_REPLY_INSULT_2", "TXT_REPLY_INSULT_3"};
constexpr Table4 kBye = {"TXT_REPLY_BYE", "TXT_REPLY_BYE_1", "TXT_REPLY_BYE_2", "TXT_REPLY_BYE_3"};
constexpr Table3 kNoMemory = {"TXT_REPLY_NO_MEMORY", "TXT_REPLY_NO_MEMORY_1", "TXT_REPLY_NO_MEMORY_2"};
constexpr Table4 kRepeat = {"TXT_REPLY_REPEAT_0", "TXT_REPLY_REPEAT_1", "TXT_REPLY_REPEAT_2", "TXT_REPLY_REPEAT_3"};
constexpr Table3 kSpam = {"TXT_REPLY_SPAM_0", "TXT_REPLY_SPAM_1", "TXT_REPLY_SPAM_2"};
constexpr Table4 kAckHelp = {"TXT_ACK_HELP_0", "TXT_ACK_HELP_1", "TXT_ACK_HELP_2", "TXT_ACK_HELP_3"};
constexpr Table4 kAckOuting = {"TXT_ACK_OUTING_0", "TXT_ACK_OUTING_1", "TXT_ACK_OUTING_2", "TXT_ACK_OUTING_3"};
constexpr Table3 kSupport = {"TXT_SUPPORT_0", "TXT_SUPPORT_1", "TXT_SUPPORT_2"};
constexpr Table4 kPlan = {"MAIL_PLAN_MEAL", "MAIL_PLAN_POOL", "MAIL_PLAN_DRIVE", "MAIL_PLAN_WALK"};

// The keys the player's texts are stored as.
constexpr std::array<const char*, 14> kChoiceKeys = {
    "TXT_HELLO",     "TXT_HELLO_AGAIN", "TXT_CHECK",      "TXT_MEMORY",     "TXT_SORRY",
    "TXT_INSULT",    "TXT_BYE",         "TXT_THANKS_ACK", "TXT_OUTING_ACK", "TXT_FAMILY_ACK",
    "TXT_AVAILABLE", "TXT_VISIT_AGAIN", "TXT_SUPPORT",    "ST_TXT_HEALTH",
};

// H and the thread's last reply: a variant never answers twice in a row.
struct PickContext {
    // Made from the next message id and the person id, so it stays the same while one text is
    // handled.
    uint32_t hash = 0;
    std::string lastReply;
};

template <size_t N>
std::string PickAt(const PickContext& pick, const std::array<const char*, N>& table, size_t i) {
    // Moves on by one when the choice would repeat the last reply, wrapping at the end: index 3 of
    // a table of 4 becomes 0. This works as long as a table holds no key twice in a row.
    if (pick.lastReply == table[i]) i = (i + 1) % N;
    return table[i];
}

std::string PickReplyVariant3(const PickContext& pick, const Table3& table) {
    return PickAt(pick, table, pick.hash % 3);
}
std::string PickReplyVariant4(const PickContext& pick, const Table4& table) {
    return PickAt(pick, table, pick.hash & 3u);
}
std::string PickReplyVariant8(const PickContext& pick, const Table8& table) {
    return PickAt(pick, table, pick.hash & 7u);
}

// Upset changes the wording of a reply, while IsCold suppresses it. Someone robbed, or with a
// grievance of 40 but no argument, is upset yet may still send a curt answer; someone with anger
// 20 is cold without being upset.
bool IsUpset(const PersonRecord& p) { return p.grudge >= 30 || p.anger >= 25 || p.grievance >= 35 || p.robbed != 0; }

bool IsCold(const PersonRecord& p) {
    return p.grudge >= 30 || p.anger >= 20 || ((p.flags & kFlagArgued) != 0 && p.grievance >= 15);
}

// The outer limit for contact: unlike coldness, it is not lifted by an apology.
bool IsReachable(const PersonRecord& p) {
    return p.alive != 0 && p.journal != 0 && p.blocked == 0 && p.anger < kBlockingAnger;
}

bool IsLifeWordDue(const World& world, const PersonRecord& p, uint32_t state) {
    return world.clock < p.lifeUntil && p.lifeState == state;
}

// How often this text was sent within the hour, the replies in between passed over.
uint32_t CountRepeats(const World& world, uint32_t personId, const std::string& key, uint32_t choice) {
    uint32_t repeats = 0;
    // Walks back from the newest message and counts an unbroken run. Messages with other people
    // are skipped and do not end it.
    for (auto it = world.mailbox.rbegin(); it != world.mailbox.rend() && repeats < kMaxRepeats; ++it) {
        const Message& m = *it;
        if (m.personId != personId) continue;
        // A text exactly 60 minutes old is already outside the window.
        if (m.time + kRepeatWindowMinutes <= world.clock) break;
        if (m.outgoing) {
            // The greeting's key can change from TXT_HELLO to TXT_HELLO_AGAIN between two sends,
            // so the older form counts as the same text.
            if (m.text == key || (choice == 0 && m.text == "TXT_HELLO")) {
                ++repeats;
                continue;
            }
            break;
        }
        // MAIL_FAMILY_PLANS can be a plain answer to a check-in or an unprompted mail. The kind
        // tells them apart: the answer is passed over, the mail ends the run.
        bool chatter = m.kind == MSG_PLAIN && (m.text.rfind("TXT_", 0) == 0 || m.text == "MAIL_FAMILY_PLANS");
        if (!chatter) break;
    }
    return repeats;
}

// Picks the reply key without changing anything. The case numbers are the choices of
// TextChoiceKey, so the two must stay in step; silence and repeated texts are handled later by
// SendPhoneText.
std::string ChooseReply(const World& world, const PersonRecord& p, uint32_t choice, const PickContext& pick) {
    bool upset = IsUpset(p);
    bool wary = world.honor <= -40;
    std::string reply;
    switch (choice) {
        case 0:
            // Personal feelings come before reputation: an upset person answers coldly even at
            // honor 40 or more. The eight ordinary greetings serve honor from -39 to 39.
            if (upset) return PickReplyVariant4(pick, kCold);
            if (wary) return "TXT_HONOR_WARY";
            if (world.honor >= 40) return "TXT_HONOR_WARM";
            return PickReplyVariant8(pick, kHello);
        case 1:
        case 9:
            if (upset) return PickReplyVariant4(pick, kCold);
            if (choice == 1) {
                reply = p.busyUntil > world.clock ? "MAIL_FAMILY_PLANS" : PickReplyVariant8(pick, kCheck);
            } else {
                reply = AvailabilityReplyKey(world, p.id);
            }
            // Later assignments win, so illness or family trouble replaces the ordinary answer,
            // and low honor in turn replaces that for a check-in but not for an availability
            // question.
            if (IsLifeWordDue(world, p, 1)) reply = "ST_MAIL_SICK";
            if (IsLifeWordDue(world, p, 4)) reply = "ST_MAIL_FAMILY";
            if (choice == 1 && wary) reply = "TXT_HONOR_WARY";
            return reply;
        case 2:
            reply = MemoryKindKey(p);
            if (reply.empty()) reply = PickReplyVariant3(pick, kNoMemory);
            // An upset person still names the remembered event; low honor hides it only from
            // someone who is not upset.
            if (!upset && wary) reply = "TXT_HONOR_WARY";
            return reply;
        case 3:
            // From a grievance of 55 the apology is refused in words; below that, the answer
            // depends on whether there is still something to be upset about.
            if (p.grievance >= 55) return "TXT_REPLY_NO_FORGIVE";
            return upset ? PickReplyVariant3(pick, kSorry) : PickReplyVariant4(pick, kFine);
        case 4:
            return PickReplyVariant4(pick, kInsult);
        case 5:
            return PickReplyVariant4(pick, kBye);
        case 6:
            return PickReplyVariant4(pick, kAckHelp);
        case 7:
            return PickReplyVariant4(pick, kAckOuting);
        case 8:
            return "TXT_ACK_FAMILY";
        case 10:
            return upset ? PickReplyVariant4(pick, kCold) : "TXT_ACK_VISIT";
        default: {
            uint32_t topic = LatestMessageTopic(world, p.id);
            if (!upset && (topic == TOPIC_HEALTH || topic == TOPIC_WORK)) return "ST_SUPPORT_ACK";
            return PickReplyVariant3(pick, kSupport);
        }
    }
}

// An insult raises the grudge at most once in a short while.
void RecordInsult(World& world, PersonRecord& p) {
    if (p.alive == 0) return;
    uint64_t stored = p.lastStoryEvent;
    // The event is stored as clock + 1 so that 0 can mean none. An insult at minute 100 is stored
    // as 101; another at 114 is ignored (14 < 15) and one at 115 counts. A stamp from the future
    // counts as old, which also keeps the unsigned subtraction from wrapping.
    bool old = stored == 0 || stored > world.clock + 1 || world.clock - (stored - 1) >= kInsultGapMinutes;
    if (!old) return;
    p.grudge = std::min<uint32_t>(p.grudge + kInsultGrudge, 100);
    p.severity = std::min<uint32_t>(p.severity, 100);
    p.lastStoryEvent = world.clock + 1;
    p.lastStoryKind = kInsultStoryKind;
    // Worked out after the grudge was raised, so that GrudgeStance is given the new value.
    p.stance = GrudgeStance(p);
    NotePersonChanged(world, p.id);
    uint32_t variant = PersonVariant4(p);
    // The next reaction follows after 3 hours for variant 2, a full day for variant 3 and 8 hours
    // for the others.
    p.nextReaction = AddMinutesClamped(world.clock, variant == 2 ? 180 : variant == 3 ? 1440 : 480);
    p.demands = 0;
    AddStoryNews(world, p.id, kInsultStoryKind, 0);
}

bool IsChoiceKey(std::string_view text) {
    return std::find(kChoiceKeys.begin(), kChoiceKeys.end(), text) != kChoiceKeys.end();
}

}  // namespace

// Gives the key a choice is stored under. Choices 0 and 11 depend on the person; 1 to 10 read a
// table shifted by one, so choice 4 is TXT_INSULT, in line with kInsultChoice. An unknown choice
// gives an empty string.
std::string TextChoiceKey(const World& world, uint32_t personId, uint32_t choice) {
    if (choice > kLastChoice) return {};
    const PersonRecord* p = IsValidPersonId(world, personId) ? &world.persons[personId - 1] : nullptr;
    if (choice == 0) return p != nullptr && (p->knowledge & 1u) != 0 ? "TXT_HELLO_AGAIN" : "TXT_HELLO";
    if (choice == kLastChoice) {
        uint32_t topic = p != nullptr ? LatestMessageTopic(world, personId) : TOPIC_NONE;
        if (topic == TOPIC_HEALTH) return "ST_TXT_HEALTH";
        if (topic == TOPIC_WORK) return "ST_TXT_WORK";
        return "TXT_SUPPORT";
    }
    static constexpr std::array<const char*, 10> kMiddle = {
        "TXT_CHECK",      "TXT_MEMORY",     "TXT_SORRY",      "TXT_INSULT",    "TXT_BYE",
        "TXT_THANKS_ACK", "TXT_OUTING_ACK", "TXT_FAMILY_ACK", "TXT_AVAILABLE", "TXT_VISIT_AGAIN"};
    return kMiddle[choice - 1];
}

// The first field of the result is a refusal and the second the reply key. Both empty means that
// the text was stored but the person stays silent. The refusals come before the first change, so a
// refused text leaves the world as it was.
PhoneTextResult SendPhoneText(World& world, uint32_t personId, uint32_t choice) {
    if (!IsValidPersonId(world, personId) || choice > kLastChoice) return {"PHONE_UNAVAILABLE", {}};
    PersonRecord& p = world.persons[personId - 1];
    if (p.alive == 0 || p.journal == 0) return {"PHONE_UNAVAILABLE", {}};
    if (p.blocked != 0 || p.anger >= kBlockingAnger) return {"MAIL_BLOCKED", {}};
    for (auto it = world.mailbox.rbegin(); it != world.mailbox.rend(); ++it) {
        if (it->personId != personId || !it->outgoing) continue;
        // Measured from the newest text to this person alone: after one at minute 100, the next is
        // accepted from 105 on.
        if (world.clock < it->time + kWaitMinutes) return {"TXT_WAIT", {}};
        break;
    }
    if (world.nextMessageId >= kTextMessageIdLimit) return {"PHONE_UNAVAILABLE", {}};

    PickContext pick;
    pick.hash = HashMix32(world.nextMessageId + personId);
    for (auto it = world.mailbox.rbegin(); it != world.mailbox.rend(); ++it) {
        if (it->personId == personId && !it->outgoing) {
            pick.lastReply = it->text;
            break;
        }
    }
    std::string key = TextChoiceKey(world, personId, choice);
    // Repeats and reply are worked out before the text is stored; afterwards the run would include
    // the new text itself.
    uint32_t repeats = CountRepeats(world, personId, key, choice);
    std::string reply = ChooseReply(world, p, choice, pick);
    if (choice != kInsultChoice) {
        // With no repeat the chosen reply stands, one or two replace it with a remark, and three
        // or more, that is from the fourth identical text, also cost anger and affinity.
        if (repeats >= 3) {
            reply = PickReplyVariant3(pick, kSpam);
            p.anger = std::min<uint32_t>(p.anger + 3, 100);
            p.affinity = std::max<int32_t>(p.affinity - 1, -100);
        } else if (repeats >= 1) {
            reply = PickReplyVariant4(pick, kRepeat);
        }
    }
    // Tested again because the penalty above may just have crossed a limit: anger 18 becomes 21,
    // which is cold, so no reply follows. From the sixth identical text on, the person is silent
    // in any case, except to insults.
    if (!IsReachable(p) || (IsCold(p) && choice != kApologyChoice) || (repeats >= 5 && choice != kInsultChoice)) {
        reply.clear();
    }

    // Stored even when the reply was cleared, so the player's text appears in the thread and
    // counts towards the wait and the repeats.
    AddMessage(world, personId, key, true, MSG_PLAIN, 0, false);
    if (choice == kInsultChoice) {
        ApplyReplyMood(world, personId, 2);
        // The mood change applies to each insult, but RecordInsult ignores those that follow too
        // soon.
        RecordInsult(world, p);
    } else {
        ApplyReplyMood(world, personId, choice == kApologyChoice ? 4 : 0);
    }
    return {{}, reply};
}

void DeliverPendingTexts() {
    if (pendingTexts.empty()) return;
    uint32_t now = host::OsTickCount();
    // The index moves on only when an entry stays; erasing shifts the next one into the same slot.
    for (size_t i = 0; i < pendingTexts.size();) {
        // Refers to the slot itself, so it must not be read after either erase below.
        const PendingText& entry = pendingTexts[i];
        uint32_t id = entry.personId;
        bool valid = IsValidPersonId(world, id);
        // Checked before the due tick, so a reply is withdrawn as soon as the person turns cold
        // rather than when it would have arrived.
        if (!valid || !IsReachable(world.persons[id - 1]) ||
            (IsCold(world.persons[id - 1]) && entry.choice != kApologyChoice)) {
            pendingTexts.erase(pendingTexts.begin() + static_cast<std::ptrdiff_t>(i));
            phoneRedraw = 1;
            continue;
        }
        if (entry.dueTick != 0 && !IsTickReached(now, entry.dueTick)) {
            ++i;
            continue;
        }
        // Being free is looked up again on arrival, since an obstacle may have come up after the
        // question was sent.
        std::string text = entry.replyKey == "TXT_AVAIL_FREE" ? AvailabilityReplyKey(world, id) : entry.replyKey;
        AddMessage(world, id, text, false, MSG_PLAIN, 0, false);
        if (phoneOpen != 0 && phoneState.page == PAGE_THREAD && phoneState.selectedId == id) {
            // With the thread on screen, the person's earlier messages are marked read along with
            // the new one, and no banner is shown.
            for (Message& m : world.mailbox) {
                if (m.personId == id && !m.outgoing) m.unread = false;
            }
        } else {
            ShowStatusMessage(TextWithArgument("MAIL_FROM", PersonDisplayName(world.persons[id - 1])));
        }
        pendingTexts.erase(pendingTexts.begin() + static_cast<std::ptrdiff_t>(i));
        worldDirty = 1;
        phoneRedraw = 1;
        SaveArchiveSoon();
    }
}

void AssignMailText(std::string& text, const World& world, const Message& message) {
    // Incoming mail goes through the catalog. An outgoing text does so only if it is a known key
    // or has a key prefix; ST_TXT_WORK, absent from kChoiceKeys, is covered this way. Other
    // outgoing text is shown as stored.
    bool translate = !message.outgoing || IsChoiceKey(message.text) || message.text.rfind("TXT_", 0) == 0 ||
                     message.text.rfind("ST_TXT_", 0) == 0;
    if (translate) {
        AssignTextForKey(text, message.text);
    } else {
        text.assign(message.text);
    }
    if (IsValidPersonId(world, message.subjectId)) {
        // The placeholder is looked for after translation, because the translated sentence is what
        // may contain it. Only the first {0} is replaced.
        size_t at = text.find("{0}");
        if (at != std::string::npos) {
            static std::string name;  // kept: the inbox is rebuilt every quarter second
            static std::string shown;
            AssignPersonDisplayName(name, world.persons[message.subjectId - 1]);
            AssignTextForKey(shown, name);
            text.replace(at, 3, shown);
        }
    }
}

std::vector<ThreadLine> BuildThreadLines(const World& world, uint32_t personId, bool typing) {
    std::vector<ThreadLine> lines;
    BuildThreadLines(world, personId, typing, lines);
    return lines;
}

// Splits one person's messages into lines of at most 26 columns, with a spacer between messages.
// Messages of two lines and one line plus the typing notice give 2 + 1 + 1 + 1 + 1 = 6 entries.
void BuildThreadLines(const World& world, uint32_t personId, bool typing, std::vector<ThreadLine>& lines) {
    // The lines are written over the ones the vector held, so that a thread
    // shown again reuses their strings.
    size_t used = 0;
    // Hands out the next slot, growing the vector when needed. Growth can move the lines, so the
    // returned string must be filled before the next call; reused slots still hold old text, which
    // is why spacers are cleared.
    auto next = [&lines, &used](bool outgoing, bool spacer) -> std::string& {
        if (used == lines.size()) lines.emplace_back();
        ThreadLine& line = lines[used++];
        line.outgoing = outgoing;
        line.spacer = spacer;
        return line.text;
    };
    static std::string text;  // kept: a shown thread is rebuilt every quarter second
    for (const Message& m : world.mailbox) {
        if (m.personId != personId) continue;
        if (used != 0) next(false, true).clear();
        AssignMailText(text, world, m);
        // rest is a view into text, so text must stay unchanged until the loop has used it up.
        for (std::string_view rest = text; !rest.empty();) {
            next(m.outgoing, false).assign(TakeWrappedLine(rest, kThreadColumns));
        }
    }
    if (typing) {
        if (used != 0) next(false, true).clear();
        AssignTextForKey(next(false, false), "MAIL_TYPING");
    }
    // Cuts off lines left over from a longer thread built earlier in the same vector.
    lines.resize(used);
}

// Family plans have a kind of their own and do not count, so AddThreadPage offers no invitation to
// accept for them.
bool IsAvailabilityReply(const Message& message) {
    return !message.outgoing && (message.kind == MSG_PLAN || message.text == "TXT_AVAIL_FREE");
}

std::string AvailabilityReplyKey(const World& world, uint32_t personId) {
    std::string key = InviteReplyKey(world, personId);
    // An empty key from InviteReplyKey is taken as free.
    return key.empty() ? "TXT_AVAIL_FREE" : key;
}

bool PlanMailDue(const World& world, const PersonRecord& p, uint32_t minuteOfDay) {
    const uint64_t clock = world.clock;
    // Days count from 1, so a lastActivityDay of 0 matches no day.
    const uint32_t day = static_cast<uint32_t>(clock / kMinutesPerDay + 1);
    if ((p.lifeState == 1 || p.lifeState == 4) && clock < p.lifeUntil) return false;
    // One obstacle is enough to hold the mail back. These limits are separate from IsUpset: anger
    // 25 counts as upset there but still allows a plan mail here.
    return !(p.grudge >= 30 || p.alive == 0 || p.present == 0 || p.blocked != 0 || p.robbed != 0 || p.anger >= 30 ||
             p.grievance >= 40 || p.journal == 0 || p.affinity < 35 || p.busyUntil > clock ||
             minuteOfDay < kPlanFirstMinute || minuteOfDay > kPlanLastMinute || p.lastActivityDay == day);
}

bool MaybeSendPlanMail(World& world, PersonRecord& p, uint32_t minuteOfDay) {
    uint64_t clock = world.clock;
    uint32_t day = static_cast<uint32_t>(clock / kMinutesPerDay + 1);
    if (!PlanMailDue(world, p, minuteOfDay)) return false;
    std::string mail;
    uint32_t kind = MSG_PLAN;
    // The draw depends only on person and day, so another attempt on the same day gives the same
    // result.
    uint32_t g = HashMix32(p.id + day);
    bool family = g % 5 == 0 && p.familyRoot == 0 && (HasSpouse(p) || HasChildren(p));
    if (family) {
        mail = "MAIL_FAMILY_PLANS";
        kind = MSG_FAMILY_PLANS;
    } else {
        // The id is multiplied by 31 to give a different hash input from g, so the plan is not
        // tied to the family draw.
        mail = kPlan[HashMix32(p.id * 31 + day) & 3u];
    }
    // The day is spent only by a mail that was stored.
    if (AddMessage(world, p.id, mail, false, kind, 0, false) == 0) return false;
    p.lastActivityDay = day;
    // For the next 180 minutes a check-in gets the matching MAIL_FAMILY_PLANS answer from
    // ChooseReply. The sum is capped in 64 bits before it is narrowed to 32.
    if (family) p.busyUntil = static_cast<uint32_t>(std::min<uint64_t>(clock + 180, kClockCap));
    return true;
}
