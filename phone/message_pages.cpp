/*
 * Builds the bodies of the message, news and journal pages by appending rectangles and texts to a
 * DrawList. AddMessagePageBody picks a builder by state.page, and IsMessagePage tells a caller
 * which pages have one. The builders read the World and PhoneState without changing either: rows
 * are collected anew on each call, and an out-of-range cursor or scroll is corrected locally. Some
 * buffers are function-local statics that keep their storage between calls, so these builders must
 * not run on two threads at once.
 */
#include "phone/message_pages.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "world/districts.h"
#include "world/person_queries.h"
#include "world/person_sets.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "world/week_stats.h"
#include "phone/messages.h"
#include "phone/phone_display.h"
#include "phone/phone_rows.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/life_periods.h"

using namespace phone_colours;

namespace {

constexpr Rgba kBubble{150, 166, 118, 255};
constexpr uint32_t kInboxRowsShown = 3;
constexpr uint32_t kThreadLinesShown = 8;
constexpr uint32_t kComposeRowsShown = 3;
constexpr int32_t kInboxColumns = 30;
constexpr int32_t kStoryColumns = 30;
constexpr int32_t kHeardColumns = 36;
constexpr size_t kStoryLines = 4;

// Indexed by story kind minus one, so the order is bound to the kind numbers: kind 12, recorded
// for an insult in messages.cpp, reads ST_N_INSULT at index 11.
constexpr std::array<const char*, 14> kStoryNewsKeys = {
    "ST_N_ROBBED", "ST_N_HURT", "ST_N_HELPED", "ST_N_PEACE",     "ST_N_CONFRONT", "ST_N_AVOID",  "ST_N_SICK",
    "ST_N_JOB",    "ST_N_WORK", "ST_N_FAMILY", "ST_N_RECOVERED", "ST_N_INSULT",   "ST_N_MEMORY", "ST_N_DIED"};

void AddMailEmpty(DrawList& list) { AddPhoneText(list, 41, 227, 248, 15, "MAIL_EMPTY", ALIGN_CENTRE, kInk); }

// Gives each message two lines: the sender's name, starred while unread, and the first wrapped
// line of the mail.
void AddInboxPage(DrawList& list, const World& world, const PhoneState& state) {
    // Kept between rebuilds: the inbox is rebuilt every quarter second.
    static std::vector<uint32_t> rows;
    static std::string name;
    static std::string text;
    // The rows are indices into world.mailbox, not message ids, so they are collected again on
    // each call rather than trusted after the mailbox has changed.
    CollectInboxMessages(world, rows);
    if (rows.empty()) return AddMailEmpty(list);
    uint32_t n = static_cast<uint32_t>(rows.size());
    // The cursor wraps instead of being clamped: 7 with 5 rows selects row 2. The return for an
    // empty list above keeps this modulo from dividing by zero.
    uint32_t cursor = state.cursor % n;
    uint32_t first = FirstVisibleRow(cursor, kInboxRowsShown);
    for (uint32_t k = 0; k < kInboxRowsShown && first + k < n; ++k) {
        const Message& m = world.mailbox[rows[first + k]];
        float y = 198.0f + 45.0f * static_cast<float>(k);
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 43);
        AssignPersonNameOrNobody(name, world, m.personId);
        text.assign(m.unread ? "* " : "");
        text += name;
        AddPhoneText(list, 44, y, 240, 14, text, ALIGN_LEFT, colour);
        // The mail is translated and its name filled in before wrapping, because the line break
        // depends on the final text and not on the stored key.
        AssignMailText(text, world, m);
        AddPhoneText(list, 44, y + 21, 240, 11, FirstWrappedLine(text, kInboxColumns), ALIGN_LEFT, colour);
    }
}

