// Records of the World's lists, as the features that fill them define them.
// They live here, beside the World that holds and saves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A bond between two persons (a < b), at most 8 per person.
struct Connection {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t kind = 0;  // 0 friend, 1 sibling, 2 rival, 3 mother, 4 father, 5 child, 6 spouse (b is a's ...)

    bool operator==(const Connection&) const = default;
};
constexpr size_t kMaxConnections = 65536;

// A delayed consequence or a day mark.
struct Consequence {
    uint32_t person = 0;
    uint32_t kind = 0;   // ConsequenceKind
    uint32_t other = 0;  // 0 none
    uint64_t due = 0;    // game minute

    bool operator==(const Consequence&) const = default;
};
constexpr size_t kMaxConsequences = 64;

// What CJ did this game week.
struct WeekStats {
    uint64_t week = 0;  // WeekOfClock of the week counted
    // 0 persons met, 1 helped through a request, 2 robberies, 3 outings, meals
    // and weddings, 4 birthday gifts; each saturates at 1000000.
    std::array<uint32_t, 5> counters{};
    uint32_t spare = 0;  // always 0, not saved

    bool operator==(const WeekStats&) const = default;
};

// A story headline of the phone's news pages.
struct StoryNews {
    uint32_t id = 0;
    uint32_t person = 0;
    uint32_t other = 0;  // 0 none
    uint32_t kind = 0;   // StoryNewsKind 1..14
    uint64_t minute = 0;

    bool operator==(const StoryNews&) const = default;
};
constexpr size_t kMaxStoryNews = 192;

// Where person A last saw person B.
struct Sighting {
    uint32_t personA = 0;
    uint32_t personB = 0;
    uint64_t minute = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t spare = 0;  // not saved

    bool operator==(const Sighting&) const = default;
};
constexpr size_t kMaxSightings = 128;

enum MessageKind : uint32_t {
    MSG_PLAIN = 0,
    MSG_NEWS = 1,
    MSG_PLAN = 2,
    MSG_FAMILY_PLANS = 3,
    MSG_OUTING = 4,
    MSG_REQUEST = 5,
};

// One phone message of the mailbox (oldest first). Once stored, a message
// changes only its read flag: the autosave's copy takes the text of a message
// it holds already only if its length changed (world/autosave_writer.cpp).
struct Message {
    uint32_t id = 0;
    uint32_t personId = 0;   // whose thread holds it
    uint32_t subjectId = 0;  // whom "{0}" names, 0 none
    uint32_t kind = MSG_PLAIN;
    uint64_t time = 0;  // game minute stored
    bool outgoing = false;
    bool unread = false;
    bool viaCall = false;
    std::string text;  // a text key or plain text, at most 768 bytes

    bool operator==(const Message&) const = default;
};
constexpr size_t kMaxMessages = 256;
constexpr size_t kMaxMessageTextBytes = 768;

enum AppointmentState : uint32_t {
    APPT_SCHEDULED = 1,
    APPT_DUE = 2,
    APPT_MET = 3,
    APPT_CANCELLED = 4,
};

// A meeting with a contact.
struct Appointment {
    uint32_t personId = 0;
    uint32_t state = APPT_SCHEDULED;
    uint32_t msUntilStart = 0;  // at most 3600000 in the archive
    uint32_t graceMs = 0;       // at most 600000 in the archive
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t activity = 0;  // ActivityKind of the planned activity

    bool operator==(const Appointment&) const = default;
};
constexpr size_t kMaxAppointments = 8;

enum RequestKind : uint32_t { REQUEST_RIDE = 1, REQUEST_TALK = 2, REQUEST_LEND = 3 };
enum RequestState : uint32_t { REQUEST_NONE = 0, REQUEST_ASKED = 1, REQUEST_ACCEPTED = 2, REQUEST_LENT = 3 };

// The one open favour a contact asked by phone; all 0 when none.
struct ActiveRequest {
    uint32_t requester = 0;
    uint32_t kind = 0;
    uint32_t partner = 0;  // talk only
    uint32_t state = REQUEST_NONE;
    uint32_t amount = 0;  // lend only, 50..200 dollars
    uint64_t due = 0;     // game minute the current state runs out

    bool operator==(const ActiveRequest&) const = default;
};
