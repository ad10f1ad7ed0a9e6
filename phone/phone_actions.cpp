/*
 * Turns the button edges of one frame into phone actions. HandlePhonePage chooses a handler by
 * phoneState.page; list handlers move the shared cursor with MoveCursor and, on select, change
 * page, set a notice key or alter the world. The pages communicate through phoneState: selectedId
 * names the person and the cursor the row, and some pages rely on the cursor surviving a page
 * change. Handlers that edit world records here also ask for a save.
 */
#include "phone/phone_actions.h"

#include <cmath>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/hash.h"
#include "runtime/host/game.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/os.h"
#include "runtime/settings.h"
#include "runtime/world_queries.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/legacy_import.h"
#include "world/pregnancies.h"
#include "world/profiles.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/messages.h"
#include "phone/phone_rows.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"
#include "street/services.h"
#include "street/side_events.h"

namespace {
// A typed reply arrives 2.5 s after sending, plus up to 3.5 s more.
constexpr uint32_t kReplyBaseDelayMs = 2500;
// Used as a modulus, so the extra is 0 to 3499 ms.
constexpr uint32_t kReplyDelaySpreadMs = 3500;
// Thread lines the page shows at once; scrolling stops there.
constexpr uint32_t kThreadVisibleLines = 8;
// Must match the number of SettingsRow values, or a row becomes unreachable or selects nothing of
// its own.
constexpr uint32_t kSettingsRows = 5;
constexpr uint32_t kControlRows = CTRL_COUNT + 1;  // the controls and the reset row
constexpr uint32_t kActivityRows = 4;
constexpr uint32_t kTalkRows = 3;
// The controls take rows 0 to CTRL_COUNT - 1, so this is the row right after the last one.
constexpr uint32_t kResetRow = CTRL_COUNT;

// Family plan: what the person and CJ must have shared.
constexpr uint32_t kPlanRomanceLevel = 3;
constexpr uint32_t kPlanDates = 5;
constexpr uint32_t kPlanNights = 2;
constexpr int32_t kPlanAffinity = 70;
// This limit and the next are the highest values still accepted: 19 passes, 20 does not.
constexpr uint32_t kPlanMaxAnger = 19;
constexpr uint32_t kPlanMaxGrievance = 19;
// A hurt partner's answer to a talk.
constexpr uint32_t kHurtGrievance = 15;
// Reaching either this or kHurtGrievance is enough for the hurt answer.
constexpr uint32_t kHurtSpace = 40;

enum SettingsRow : uint32_t { ROW_LANGUAGE = 0, ROW_SIDE_EVENTS, ROW_SCALE, ROW_CONTROLS, ROW_IMPORT };

// Moves the cursor over n rows with up and down; false when the list is empty.
bool MoveCursor(uint32_t n, const PhoneEdges& edges) {
    if (n == 0) return false;
    // The list may have shrunk since the cursor was set, so it is brought into range first: cursor
    // 7 over 5 rows becomes 2.
    phoneState.cursor %= n;
    // Adding n first keeps the unsigned value from going below zero: from row 0 of 5, (0 + 5 - 1)
    // % 5 gives row 4.
    if (edges.up) phoneState.cursor = (phoneState.cursor + n - 1) % n;
    if (edges.down) phoneState.cursor = (phoneState.cursor + 1) % n;
    return true;
}

void GoTo(uint32_t page) {
    phoneState.page = page;
    phoneState.cursor = 0;
}

// Ids start at 1, so a person sits at index id - 1. An id that is not valid gives null, which
// callers must test for.
PersonRecord* SelectedPerson() {
    uint32_t id = phoneState.selectedId;
    return IsValidPersonId(world, id) ? &world.persons[id - 1] : nullptr;
}

void MarkSaved() {
    worldDirty = 1;
    SaveArchiveSoon();
}

void HandleContacts(const PhoneEdges& edges) {
    std::vector<uint32_t> ids = CollectContactIds(world);
    if (!MoveCursor(static_cast<uint32_t>(ids.size()), edges) || !edges.select) return;
    phoneState.selectedId = ids[phoneState.cursor];
    // Set without GoTo, so the cursor keeps the row of the chosen contact.
    phoneState.page = PAGE_CONTACT;
    phoneState.networkScroll = 0;
    phoneState.subTab = TAB_INFO;
}

void HandleMeetings(const PhoneEdges& edges) {
    if (!MoveCursor(static_cast<uint32_t>(world.appointments.size()), edges) || !edges.select) return;
    // Set without GoTo on purpose of the index: HandleMeeting uses the unchanged cursor to find
    // the appointment.
    phoneState.page = PAGE_MEETING;
    phoneState.subTab = 0;
}

void HandleMeeting(host::HostAddress player, const PhoneEdges& edges) {
    if (phoneState.cursor >= world.appointments.size()) return;  // the appointment is gone
    Appointment& appointment = world.appointments[phoneState.cursor];
    host::HostVec3 p = GetEntityPosition(player);
    float dx = p.x - appointment.x;
    float dy = p.y - appointment.y;
    float dz = p.z - appointment.z;
    // The cast drops the fraction, so a distance of 12.9 is stored as 12.
    phoneState.meetingDistance = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // There are two tabs, 0 and 1, so a press in any direction switches to the other one.
    if (edges.up || edges.down || edges.left || edges.right) phoneState.subTab ^= 1u;
    if (!edges.select) return;
    bool active = appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE;
    // Only tab 1 of an appointment that is scheduled or due cancels. Select on tab 0, or on an
    // appointment in another state, just sets a notice.
    if (phoneState.subTab == 1 && active) {
        appointment.state = APPT_CANCELLED;
        uint32_t partner = ActivityPartnerIdentity();
        // An outing with this same person ends together with the appointment; outings with others
        // go on.
        if (partner != 0 && partner == appointment.personId) ReleaseActivity(false);
        MarkSaved();
        phoneState.notice = "PHONE_INVITE_CANCEL";
        return;
    }
    phoneState.notice = active ? "PHONE_ROUTE_READY" : "PHONE_CANCELLED";
}

void HandleInbox(const PhoneEdges& edges) {
    std::vector<uint32_t> inbox = CollectInboxMessages(world);
    if (!MoveCursor(static_cast<uint32_t>(inbox.size()), edges) || !edges.select) return;
    // The inbox holds indices into world.mailbox, so the row leads to an index, then to the
    // message, then to its person.
    OpenMessageThread(world.mailbox[inbox[phoneState.cursor]].personId);
}

// UINT32_MAX means the text names no activity; HandleThread then opens the plan page so that the
// player picks one.
uint32_t PlanActivityOf(const std::string& text) {
    if (text == "MAIL_PLAN_MEAL") return ACTIVITY_MEAL;
    if (text == "MAIL_PLAN_POOL") return ACTIVITY_POOL;
    if (text == "MAIL_PLAN_DRIVE") return ACTIVITY_DRIVE;
    if (text == "MAIL_PLAN_WALK") return ACTIVITY_WALK;
    return UINT32_MAX;
}

void HandleThread(host::HostAddress player, const PhoneEdges& edges) {
    uint32_t id = phoneState.selectedId;
    if (edges.up || edges.down) {
        uint32_t n = static_cast<uint32_t>(BuildThreadLines(world, id, phoneState.typing).size());
        // With 11 lines and 8 visible the scroll stops at 3; with 8 or fewer it cannot rise above
        // 0.
        uint32_t most = n > kThreadVisibleLines ? n - kThreadVisibleLines : 0;
        if (edges.up && phoneState.threadScroll < most) ++phoneState.threadScroll;
        if (edges.down && phoneState.threadScroll > 0) --phoneState.threadScroll;
    }
    if (!edges.select) {
        // Right goes straight to compose, without the request and plan checks that select passes
        // through.
        if (edges.right) GoTo(PAGE_COMPOSE);
        return;
    }
    // At scroll 0, select answers what the thread is waiting for: a pending request comes first,
    // then an availability reply as the last message. Scrolled up, or with neither, it opens
    // compose.
    if (phoneState.threadScroll == 0 && IsRequestPendingFrom(world, id)) {
        GoTo(PAGE_REQUEST);
        return;
    }
    std::vector<uint32_t> messages = MessagesOfContact(world, id);
    if (phoneState.threadScroll == 0 && !messages.empty() && IsAvailabilityReply(world.mailbox[messages.back()])) {
        uint32_t activity = PlanActivityOf(world.mailbox[messages.back()].text);
        if (activity == UINT32_MAX) {
            GoTo(PAGE_ACTIVITY_PLAN);
            return;
        }
        // A plan that names its activity skips the plan page: MAIL_PLAN_POOL sets ACTIVITY_POOL
        // and calls InviteToMeeting at once.
        phoneState.activityChoice = activity;
        InviteToMeeting(player);
        phoneRedraw = 1;
        return;
    }
    GoTo(PAGE_COMPOSE);
}

void HandleCompose(const PhoneEdges& edges) {
    uint32_t id = phoneState.selectedId;
    std::vector<uint32_t> rows = BuildContactActionRows(world, id);
    if (!MoveCursor(static_cast<uint32_t>(rows.size()), edges) || !edges.select) return;
    // The rows hold text choice numbers, so the cursor position itself must not be sent as the
    // choice.
    uint32_t choice = rows[phoneState.cursor];
    OpenMessageThread(id);
    PhoneTextResult result = SendPhoneText(world, id, choice);
    // An empty status also clears the previous notice.
    phoneState.notice = result.status;
    if (result.status.empty() && !result.reply.empty()) {
        // The delay depends only on the minute of the day and the person. A hash remainder of 1200
        // gives 2500 + 1200 = 3700 ms.
        uint32_t delay = kReplyBaseDelayMs + HashMix32(ClockMinuteOfDay() + id) % kReplyDelaySpreadMs;
        // The reply is only queued here; DeliverPendingTexts handles it once dueTick has come.
        pendingTexts.push_back(PendingText{id, result.reply, host::OsTickCount() + delay, choice});
    }
    OpenMessageThread(id);  // the thread is shown and read again after the text
    SaveArchiveSoon();
}

void HandleActions(host::HostAddress player, const PhoneEdges& edges) {
    std::vector<std::string> rows = BuildContactActions(world, phoneState);
    if (!MoveCursor(static_cast<uint32_t>(rows.size()), edges) || !edges.select) return;
    // The rows vary with the contact and the phone's state, so the action is chosen by key and not
    // by row number. A key without a branch below does nothing.
    const std::string& key = rows[phoneState.cursor];
    if (key == "ST_PERSONAL") {
        GoTo(PAGE_PERSONAL);
    } else if (key == "ST_ASK") {
        GoTo(PAGE_ASK);
    } else if (key == "REL_ACTION") {
        GoTo(PAGE_RELATIONSHIP);
    } else if (key == "BDAY_GIVE") {
        GoTo(PAGE_BIRTHDAY_GIFT);
    } else if (key == "PHONE_REQUEST") {
        GoTo(PAGE_REQUEST);
    } else if (key == "PHONE_MESSAGE") {
        GoTo(PAGE_COMPOSE);
    } else if (key == "PHONE_ACTIVITIES") {
        uint32_t partner = ActivityPartnerIdentity();
        // The current activity partner gets the talk page, anyone else the planning page. The test
        // for 0 keeps "no partner" from matching a selectedId of 0.
        GoTo(partner != 0 && partner == phoneState.selectedId ? PAGE_ACTIVITY_TALK : PAGE_ACTIVITY_PLAN);
    } else if (key == "PHONE_INVITE") {
        // This row asks for no activity, so the meal is preset before the invitation.
        phoneState.activityChoice = ACTIVITY_MEAL;
        InviteToMeeting(player);
    } else if (key == "PHONE_FAVOR") {
        AskFavor(player, phoneState.selectedId);
    } else if (key == "ACT_STOP") {
        ReleaseActivity(true);
        SaveArchiveSoon();
        phoneState.notice = "ACT_CANCELLED";
    }
}

void HandleBirthdayGift(host::HostAddress player, const PhoneEdges& edges) {
    // The result can be ignored because MoveCursor fails only for an empty list, and this page has
    // two fixed rows.
    MoveCursor(2, edges);
    if (!edges.select) return;
    if (phoneState.cursor == 0) {
        GiveBirthdayGift(player);
    } else {
        GoTo(PAGE_ACTIONS);
    }
}

void HandleRequest(host::HostAddress player, const PhoneEdges& edges) {
    MoveCursor(2, edges);
    if (!edges.select) return;
    uint32_t id = phoneState.selectedId;
    if (phoneState.cursor == 0) {
        OnAcceptRequest(player);
    } else if (IsRequestPendingFrom(world, id)) {
        // Pending is tested again on select, since the request may have ended while the page was
        // open. The decline is stored in the thread under the person's id before the request is
        // reset.
        AddMessage(world, id, "MAIL_REQ_DECLINED", false, MSG_PLAIN, 0, false);
        // A fresh ActiveRequest resets all fields, so nothing of the declined request carries
        // over.
        world.activeRequest = ActiveRequest{};
        MarkSaved();
        phoneState.notice = "REQ_DECLINED";
    } else {
        phoneState.notice = "REQ_UNAVAILABLE";
    }
    // Accepted, declined or no longer available, a select on this page leads back to the thread.
    GoTo(PAGE_THREAD);
}

// The partner's answer to "can we talk?", stored in the thread.
void RelationshipTalk() {
    PersonRecord* person = SelectedPerson();
    if (person == nullptr) {
        phoneState.notice = "PHONE_UNAVAILABLE";
    } else if (!person->alive || person->romanceLevel == 0 || person->blocked != 0 || person->feud != 0) {
        phoneState.notice = "REL_NEED_SPACE";
    } else {
        uint64_t now1 = world.clock + 1;  // minute + 1, so 0 stays "never"
        // Both values carry the same + 1, so it cancels out. A talk at minute 100 is stored as
        // 101, and the next is allowed once the clock reaches 100 + kRelationshipTalkMinutes.
        if (person->lastRelationshipTalk != 0 && now1 < person->lastRelationshipTalk + kRelationshipTalkMinutes) {
            phoneState.notice = "REL_TALK_LATER";
        } else {
            // Stored before the answer is chosen, so a hurt answer starts the waiting time as
            // well.
            person->lastRelationshipTalk = now1;
            // Stands for a commitment that is neither none nor married. Hurt is tested first and
            // so outranks the commitment.
            const char* key = "REL_TALK_ENGAGED";
            if (person->grievance >= kHurtGrievance || person->space >= kHurtSpace) {
                key = "REL_TALK_HURT";
            } else if (person->commitment == COMMIT_MARRIED) {
                key = "REL_TALK_MARRIED";
            } else if (person->commitment == COMMIT_NONE) {
                key = "REL_TALK_PARTNER";
            }
            AddMessage(world, phoneState.selectedId, key, false, MSG_PLAIN, 0, false);
            phoneState.notice = key;
        }
    }
    MarkSaved();
}

void HandleRelationship(const PhoneEdges& edges) {
    MoveCursor(3, edges);
    if (!edges.select) return;
    switch (phoneState.cursor) {
        case 0:
            RelationshipTalk();
            break;
        case 1:
            // Taken as the confirm page opens, so it holds the commitment as it stood before the
            // player answered.
            if (PersonRecord* person = SelectedPerson()) phoneState.commitmentSnapshot = person->commitment;
            phoneState.page = PAGE_RELATIONSHIP_CONFIRM;
            break;
        default:
            phoneState.page = PAGE_ACTIONS;
            break;
    }
    phoneState.cursor = 0;
}

void HandleRelationshipConfirm(host::HostAddress player, const PhoneEdges& edges) {
    MoveCursor(2, edges);
    if (!edges.select) return;
    if (phoneState.cursor == 0) {
        HandleRelationshipAction(player);
        // The action may have closed the phone; the page is then left as it is.
        if (phoneOpen) phoneState.page = PAGE_RELATIONSHIP;
    } else {
        phoneState.page = PAGE_RELATIONSHIP;
    }
    phoneState.cursor = 0;
}

void HandlePersonal(const PhoneEdges& edges) {
    MoveCursor(3, edges);
    if (!edges.select) return;
    // Indexed by the cursor, so the number of entries must match the 3 given to MoveCursor.
    static constexpr uint32_t kTargets[] = {PAGE_HISTORY, PAGE_PEACE, PAGE_ASK};
    GoTo(kTargets[phoneState.cursor]);
}

void HandlePeace(host::HostAddress player, const PhoneEdges& edges) {
    MoveCursor(3, edges);
    if (!edges.select) return;
    // Row 0 and the pay page end in the same MakePeaceInPerson call, told apart by the second
    // argument: false here, true from the pay page.
    if (phoneState.cursor == 0) {
        MakePeaceInPerson(player, false, 1);
        phoneState.cursor = 0;
    } else {
        GoTo(phoneState.cursor == 1 ? PAGE_PEACE_PAY : PAGE_PERSONAL);
    }
}

void HandlePeacePay(host::HostAddress player, const PhoneEdges& edges) {
    MoveCursor(2, edges);
    if (!edges.select) return;
    if (phoneState.cursor == 0) MakePeaceInPerson(player, true, 1);
    GoTo(PAGE_PEACE);
}

bool HandleNews(const PhoneEdges& edges) {
    // One handler serves both pages: the history passes the selected person as filter, the news
    // page passes 0.
    uint32_t filter = phoneState.page == PAGE_HISTORY ? phoneState.selectedId : 0;
    std::vector<StoryNews> news = CollectStoryNews(world, filter);
    if (!MoveCursor(static_cast<uint32_t>(news.size()), edges) || !edges.select) return false;
    uint32_t person = news[phoneState.cursor].person;
    // Only a valid, named contact becomes the selected person. For anyone else selectedId stays,
    // and the notice says the person is unknown.
    if (IsValidPersonId(world, person) && IsNamedContact(world.persons[person - 1])) {
        phoneState.selectedId = person;
        GoTo(PAGE_PERSONAL);
    } else {
        phoneState.notice = "ST_UNKNOWN_PERSON";
    }
    return true;
}

void HandleAsk(host::HostAddress player, const PhoneEdges& edges) {
    std::vector<uint32_t> ids = CollectContactIds(world);
    uint32_t n = 0;
    // The selected contact is not a row, as nobody is asked about themselves: with contacts 4, 7
    // and 9 and 7 selected, the cursor moves over 2 rows.
    for (uint32_t id : ids) n += id != phoneState.selectedId ? 1 : 0;
    if (MoveCursor(n, edges) && edges.select) AskContactAboutPerson(player);
}

void PlaceRoutineRoute(const PersonRecord& person) {
    // The player must know the person's job before the routine can be shown, even when one is
    // assigned.
    if (!person.routineAssigned || (person.knowledge & kKnowsJob) == 0) {
        phoneState.notice = "ROUTINE_NOT_READY";
        return;
    }
    // Computed once for the present minute, so the blip marks a fixed point and does not follow
    // the person.
    std::array<float, 3> at = PersonRoutinePosition(person, ClockMinuteOfDay(), world.clock);
    PlaceRouteBlip(host::HostVec3{at[0], at[1], at[2]});
    phoneState.notice = "ROUTINE_ROUTE_READY";
}

void AskFamilyPlan(PersonRecord& person) {
    // All conditions must hold together: with everything else met, an affinity of 69 still means
    // waiting.
    bool ready = IsSingleEligible(person) && person.romanceLevel >= kPlanRomanceLevel && person.dates >= kPlanDates &&
                 person.nightsTogether >= kPlanNights && person.affinity >= kPlanAffinity &&
                 person.anger <= kPlanMaxAnger && person.grievance <= kPlanMaxGrievance && person.blocked == 0 &&
                 person.pregnancy == 0;
    if (!ready) {
        // An existing pregnancy gets its own answer, even if other conditions fail too.
        phoneState.notice = person.pregnancy != 0 ? "ROMANCE_PLAN_EXISTS" : "ROMANCE_PLAN_WAIT";
        return;
    }
    person.pregnancy = 1;
    person.pregnancyMinutes = 0;
    // Takes the id from phoneState, so the person passed in must be the selected one, as
    // HandleContact ensures.
    NoteExpectingPerson(phoneState.selectedId);
    phoneState.notice = "ROMANCE_PLAN_ACCEPTED";
    MarkSaved();
}

void HandleContact(const PhoneEdges& edges) {
    PersonRecord* person = SelectedPerson();
    if (person == nullptr) return;
    uint32_t tab = phoneState.subTab;
    // Read before any tab step, so the press that enters the network tab does not scroll it as
    // well. On that tab up and down scroll, and only left and right change tabs.
    bool network = tab == TAB_NETWORK;
    if (edges.left || (edges.up && !network)) StepContactTab(-1, *person);
    if (edges.right || (edges.down && !network)) StepContactTab(+1, *person);
    if (network && (edges.up || edges.down)) {
        uint32_t n = CountConnections(world, phoneState.selectedId);
        // Number of scroll positions for a window of three rows: 5 connections give 3 positions, 0
        // to 2. Up to three connections give one position, so the scroll stays at 0.
        uint32_t m = n > 3 ? n - 2 : 1;
        if (edges.up) phoneState.networkScroll = (phoneState.networkScroll + m - 1) % m;
        if (edges.down) phoneState.networkScroll = (phoneState.networkScroll + 1) % m;
    }
    if (!edges.select) return;
    // Reads subTab again, so a select in the same frame as a step acts on the new tab.
    switch (phoneState.subTab) {
        case TAB_INFO:
        case TAB_FAMILY:
        case TAB_MEMORIES:
        case TAB_ACTIONS:
            GoTo(PAGE_ACTIONS);
            break;
        case TAB_MESSAGES:
            OpenMessageThread(phoneState.selectedId);
            break;
        case TAB_ROUTINE:
            PlaceRoutineRoute(*person);
            break;
        case TAB_ROMANCE_FAMILY:
            AskFamilyPlan(*person);
            break;
        default:
            break;  // the network tab only scrolls
    }
}

void WriteSideEvents() {
    freeRoamSettings.sideEvents = freeRoamSettings.sideEvents ? 0 : 1;
    // Switching off resets the events at once; switching on resets nothing.
    if (!freeRoamSettings.sideEvents) ResetAllEvents();
    host::OsProfileWriteString(u"World", u"SideEvents", freeRoamSettings.sideEvents ? u"1" : u"0", activeSettingsPath);
}

void StepScale() {
    // Adding 0.5 before the cast rounds to the nearest percent. Without it a float product of
    // 109.99 would become 109, and a step of 110 would be chosen again instead of the next one.
    uint32_t percent = NextScalePercent(static_cast<uint32_t>(static_cast<int32_t>(uiScale * 100.0f + 0.5f)));
    uiScale = static_cast<float>(percent) / 100.0f;
    std::string digits = std::to_string(percent);
    // Decimal digits are ASCII, so widening each char gives valid UTF-16.
    host::OsProfileWriteString(u"Interface", u"ScalePercent", std::u16string(digits.begin(), digits.end()),
                               activeSettingsPath);
}

void HandleSettings(const PhoneEdges& edges) {
    MoveCursor(kSettingsRows, edges);
    if (!edges.select) return;
    switch (phoneState.cursor) {
        case ROW_LANGUAGE:
            CycleLanguage(+1);
            break;
        case ROW_SIDE_EVENTS:
            WriteSideEvents();
            break;
        case ROW_SCALE:
            StepScale();
            break;
        case ROW_CONTROLS:
            GoTo(PAGE_CONTROLS);
            return;
        default:
            if (phoneState.importAvailable) {
                GoTo(PAGE_PROFILE_IMPORT);
            } else {
                phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
            }
            return;
    }
    // Reached by the rows that change a setting in place; the rows that open a page or set a
    // notice return earlier.
    phoneRedraw = 1;
}

void HandleControls(const PhoneEdges& edges) {
    MoveCursor(kControlRows, edges);
    if (!edges.select) return;
    if (phoneState.cursor == kResetRow) {
        for (int control = 0; control < CTRL_COUNT; ++control) {
            controllerSettings.bindings[static_cast<size_t>(control)] = DefaultControlBinding(control);
        }
        // Written once, after all bindings are back at their defaults in memory.
        WriteControlBindings(activeSettingsPath);
        phoneState.notice = "CTRL_RESET_DONE";
        return;
    }
    // The binding does not change yet. This starts the key capture and leaves the cursor on the
    // row of the control.
    phoneState.keyCapture = true;
    captureArmed = 1;
}

void HandleProfileImport(const PhoneEdges& edges) {
    MoveCursor(2, edges);
    if (!edges.select) return;
    if (phoneState.cursor == 0) {
        // Only raises the request; the import does not run inside this handler.
        legacyImportRequested = 1;
    } else {
        GoTo(PAGE_SETTINGS);
    }
}
}  // namespace

