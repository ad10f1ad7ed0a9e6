#include "phone/message_pages.h"

#include <array>
#include <string>
#include <vector>

#include "phone/messages.h"
#include "phone/phone_display.h"
#include "phone/phone_rows.h"
#include "phone/requests.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "world/districts.h"
#include "world/person_queries.h"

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

constexpr std::array<const char*, 14> kStoryNewsKeys = {
    "ST_N_ROBBED", "ST_N_HURT", "ST_N_HELPED", "ST_N_PEACE",     "ST_N_CONFRONT", "ST_N_AVOID",  "ST_N_SICK",
    "ST_N_JOB",    "ST_N_WORK", "ST_N_FAMILY", "ST_N_RECOVERED", "ST_N_INSULT",   "ST_N_MEMORY", "ST_N_DIED"};

void AddMailEmpty(DrawList& list) { AddPhoneText(list, 41, 227, 248, 15, "MAIL_EMPTY", ALIGN_CENTRE, kInk); }

void AddInboxPage(DrawList& list, const World& world, const PhoneState& state) {
    std::vector<uint32_t> rows = CollectInboxMessages(world);
    if (rows.empty()) return AddMailEmpty(list);
    uint32_t n = static_cast<uint32_t>(rows.size());
    uint32_t cursor = state.cursor % n;
    uint32_t first = FirstVisibleRow(cursor, kInboxRowsShown);
    for (uint32_t k = 0; k < kInboxRowsShown && first + k < n; ++k) {
        const Message& m = world.mailbox[rows[first + k]];
        float y = 198.0f + 45.0f * static_cast<float>(k);
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 43);
        std::string sender = (m.unread ? "* " : "") + PersonNameOrNobody(world, m.personId);
        AddPhoneText(list, 44, y, 240, 14, sender, ALIGN_LEFT, colour);
        std::vector<std::string> lines = WrapTextLines(FormatMailText(world, m), kInboxColumns);
        AddPhoneText(list, 44, y + 21, 240, 11, lines.empty() ? std::string() : lines[0], ALIGN_LEFT, colour);
    }
}

void AddThreadPage(DrawList& list, const World& world, const PhoneState& state) {
    uint32_t id = state.selectedId;
    std::vector<ThreadLine> lines = BuildThreadLines(world, id, state.typing);
    uint32_t n = static_cast<uint32_t>(lines.size());
    if (n == 0) {
        AddMailEmpty(list);
    } else {
        uint32_t end = n - (state.threadScroll < n ? state.threadScroll : n);
        uint32_t start = end > kThreadLinesShown ? end - kThreadLinesShown : 0;
        for (uint32_t j = start; j < end; ++j) {
            const ThreadLine& line = lines[j];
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
    std::vector<uint32_t> messages = MessagesOfContact(world, id);
    if (IsRequestPendingFrom(world, id)) {
        hint = "MAIL_ACCEPT_REQUEST";
    } else if (!messages.empty() && IsAvailabilityReply(world.mailbox[messages.back()])) {
        hint = "MAIL_ACCEPT_INVITE";
    }
    AddPhoneText(list, 41, 331, 248, 11, hint, ALIGN_CENTRE, kInk);
}

void AddComposePage(DrawList& list, const World& world, const PhoneState& state) {
    uint32_t id = state.selectedId;
    std::string header = IsValidPersonId(world, id) ? PersonDisplayName(world.persons[id - 1]) : "PHONE_UNKNOWN";
    AddPhoneText(list, 41, 197, 248, 13, header, ALIGN_LEFT, kInk);
    std::vector<uint32_t> rows = BuildContactActionRows(world, id);
    uint32_t n = static_cast<uint32_t>(rows.size());
    if (n > 0) {
        uint32_t cursor = state.cursor % n;
        uint32_t first = FirstVisibleRow(cursor, kComposeRowsShown);
        for (uint32_t k = 0; k < kComposeRowsShown && first + k < n; ++k) {
            float y = 222.0f + 31.0f * static_cast<float>(k);
            Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 30);
            AddPhoneText(list, 44, y, 244, 13, PhoneMenuRowKey(world, id, first + k), ALIGN_LEFT, colour);
        }
    }
    AddPhoneText(list, 41, 331, 248, 11, "MAIL_SEND_HINT", ALIGN_CENTRE, kInk);
}

std::string StoryNewsKey(uint32_t kind) {
    if (kind < 1 || kind > kStoryNewsKeys.size()) return "ST_NEWS_EMPTY";
    return kStoryNewsKeys[kind - 1];
}

void AddNewsPage(DrawList& list, const World& world, const PhoneState& state, uint32_t person) {
    std::vector<StoryNews> rows = CollectStoryNews(world, person);
    if (rows.empty()) return AddPhoneText(list, 41, 225, 248, 14, "ST_NEWS_EMPTY", ALIGN_CENTRE, kInk);
    uint32_t n = static_cast<uint32_t>(rows.size());
    uint32_t at = state.cursor % n;
    const StoryNews& entry = rows[at];
    AddPhoneText(list, 41, 197, 248, 13, PersonNameOrNobody(world, entry.person), ALIGN_LEFT, kInk);
    uint64_t m = entry.minute;
    uint64_t minute = m % 60;
    std::string date = TextWithArgument("ST_DAY", std::to_string(m / 1440 + 1)) + "  " +
                       std::to_string((m % 1440) / 60) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
    AddPhoneText(list, 41, 219, 248, 11, date, ALIGN_LEFT, kInk);
    bool heard = entry.other != 0;
    if (heard) {
        std::vector<std::string> from =
            WrapTextLines(TextWithArgument("ST_HEARD_FROM", PersonNameOrNobody(world, entry.other)), kHeardColumns);
        if (!from.empty()) AddPhoneText(list, 41, 238, 248, 10, from[0], ALIGN_LEFT, kInk);
    }
    float base = heard ? 258.0f : 246.0f;
    std::vector<std::string> story = WrapTextLines(TextForKey(StoryNewsKey(entry.kind)), kStoryColumns);
    for (size_t i = 0; i < story.size() && i < kStoryLines; ++i) {
        AddPhoneText(list, 41, base + 16.0f * static_cast<float>(i), 248, 12, story[i], ALIGN_LEFT, kInk);
    }
    std::string counter = std::to_string(at + 1) + " / " + std::to_string(n) + "  " + TextForKey("ST_SCROLL");
    AddPhoneText(list, 41, 335, 248, 10, counter, ALIGN_CENTRE, kInk);
}

}  // namespace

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
        default:
            // The week's journal waits on the week record and the district moods.
            return;
    }
}