// Shows a window of the wrapped conversation, with the player's lines on the right and the
// person's on the left, then a hint that depends on what the person last asked or answered.
void AddThreadPage(DrawList& list, const World& world, const PhoneState& state) {
    uint32_t id = state.selectedId;
    static std::vector<ThreadLine> lines;  // kept: the thread is rebuilt every quarter second
    BuildThreadLines(world, id, state.typing, lines);
    uint32_t n = static_cast<uint32_t>(lines.size());
    if (n == 0) {
        AddMailEmpty(list);
    } else {
        uint32_t end = n - (state.threadScroll < n ? state.threadScroll : n);
        uint32_t start = end > kThreadLinesShown ? end - kThreadLinesShown : 0;
        for (uint32_t j = start; j < end; ++j) {
            const ThreadLine& line = lines[j];
            // A spacer draws nothing but still uses up its slot, since y is computed from j; that
            // leaves the gap between messages.
            if (line.spacer) continue;
            float y = 194.0f + 15.5f * static_cast<float>(j - start);
            if (line.outgoing) {
                AddPhoneRect(list, 96, y - 1, 200, 15, kBar);
                AddPhoneText(list, 100, y, 192, 12, line.text, ALIGN_RIGHT, kLcd);
            } else {
                AddPhoneRect(list, 36, y - 1, 200, 15, kBubble);
                AddPhoneText(list, 40, y, 192, 12, line.text, ALIGN_LEFT, kInk);
            }
        }
    }
    const char* hint = "MAIL_REPLY_HINT";
    const Message* newest = nullptr;  // the person's newest message, either direction
    for (const Message& m : world.mailbox) {
        // No break here: the mailbox runs from oldest to newest, so the last match is the one
        // wanted.
        if (m.personId == id) newest = &m;
    }
    // A pending request outranks an availability reply. Since newest may be the player's own text,
    // writing after such a reply brings back the plain reply hint.
    if (IsRequestPendingFrom(world, id)) {
        hint = "MAIL_ACCEPT_REQUEST";
    } else if (newest != nullptr && IsAvailabilityReply(*newest)) {
        hint = "MAIL_ACCEPT_INVITE";
    }
    AddPhoneText(list, 41, 331, 248, 11, hint, ALIGN_CENTRE, kInk);
}

void AddComposePage(DrawList& list, const World& world, const PhoneState& state) {
    uint32_t id = state.selectedId;
    // Person ids start at 1, so the record sits at id - 1; the validity check must come first.
    std::string header = IsValidPersonId(world, id) ? PersonDisplayName(world.persons[id - 1]) : "PHONE_UNKNOWN";
    AddPhoneText(list, 41, 197, 248, 13, header, ALIGN_LEFT, kInk);
    std::vector<uint32_t> rows = BuildContactActionRows(world, id);
    uint32_t n = static_cast<uint32_t>(rows.size());
    // Without action rows the page keeps its header and hint, and the cursor modulo is skipped, as
    // it would divide by zero.
    if (n > 0) {
        uint32_t cursor = state.cursor % n;
        uint32_t first = FirstVisibleRow(cursor, kComposeRowsShown);
        for (uint32_t k = 0; k < kComposeRowsShown && first + k < n; ++k) {
            float y = 222.0f + 31.0f * static_cast<float>(k);
            Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 30);
            AddPhoneText(list, 44, y, 244, 13, PhoneMenuRowKey(world, id, rows[first + k]), ALIGN_LEFT, colour);
        }
    }
    AddPhoneText(list, 41, 331, 248, 11, "MAIL_SEND_HINT", ALIGN_CENTRE, kInk);
}

std::string StoryNewsKey(uint32_t kind) {
    // Kind 0 must be refused before the subtraction below, which would wrap to a huge index; kinds
    // above 14 have no entry.
    if (kind < 1 || kind > kStoryNewsKeys.size()) return "ST_NEWS_EMPTY";
    return kStoryNewsKeys[kind - 1];
}