uint32_t NextScalePercent(uint32_t percent) {
    // The steps must be in ascending order, as the first one above percent wins. At or above the
    // last step the scale wraps to the first: with steps of 100, 125 and 150, 125 leads to 150 and
    // 150 to 100.
    for (uint32_t step : kScaleSteps) {
        if (step > percent) return step;
    }
    return kScaleSteps[0];
}

bool HandlePhonePage(host::HostAddress player, const PhoneEdges& edges) {
    uint32_t page = phoneState.page;
    if (page == PAGE_MEETING) {
        HandleMeeting(player, edges);  // the distance refreshes in every frame
        return edges.select;
    }
    // Without a press the other pages do nothing, so their lists are not rebuilt in idle frames.
    if (!edges.up && !edges.down && !edges.left && !edges.right && !edges.select) return false;
    switch (page) {
        case PAGE_CONTACTS:
            HandleContacts(edges);
            break;
        case PAGE_MEETINGS:
            HandleMeetings(edges);
            break;
        case PAGE_INBOX:
            HandleInbox(edges);
            break;
        case PAGE_THREAD:
            HandleThread(player, edges);
            break;
        case PAGE_COMPOSE:
            HandleCompose(edges);
            break;
        case PAGE_ACTIONS:
            HandleActions(player, edges);
            break;
        case PAGE_ACTIVITY_PLAN:
            if (MoveCursor(kActivityRows, edges) && edges.select) {
                // The row number is stored as the activity itself, so the page's rows must follow
                // the order of the activity values.
                phoneState.activityChoice = phoneState.cursor;
                InviteToMeeting(player);
            }
            break;
        case PAGE_ACTIVITY_TALK:
            if (MoveCursor(kTalkRows, edges) && edges.select) {
                ClosePhone();
                OnActivityTalk(phoneState.cursor);
            }
            break;
        case PAGE_BIRTHDAY_GIFT:
            HandleBirthdayGift(player, edges);
            break;
        case PAGE_REQUEST:
            HandleRequest(player, edges);
            break;
        case PAGE_RELATIONSHIP:
            HandleRelationship(edges);
            break;
        case PAGE_RELATIONSHIP_CONFIRM:
            HandleRelationshipConfirm(player, edges);
            break;
        case PAGE_PERSONAL:
            HandlePersonal(edges);
            break;
        case PAGE_PEACE:
            HandlePeace(player, edges);
            break;
        case PAGE_PEACE_PAY:
            HandlePeacePay(player, edges);
            break;
        case PAGE_NEWS:
        case PAGE_HISTORY:
            // The news pages report for themselves: a select on an empty list returns false here,
            // while the other pages report it.
            return HandleNews(edges);
        case PAGE_ASK:
            HandleAsk(player, edges);
            break;
        case PAGE_CONTACT:
            HandleContact(edges);
            break;
        case PAGE_SETTINGS:
            HandleSettings(edges);
            break;
        case PAGE_CONTROLS:
            HandleControls(edges);
            break;
        case PAGE_PROFILE_IMPORT:
            HandleProfileImport(edges);
            break;
        default:
            break;  // the journal only cycles and goes back
    }
    // True for a select even if the handler refused it or had no row for it; moving the cursor
    // alone gives false.
    return edges.select;
}