// Shows one story at a time, with the cursor choosing which. The news page passes person 0 and the
// history page the selected person's id.
void AddNewsPage(DrawList& list, const World& world, const PhoneState& state, uint32_t person) {
    std::vector<StoryNews> rows = CollectStoryNews(world, person);
    if (rows.empty()) return AddPhoneText(list, 41, 225, 248, 14, "ST_NEWS_EMPTY", ALIGN_CENTRE, kInk);
    uint32_t n = static_cast<uint32_t>(rows.size());
    uint32_t at = state.cursor % n;
    const StoryNews& entry = rows[at];
    AddPhoneText(list, 41, 197, 248, 13, PersonNameOrNobody(world, entry.person), ALIGN_LEFT, kInk);
    uint64_t m = entry.minute;
    uint64_t minute = m % 60;
    // The stamp counts minutes from the start of day 1. Minute 1505 gives day 1505 / 1440 + 1 = 2,
    // hour 65 / 60 = 1 and minute 5, shown as 1:05 with the zero added by hand.
    std::string date = TextWithArgument("ST_DAY", std::to_string(m / 1440 + 1)) + "  " +
                       std::to_string((m % 1440) / 60) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
    AddPhoneText(list, 41, 219, 248, 11, date, ALIGN_LEFT, kInk);
    bool heard = entry.other != 0;
    if (heard) {
        std::vector<std::string> from =
            WrapTextLines(TextWithArgument("ST_HEARD_FROM", PersonNameOrNobody(world, entry.other)), kHeardColumns);
        if (!from.empty()) AddPhoneText(list, 41, 238, 248, 10, from[0], ALIGN_LEFT, kInk);
    }
    // A story heard from someone else starts 12 lower to make room for the source line at 238.
    float base = heard ? 258.0f : 246.0f;
    std::vector<std::string> story = WrapTextLines(TextForKey(StoryNewsKey(entry.kind)), kStoryColumns);
    for (size_t i = 0; i < story.size() && i < kStoryLines; ++i) {
        AddPhoneText(list, 41, base + 16.0f * static_cast<float>(i), 248, 12, story[i], ALIGN_LEFT, kInk);
    }
    std::string counter = std::to_string(at + 1) + " / " + std::to_string(n) + "  " + TextForKey("ST_SCROLL");
    AddPhoneText(list, 41, 335, 248, 10, counter, ALIGN_CENTRE, kInk);
}

// Counters of the week record the journal shows.
enum WeekCounter : size_t { WEEK_MET = 0, WEEK_HELPED = 1, WEEK_ROBBED = 2, WEEK_OUTINGS = 3 };
// The birthday line names a contact whose birthday is fewer days away.
constexpr uint32_t kBirthdayHorizonDays = 60;
// The affinity floor passed to IsContactAvailable when choosing the birthday contact.
constexpr int32_t kBirthdayMinAffinity = 20;

std::string Counted(const char* key, uint32_t count) { return TextWithArgument(key, std::to_string(count)); }

// The district whose mood is strongest either way (the first on ties), and its mood.
std::string DistrictLine(const World& world) {
    size_t strongest = 0;
    for (size_t d = 1; d < world.districtMood.size(); ++d) {
        if (std::abs(world.districtMood[d]) > std::abs(world.districtMood[strongest])) strongest = d;
    }
    const int32_t mood = world.districtMood[strongest];
    // The strongest mood being zero means that no district has a mood, so no name is shown.
    if (mood == 0) return TextForKey("LIFE_NO_DISTRICT");
    return TextForKey(DistrictNameKey(static_cast<uint32_t>(strongest))) + ": " + TextForKey(DistrictMoodKey(mood));
}

// The available, fond contact whose birthday comes first; "" when none is near.
// Such a contact is in the journal, so of the contacts' set (in id order, the
// first on ties).
std::string BirthdayLine(const World& world) {
    uint32_t found = 0;
    // Starting at the horizon makes one comparison do two jobs: 59 days qualifies, 60 does not,
    // and afterwards only a strictly nearer birthday replaces the one found.
    uint32_t days = kBirthdayHorizonDays;
    ForEachPersonInSet(world, PERSONS_CONTACTS, [&](const PersonRecord& person) {
        if (!IsContactAvailable(person, kBirthdayMinAffinity)) return;
        const uint32_t until = DaysUntilBirthday(world, person);
        if (until < days) {
            days = until;
            found = person.id;
        }
    });
    // Zero is free to mean nobody because person ids start at 1.
    if (found == 0) return {};
    const std::string name = PersonNameOrNobody(world, found);
    if (days == 0) return TextWithArgument("LIFE_BDAY_TODAY", name);
    return TextWithArgument("LIFE_BDAY_SOON", name) + " (" + std::to_string(days) + ")";
}

void AddJournalPage(DrawList& list, const World& world) {
    const WeekStats week = CurrentWeekRecord(world);
    AddPhoneText(list, 41, 194, 150, 12, "LIFE_WEEK_HEAD", ALIGN_LEFT, kInk);
    AddPhoneText(list, 170, 194, 120, 12, TextWithArgument("LIFE_HONOR", std::to_string(world.honor)), ALIGN_RIGHT,
                 kInk);
    AddPhoneText(list, 41, 211, 125, 11, Counted("LIFE_MET", week.counters[WEEK_MET]), ALIGN_LEFT, kInk);
    AddPhoneText(list, 170, 211, 120, 11, Counted("LIFE_HELPED", week.counters[WEEK_HELPED]), ALIGN_LEFT, kInk);
    AddPhoneText(list, 41, 228, 125, 11, Counted("LIFE_OUTINGS", week.counters[WEEK_OUTINGS]), ALIGN_LEFT, kInk);
    AddPhoneText(list, 170, 228, 120, 11, Counted("LIFE_ROBBED", week.counters[WEEK_ROBBED]), ALIGN_LEFT, kInk);
    AddPhoneRect(list, 37, 242, 258, 1, kBar);
    const std::string best = TextWithArgument("LIFE_BEST", PersonNameOrNobody(world, BestFriendId(world)));
    AddPhoneText(list, 41, 245, 248, 11, best, ALIGN_LEFT, kInk);
    const std::string enemy = TextWithArgument("LIFE_ENEMY", PersonNameOrNobody(world, FindWorstEnemy(world)));
    AddPhoneText(list, 41, 262, 248, 11, enemy, ALIGN_LEFT, kInk);
    const uint32_t partner = FindPartnerId(world);
    // The partner and the contact count share this row, so the count shows only while there is no
    // partner.
    const std::string third = partner != 0 ? TextWithArgument("LIFE_PARTNER", PersonNameOrNobody(world, partner))
                                           : Counted("LIFE_CONTACTS", CountContacts(world));
    AddPhoneText(list, 41, 279, 248, 11, third, ALIGN_LEFT, kInk);
    AddPhoneText(list, 41, 296, 248, 11, DistrictLine(world), ALIGN_LEFT, kInk);
    const std::string birthday = BirthdayLine(world);
    // The birthday is the last row, so leaving it out opens no gap between the others.
    if (!birthday.empty()) AddPhoneText(list, 41, 313, 248, 11, birthday, ALIGN_LEFT, kInk);
}

}  // namespace

// Must list the same pages as the switch in AddMessagePageBody; a page named here but not there
// would get an empty body.
bool IsMessagePage(uint32_t page) {
    switch (page) {
        case PAGE_INBOX:
        case PAGE_THREAD:
        case PAGE_COMPOSE:
        case PAGE_JOURNAL:
        case PAGE_NEWS:
        case PAGE_HISTORY:
            return true;
        default:
            return false;
    }
}

void AddMessagePageBody(DrawList& list, const World& world, const PhoneState& state) {
    switch (state.page) {
        case PAGE_INBOX:
            return AddInboxPage(list, world, state);
        case PAGE_THREAD:
            return AddThreadPage(list, world, state);
        case PAGE_COMPOSE:
            return AddComposePage(list, world, state);
        case PAGE_NEWS:
            return AddNewsPage(list, world, state, 0);
        case PAGE_HISTORY:
            return AddNewsPage(list, world, state, state.selectedId);
        case PAGE_JOURNAL:
            return AddJournalPage(list, world);
        default:
            return;
    }
}
