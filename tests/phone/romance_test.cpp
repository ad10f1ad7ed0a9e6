// Romance: the proposal, booking and holding the ceremony, marriage,
// separation, the once-a-second consistency pass and the family plan.
#include "phone/romance.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/status_banner.h"
#include "world/encounters.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/held_ped_tasks.h"
#include "phone/messages.h"
#include "phone/phone_actions.h"
#include "phone/phone_state.h"
#include "sim/sim_draw.h"
#include "tests/street/street_scene.h"

namespace {

// Plays the romance from proposal to separation on a simulated street, reading results back from
// the person record, the phone notice, the mailbox, the subtitle and the log. The fixture fixes
// the World's clock and supplies a partner who passes the checks, so a test spoils one thing at a
// time. Phone steps go through Confirm, which hands the current commitment to one handler. The
// ceremony fixture builds on this with a paid booking, and its vows, like the consistency pass,
// move on only as frames run and ticks pass. The tests share the global World, player and phone
// state, so a bride must be placed and registered before she is used.
class RomanceTest : public StreetScene {
protected:
    static constexpr int16_t kFemaleModel = 12;
    static constexpr uint64_t kNow = 200000;

    void SetUp() override {
        StreetScene::SetUp();
        world.clock = kNow;
    }
    // A woman of the World who has been CJ's partner for a day, trusting him.
    static PersonRecord& Partner(PersonRecord& p) {
        // These values clear each gate of the proposal, with affinity 80 and 6 dates, so a test
        // that changes one field knows which rule answered.
        p.female = 1;
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.romanceLevel = 3;
        p.affinity = 80;
        p.dates = 6;
        // Stamps are the clock plus one, which keeps 0 free for "never". Taking 1440 from 200001
        // gives 198561, exactly one day together; one minute less is refused.
        p.partnerSince = kNow + 1 - 1440;
        if (p.model < 0) {  // seen in the street once
            p.model = kFemaleModel;
            p.pedType = 5;
        }
        return p;
    }
    // Her ped 3 m in front of the player, registered; the camera behind him.
    int32_t PlaceHer() {
        // Registering must come before Person(slot), which looks up the record made for this ped.
        // The frame at the end lets the scene catch up with the new state.
        int32_t slot = sim::SpawnAmbientPed(kFemaleModel, kCivilian, 0.0f, 3.0f, 0.0f);
        Register();
        Partner(Person(slot));
        sim::RunFrames(1);
        return slot;
    }
    // Keeps the 3 m between them, so moving the couple changes which venue is near without
    // breaking the rule that she stands beside him.
    static void MoveCouple(int32_t slot, float x, float y) {
        PedIn(G().playerIndex).position = host::HostVec3{x, y, 0.0f};
        PedIn(slot).position = host::HostVec3{x, y + 3.0f, 0.0f};
        sim::RunFrames(1);  // the camera follows
    }
    // The relationship page's confirmed step, about person `id`.
    static void Confirm(uint32_t id) {
        // The snapshot is what the player saw on the page, and the handler refuses if it differs
        // from the record. Copying the present commitment makes the step valid, and that
        // commitment decides whether it proposes, books, calls off or separates. Ids start at 1,
        // hence the id - 1. Clearing the notice keeps an earlier refusal from satisfying a later
        // check.
        phoneOpen = 1;
        phoneState.selectedId = id;
        phoneState.commitmentSnapshot = world.persons[id - 1].commitment;
        phoneState.notice.clear();
        HandleRelationshipAction(Player());
    }
    // The newest message is at the back. The mailbox must hold at least one, since back() on an
    // empty container is undefined.
    static const Message& LastMail() { return world.mailbox.back(); }
    // Runs frames until `ms` have passed since `start`.
    static void RunUntil(uint32_t start, uint32_t ms) {
        while (host::OsTickCount() - start < ms) sim::RunFrames(1);
    }
};

// Runs each edge as a single change to a pair that would otherwise pass, so the returned key names
// the rule that was hit. An empty reason means the proposal may go ahead.
TEST_F(RomanceTest, AProposalIsBlockedAtEachEdge) {
    PersonRecord& her = Partner(AddPersonRecord(world, 1));
    PersonRecord& other = AddPersonRecord(world, 1);
    struct Case {
        const char* name;
        void (*change)(PersonRecord& her, PersonRecord& other);
        const char* reason;
    };
    // The order of the rows follows the reasons: first who she is to CJ, then trust, then time.
    // Limits are tested on the refusing side, such as affinity 74 against the base of 80, and
    // anger on both, where 14 passes and 15 does not.
    const Case cases[] = {
        {"ready", [](PersonRecord&, PersonRecord&) {}, ""},
        {"already engaged", [](PersonRecord& h, PersonRecord&) { h.commitment = 1; }, "REL_NOT_PARTNER"},
        {"level 2", [](PersonRecord& h, PersonRecord&) { h.romanceLevel = 2; }, "REL_NOT_PARTNER"},
        {"a man", [](PersonRecord& h, PersonRecord&) { h.female = 0; }, "REL_NOT_PARTNER"},
        {"a household's relative", [](PersonRecord& h, PersonRecord&) { h.familyRoot = 2; }, "REL_NOT_PARTNER"},
        {"another partner", [](PersonRecord&, PersonRecord& o) { o.romanceLevel = 3; }, "REL_NOT_PARTNER"},
        {"another engaged", [](PersonRecord&, PersonRecord& o) { o.commitment = 1; }, "REL_NOT_PARTNER"},
        {"the other partner died",
         [](PersonRecord&, PersonRecord& o) {
             // The same level 3 blocks the proposal while the other woman lives, as the row
             // "another partner" shows. Death alone lifts the block.
             o.romanceLevel = 3;
             o.alive = 0;
         },
         ""},
        {"affinity 74", [](PersonRecord& h, PersonRecord&) { h.affinity = 74; }, "REL_NEED_TRUST"},
        {"anger 15", [](PersonRecord& h, PersonRecord&) { h.anger = 15; }, "REL_NEED_TRUST"},
        {"anger 14", [](PersonRecord& h, PersonRecord&) { h.anger = 14; }, ""},
        {"grievance 15", [](PersonRecord& h, PersonRecord&) { h.grievance = 15; }, "REL_NEED_TRUST"},
        {"space 40", [](PersonRecord& h, PersonRecord&) { h.space = 40; }, "REL_NEED_TRUST"},
        {"robbed", [](PersonRecord& h, PersonRecord&) { h.robbed = 1; }, "REL_NEED_TRUST"},
        {"at feud", [](PersonRecord& h, PersonRecord&) { h.feud = 1; }, "REL_NEED_TRUST"},
        {"5 dates", [](PersonRecord& h, PersonRecord&) { h.dates = 5; }, "REL_NEED_TIME"},
        {"never partners", [](PersonRecord& h, PersonRecord&) { h.partnerSince = 0; }, "REL_NEED_TIME"},
        {"a day less a minute", [](PersonRecord& h, PersonRecord&) { h.partnerSince = kNow + 1 - 1439; },
         "REL_NEED_TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are saved because a case may change either one. Without putting them back,
        // the first refusal would leak into the rows after it.
        PersonRecord freshHer = her;
        PersonRecord freshOther = other;
        c.change(her, other);
        EXPECT_EQ(ProposalBlockReason(world, her), c.reason);
        her = freshHer;
        other = freshOther;
    }
}

// Fails the step on distance, then on money, then on a stale page, before letting it through. The
// order matters, since success changes her commitment and the same step would then try to book a
// ceremony.
TEST_F(RomanceTest, TheProposalNeedsHerBesideAndTwoHundredFiftyDollars) {
    int32_t slot = PlaceHer();
    PersonRecord& her = Person(slot);
    const uint32_t id = her.id;

    // Six metres is too far while the money is ample, so the notice can only come from the
    // distance.
    PedIn(slot).position = host::HostVec3{0.0f, 6.0f, 0.0f};
    G().money = 1000;
    Confirm(id);
    EXPECT_EQ(phoneState.notice, "REL_NEARBY");

    PedIn(slot).position = host::HostVec3{0.0f, 3.0f, 0.0f};
    // One dollar short: the refusal must leave both the money and her commitment as they were.
    G().money = 249;
    Confirm(id);
    EXPECT_EQ(phoneState.notice, "REL_NO_CASH");
    EXPECT_EQ(her.commitment, 0u);
    EXPECT_EQ(G().money, 249);

    // What the player saw on the page is no longer so.
    phoneOpen = 1;
    // The page claims she is engaged while her record still says 0. The mismatch stops the step
    // before any money is taken, so a confirmation cannot act on a state the player did not see.
    phoneState.commitmentSnapshot = 1;
    HandleRelationshipAction(Player());
    EXPECT_EQ(phoneState.notice, "PHONE_UNAVAILABLE");

    // Exactly the price is enough, and 250 goes to 0.
    G().money = 250;
    Confirm(id);
    EXPECT_EQ(G().money, 0);
    EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_ENGAGED));
    // The World's clock has not moved from 200000, so the stamp is 200001.
    EXPECT_EQ(her.engagedAt, kNow + 1);
    EXPECT_EQ(LastMail().text, "REL_MAIL_ENGAGED");
    // Acceptance closes the phone, and her answer comes as a subtitle over the street.
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(subtitle.text, "REL_PROPOSAL_YES");
    EXPECT_EQ(RelationshipStatusKey(her), "REL_ENGAGED");
}

// Books, calls off and books again with the same confirmed step. It starts from an engaged woman,
// because the commitment is what turns the step from a proposal into a booking.
TEST_F(RomanceTest, BookingPicksTheVenueNearestThePlayerFromEitherPlace) {
    int32_t slot = PlaceHer();
    PersonRecord& her = Person(slot);
    const uint32_t id = her.id;
    her.commitment = COMMIT_ENGAGED;
    her.engagedAt = kNow;

    // One dollar under the price of 500 must leave no appointment behind, not even an unpaid one.
    G().money = 499;
    Confirm(id);
    EXPECT_EQ(phoneState.notice, "REL_NO_CASH");
    EXPECT_TRUE(world.appointments.empty());

    // At the origin the Zero venue in San Fierro (2244 m) is nearer than
    // Come-A-Lot (2272 m) and Grove Street (3012 m).
    G().money = 500;
    Confirm(id);
    EXPECT_EQ(G().money, 0);
    EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_BOOKED));
    EXPECT_EQ(her.ceremonyVenue, 2u);
    ASSERT_EQ(world.appointments.size(), 1u);
    const Appointment& zero = world.appointments[0];
    EXPECT_EQ(zero.personId, id);
    EXPECT_EQ(zero.activity, 3u);
    EXPECT_EQ(zero.x, -2240.0f);
    EXPECT_EQ(zero.y, 128.0f);
    // The couple has 30 seconds until the start and then a grace of 600000 ms, which is ten
    // minutes.
    EXPECT_EQ(zero.msUntilStart, 30000u);
    EXPECT_EQ(zero.graceMs, 600000u);
    EXPECT_EQ(LastMail().text, "REL_MAIL_CEREMONY");
    EXPECT_EQ(statusMessage, "REL_CEREMONY_MAP");
    // True although the player still stands at the origin, 2244 m away: the question is whether
    // the booked appointment lies at the venue noted in her record, not where the couple is.
    EXPECT_TRUE(IsAtCeremonyVenue(world, her));

    // Called off: engaged again, the appointment cancelled.
    Confirm(id);
    // The page for a booked woman offers the way back, so the same step that booked the ceremony
    // now cancels it and clears the venue.
    EXPECT_EQ(phoneState.notice, "REL_CANCELLED");
    EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_ENGAGED));
    EXPECT_EQ(her.ceremonyVenue, 0u);
    EXPECT_EQ(world.appointments[0].state, static_cast<uint32_t>(APPT_CANCELLED));
    EXPECT_EQ(LastMail().text, "REL_MAIL_POSTPONED");

    // Beside Grove Street the Grove venue is the nearest.
    MoveCouple(slot, 2400.0f, -1700.0f);
    G().money = 750;
    Confirm(id);
    // The couple is about 96 m from the Grove venue, 95 m in x and 12 m in y. Booking costs the
    // full 500 again, so 750 leaves 250.
    EXPECT_EQ(G().money, 250);
    EXPECT_EQ(her.ceremonyVenue, 1u);
    // The first entry now carries the new place and is scheduled again, so code that holds on to a
    // cancelled appointment may find it live once more.
    EXPECT_EQ(world.appointments[0].x, 2495.0f);
    EXPECT_EQ(world.appointments[0].y, -1688.0f);
    EXPECT_EQ(world.appointments[0].state, static_cast<uint32_t>(APPT_SCHEDULED));
}

// Adds to the romance scene a bride whose ceremony is paid for and booked at venue 1, with the
// couple still at the origin. Tests start it through Begin without travelling there.
class CeremonyTest : public RomanceTest {
protected:
    void SetUp() override {
        RomanceTest::SetUp();
        slot_ = PlaceHer();
        id_ = Person(slot_).id;
        Person(slot_).commitment = COMMIT_ENGAGED;
        Person(slot_).engagedAt = kNow;
        // Today's plan is made: no plan mail of hers comes during the scene.
        Person(slot_).lastActivityDay = static_cast<uint32_t>(kNow / 1440 + 1);
        // The money is passed as a variable that the booking reduces, separate from the player's
        // own. Exactly 500 must end at 0, and the assertion stops the test if there is no booking
        // for Begin to use.
        int64_t money = 500;
        ASSERT_TRUE(PlanCeremony(world, id_, money, 1, true));
        EXPECT_EQ(money, 0);
    }
    // The couple meets at the venue: the ceremony starts as the activity of
    // her booked appointment.
    bool Begin() { return StartActivity(world.appointments.at(0), RefOf(slot_), id_); }
    // Minus one marks that no ped is placed yet; SetUp fills both fields before a test body runs.
    int32_t slot_ = -1;
    uint32_t id_ = 0;
};

// Checks each stage about 100 ms before and after its change: CJ's vow comes at 4500 ms, hers at
// 9500 and the wedding at 15000. The bride stays merely booked until the last of them.
TEST_F(CeremonyTest, TheVowsFollowEachOtherAndEndInMarriage) {
    // CJ's late wife does not stand in the way of a new marriage.
    PersonRecord& late = AddPersonRecord(world, 1);
    // Apart from being dead she would count as a rival on both commitment and level, so this
    // record shows that the marriage check passes over the dead.
    late.alive = 0;
    late.commitment = COMMIT_MARRIED;
    late.partnerSince = 10;
    late.engagedAt = 10;
    late.marriedAt = 11;
    late.romanceLevel = 3;
    EXPECT_EQ(RelationshipStatusKey(late), "REL_BEREAVED");
    // Taken before the ceremony begins, so that all the limits below count from one moment and do
    // not add up the frames spent between them.
    const uint32_t start = host::OsTickCount();
    ASSERT_TRUE(Begin());
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    EXPECT_EQ(activityState.stage, static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    EXPECT_TRUE(LogHas("REL ceremony started identity=" + std::to_string(id_)));
    EXPECT_EQ(statusMessage, "REL_CEREMONY_STAY");
    EXPECT_EQ(subtitle.text, "REL_VOW_START");
    EXPECT_NE(PedIn(slot_).primaryTasks[3], 0u);  // she attends CJ

    RunUntil(start, 4400);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    RunUntil(start, 4600);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_VOW_PLAYER));
    EXPECT_EQ(subtitle.speaker, "CJ");
    EXPECT_EQ(subtitle.text, "REL_VOW_CJ");
    RunUntil(start, 9400);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_VOW_PLAYER));
    RunUntil(start, 9600);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_VOW_PARTNER));
    EXPECT_EQ(subtitle.text, "REL_VOW_PARTNER");
    RunUntil(start, 14900);
    // Her own vow is running but nothing is settled yet. Stopping here would leave her booked, not
    // married.
    EXPECT_EQ(Person(slot_).commitment, static_cast<uint32_t>(COMMIT_BOOKED));
    RunUntil(start, 15100);

    PersonRecord& her = Person(slot_);
    EXPECT_EQ(CeremonyStage(), 0u);
    EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_MARRIED));
    EXPECT_EQ(her.ceremonyVenue, 0u);
    EXPECT_EQ(her.marriedAt, world.clock + 1);
    // The wedding adds 8 to the affinity of 80 that Partner gave her.
    EXPECT_EQ(her.affinity, 88);
    // The marriage also closes the appointment as met and counts one outing for the week, so the
    // ceremony finishes like a kept date.
    EXPECT_EQ(world.appointments[0].state, static_cast<uint32_t>(APPT_MET));
    EXPECT_EQ(LastMail().text, "REL_MAIL_MARRIED");
    EXPECT_EQ(subtitle.text, "REL_WEDDING_DONE");
    EXPECT_TRUE(LogHas("REL married identity=" + std::to_string(id_)));
    EXPECT_EQ(CurrentWeekRecord(world).counters[WEEK_OUTINGS], 1u);
    EXPECT_EQ(RelationshipStatusKey(her), "REL_MARRIED");
    EXPECT_EQ(PedIn(slot_).primaryTasks[3], 0u);  // her task was taken back
}

// The vows are the activity's stages: a provocation of the bride is taken
// by the activity without effect (no argument ends the outing, no meeting is
// cancelled), and a talk choice does not cut her vow line.
TEST_F(CeremonyTest, ProvokingTheBrideOrTalkingDuringTheVowsChangesNothing) {
    Appointment& ceremony = world.appointments.at(0);
    ceremony.state = APPT_DUE;  // the couple met at the venue after the countdown
    ceremony.msUntilStart = 0;
    const uint32_t start = host::OsTickCount();
    ASSERT_TRUE(Begin());
    // No pair talk takes the bride away from her vows either.
    EXPECT_FALSE(IsPedIdleOrPartner(PedRefAddress(Pool(), RefOf(slot_)), id_));
    // The provoke key acts on the focused person, so the focus key is held for a second first. The
    // assertion on the target matters: with nobody in focus the press would change nothing for the
    // wrong reason.
    HoldFocusKey(true);
    RunUntil(start, 1000);
    ASSERT_EQ(focusTarget.identity, id_);
    Press(CTRL_PROVOKE);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    // 5000 ms falls within CJ's vow, which runs from 4500 to 9500, so the subtitle must still be
    // his after the press and the talk choice.
    RunUntil(start, 5000);
    ASSERT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_VOW_PLAYER));
    Press(CTRL_PROVOKE);
    OnActivityTalk(0);  // the phone's catch-up choice
    EXPECT_EQ(subtitle.speaker, "CJ");
    EXPECT_EQ(subtitle.text, "REL_VOW_CJ");
    EXPECT_EQ(activityState.talkTotal, 0u);

    PersonRecord& her = Person(slot_);
    EXPECT_EQ(activityState.partner, id_);
    EXPECT_EQ(her.anger, 0u);
    EXPECT_EQ(her.grievance, 0u);
    EXPECT_EQ(her.flags & kFlagArgued, 0u);
    // The appointment must stay due. A cancelled one would put the wedding off although the vows
    // went on.
    EXPECT_EQ(ceremony.state, static_cast<uint32_t>(APPT_DUE));
    EXPECT_FALSE(LogHas("ACT released identity=" + std::to_string(id_) + " activity=3 failed=1"));
    RunUntil(start, 15100);
    EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_MARRIED));
    EXPECT_EQ(ceremony.state, static_cast<uint32_t>(APPT_MET));
    EXPECT_EQ(subtitle.text, "REL_WEDDING_DONE");

    // Once the ceremony is over the same key reaches her as a street action.
    Pass(kQuietMs);
    // The counterpart to the presses above: now that no activity takes the key, it produces a
    // street line, which shows the key itself was working.
    Press(CTRL_PROVOKE);
    EXPECT_EQ(WalkSocialLines().size(), 1u);
    HoldFocusKey(false);
}

// Spoils a running ceremony in four ways, and each must send the bride back to engaged within one
// frame. The scene is mended and booked anew between cases.
TEST_F(CeremonyTest, AnInterruptionPutsTheWeddingOff) {
    struct Case {
        const char* name;
        void (*spoil)(int32_t slot);
    };
    const Case cases[] = {
        {"CJ draws a knife",
         [](int32_t) {
             // Both writes are needed: the weapon has to lie in slot 1, and slot 1 has to be the
             // one in hand.
             PedIn(G().playerIndex).weapons[1] = 4;
             PedIn(G().playerIndex).currentWeaponSlot = 1;
         }},
        {"she walks 9 m off",
         [](int32_t slot) {
             PedIn(slot).position = host::HostVec3{0.0f, 9.0f, 0.0f};
         }},
        {"she is hurt to death", [](int32_t slot) { PedIn(slot).health = 0.0f; }},
        {"CJ goes indoors", [](int32_t) { PedIn(G().playerIndex).area = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Begin());
        // The ceremony must survive undisturbed frames first, or the case would pass without its
        // own cause.
        sim::RunFrames(2);
        ASSERT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
        c.spoil(slot_);
        sim::RunFrames(1);
        PersonRecord& her = Person(slot_);
        EXPECT_EQ(CeremonyStage(), 0u);
        EXPECT_EQ(her.commitment, static_cast<uint32_t>(COMMIT_ENGAGED));
        EXPECT_EQ(her.ceremonyVenue, 0u);
        EXPECT_EQ(world.appointments[0].state, static_cast<uint32_t>(APPT_CANCELLED));
        EXPECT_EQ(statusMessage, "REL_CEREMONY_INTERRUPTED");

        // Back as it was, booked again for the next case.
        PedIn(G().playerIndex).weapons[1] = 0;
        PedIn(G().playerIndex).currentWeaponSlot = 0;
        PedIn(G().playerIndex).area = 0;
        PedIn(slot_).position = host::HostVec3{0.0f, 3.0f, 0.0f};
        PedIn(slot_).health = 100.0f;
        // The person record keeps its own health beside the ped's. Both are restored, so that the
        // next case starts with a living bride.
        her.health = 100.0f;
        // A frame passes before the new booking, so the running checks see the mended scene and
        // not the spoiled one.
        sim::RunFrames(1);
        int64_t money = 500;
        ASSERT_TRUE(PlanCeremony(world, id_, money, 1, true));
    }
}

// Ending the activity from outside differs from an interruption: the ceremony stops and her task
// is taken back, but she stays booked and does not fall back to engaged.
TEST_F(CeremonyTest, EndingTheActivityEndsTheCeremonyAndTakesHerTaskBack) {
    ASSERT_TRUE(Begin());
    sim::RunFrames(2);
    ASSERT_NE(PedIn(slot_).primaryTasks[3], 0u);
    ReleaseActivity(true);  // the phone's stop, or a reset of the running state
    EXPECT_EQ(CeremonyStage(), 0u);
    EXPECT_EQ(PedIn(slot_).primaryTasks[3], 0u);
    // Sixteen seconds is more than the fifteen the vows take, so a ceremony still counting in the
    // background would show itself here.
    sim::AdvanceTicks(16000);
    sim::RunFrames(1);
    EXPECT_EQ(Person(slot_).commitment, static_cast<uint32_t>(COMMIT_BOOKED));  // no wedding without the ceremony
}

// Tries the start with the bride too far off, with the appointment away from its venue, and
// without an activity. The last Begin that succeeds is the control.
TEST_F(CeremonyTest, TheCeremonyStartsOnlyWithTheBrideBeside) {
    PedIn(slot_).position = host::HostVec3{0.0f, 7.0f, 0.0f};
    EXPECT_FALSE(Begin());
    EXPECT_EQ(statusMessage, "REL_NEARBY");
    EXPECT_EQ(CeremonyStage(), 0u);
    // A refused start must not leave the activity half open. It is released as not failed, with no
    // partner held, and so the next Begin can work.
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_TRUE(LogHas("ACT released identity=" + std::to_string(id_) + " activity=3 failed=0"));
    PedIn(slot_).position = host::HostVec3{0.0f, 3.0f, 0.0f};
    // Without the booked appointment at its venue there is no ceremony: the
    // planned walk starts instead.
    world.appointments[0].x = 2495.0f + 101.0f;
    statusMessage.clear();
    EXPECT_TRUE(Begin());
    EXPECT_EQ(CeremonyStage(), 0u);
    EXPECT_EQ(statusMessage, "ACT_BEGIN_HINT");
    ReleaseActivity(false);
    // The venue accepts an appointment 99 m off its centre and refuses one at 101 m, which puts
    // the limit between the two.
    world.appointments[0].x = 2495.0f + 99.0f;
    EXPECT_TRUE(Begin());
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    // The ceremony opens only as the bride's own activity.
    ReleaseActivity(false);
    // No activity is running after the release, so the direct call is refused even though she is
    // beside him and still booked.
    EXPECT_FALSE(StartCeremony(RefOf(slot_), id_));
    EXPECT_EQ(CeremonyStage(), 0u);
}

// Gives the pass one record per case and checks what it mends. The rows show what wins over what:
// a marriage outlasts both lost romance and a block, while an engagement survives neither.
TEST_F(RomanceTest, TheSecondlyPassKeepsCommitmentsConsistent) {
    struct Case {
        const char* name;
        uint32_t level;
        uint32_t commitment;
        uint64_t partnerSince;
        uint8_t alive;
        uint32_t blocked;
        uint32_t expectCommitment;
        uint64_t expectSince;
    };
    const Case cases[] = {
        {"a new partner gets her day", 3, 0, 0, 1, 0, 0, kNow + 1},
        {"a dead partner does not", 3, 0, 0, 0, 0, 0, 0},
        {"a former partner is cleared", 2, 0, 5000, 1, 0, 0, 0},
        {"an engagement without romance breaks", 2, 1, 5000, 1, 0, 0, 0},
        {"a blocked fiancee breaks it", 3, 1, 5000, 1, 1, 0, 0},
        {"an engaged partner stays", 3, 1, 5000, 1, 0, 1, 5000},
        {"a booking without its appointment is postponed", 3, 2, 5000, 1, 0, 1, 5000},
        {"a married woman is left alone", 0, 3, 5000, 1, 1, 3, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty World makes the record the only one, so a single frame is enough
        // for the whole pass and no rival affects the outcome.
        world.persons.clear();
        PersonRecord& p = Partner(AddPersonRecord(world, 1));
        p.romanceLevel = c.level;
        p.commitment = c.commitment;
        // The venue is filled in as a real booking would have it, while this test makes no
        // appointment. That gap alone is what turns commitment 2 back into 1.
        p.ceremonyVenue = c.commitment == 2 ? 1 : 0;
        p.partnerSince = c.partnerSince;
        p.engagedAt = c.commitment != 0 ? 6000 : 0;
        p.marriedAt = c.commitment == 3 ? 7000 : 0;
        p.alive = c.alive;
        p.blocked = c.blocked;
        // A full second makes the pass due, and the frame then carries it out.
        sim::AdvanceTicks(1000);
        sim::RunFrames(1);
        EXPECT_EQ(p.commitment, c.expectCommitment);
        EXPECT_EQ(p.partnerSince, c.expectSince);
        if (c.expectCommitment == 0 && c.expectSince == 0) {
            EXPECT_EQ(p.engagedAt, 0u);
        }
    }
}

// The pass visits the partners and commitments only, 64 a frame: in a World
// of 3000 records whose last 130 are new partners, the first frame of the
// pass gives their day to 2871..2934, the second to 2935..2998, the third to
// the last two; a pass that is still running is not started again.
TEST_F(RomanceTest, TheSecondlyPassVisitsTheRomancesOverFrames) {
    world.persons.clear();
    // These 2870 strangers stand before the partners. That 2871 is dated in the first frame shows
    // they use up none of its 16 visits.
    for (int i = 0; i < 2870; ++i) AddPersonRecord(world, 0);
    for (int i = 0; i < 130; ++i) Partner(AddPersonRecord(world, 1)).partnerSince = 0;
    auto since = [](uint32_t id) { return world.persons[id - 1].partnerSince; };
    // 16 partners a frame: 2871..2886, then 2887..2902, ... 2999..3000 in
    // the ninth frame.
    sim::AdvanceTicks(1000);
    sim::RunFrames(1);
    EXPECT_EQ(since(2871), kNow + 1);
    EXPECT_EQ(since(2886), kNow + 1);
    EXPECT_EQ(since(2887), 0u);
    sim::RunFrames(1);
    EXPECT_EQ(since(2902), kNow + 1);
    EXPECT_EQ(since(2903), 0u);
    // Eight frames in all have now visited 128 partners, and 2871 + 128 - 1 is 2998.
    sim::RunFrames(6);
    EXPECT_EQ(since(2998), kNow + 1);
    EXPECT_EQ(since(2999), 0u);
    // Cleared just before the last two are dated, so the flag can only come from the pass noting
    // its own change to be saved.
    worldDirty = 0;
    sim::RunFrames(1);
    EXPECT_EQ(since(3000), kNow + 1);
    EXPECT_NE(worldDirty, 0);
    // A stranger who becomes a partner between passes is visited by the next
    // (first: 100, then 2871..2885, ... 3000 in the ninth frame).
    world.persons[99].romanceLevel = 3;
    // The level was written straight into the record, so the World has to be told; the pass walks
    // the known romances and does not search all records for new ones.
    NotePersonChanged(world, 100);
    world.persons[2999].partnerSince = 0;
    // As many frames as a whole pass takes, but without the second that makes one due. Both zeros
    // must remain, so frames alone do not start it.
    sim::RunFrames(9);
    EXPECT_EQ(since(100), 0u);
    EXPECT_EQ(since(3000), 0u);
    sim::AdvanceTicks(1000);
    sim::RunFrames(1);
    EXPECT_EQ(since(100), kNow + 1);
    // With 100 in front there are 131 romances. Eight frames cover 128 of them, which leaves 3000
    // among the last three.
    EXPECT_EQ(since(3000), 0u);
    sim::RunFrames(8);
    EXPECT_EQ(since(3000), kNow + 1);
}

// Separation wipes the dates of partnership, engagement and marriage together. A date left behind
// would let a later romance skip its waiting time.
TEST_F(RomanceTest, SeparationClearsTheMarriageAndSoursHer) {
    int32_t slot = PlaceHer();
    PersonRecord& her = Person(slot);
    her.commitment = COMMIT_MARRIED;
    her.marriedAt = 150000;
    her.engagedAt = 140000;
    her.grievance = 90;
    Confirm(her.id);
    EXPECT_EQ(phoneState.notice, "REL_SEPARATED");
    EXPECT_EQ(her.commitment, 0u);
    EXPECT_EQ(her.marriedAt, 0u);
    EXPECT_EQ(her.engagedAt, 0u);
    EXPECT_EQ(her.partnerSince, 0u);
    EXPECT_EQ(her.romanceLevel, 0u);
    // Affinity falls by 15, from 80 to 65, while grievance starts at 90 so that its rise meets the
    // cap of 100.
    EXPECT_EQ(her.affinity, 65);
    EXPECT_EQ(her.grievance, 100u);
    EXPECT_EQ(LastMail().text, "REL_MAIL_SEPARATED");
}

// Tests the key and the label side by side. A commitment gives the same text for both, while
// without one the label is finer: levels 2 and 1 share a key but not a label.
TEST_F(RomanceTest, StatusKeysAndLabels) {
    struct Case {
        const char* name;
        uint32_t level;
        uint32_t commitment;
        uint8_t alive;
        int32_t affinity;
        const char* key;
        const char* label;
    };
    // Death is looked at before the state of the marriage, and a marriage counts as cold below
    // affinity 20 or once the level drops under 3.
    const Case cases[] = {
        {"married", 3, 3, 1, 20, "REL_MARRIED", "REL_MARRIED"},
        {"married, cold", 3, 3, 1, 19, "REL_ESTRANGED", "REL_ESTRANGED"},
        {"married, romance gone", 2, 3, 1, 80, "REL_ESTRANGED", "REL_ESTRANGED"},
        {"widowed", 3, 3, 0, 80, "REL_BEREAVED", "REL_BEREAVED"},
        {"booked", 3, 2, 1, 80, "REL_BOOKED", "REL_BOOKED"},
        {"engaged", 3, 1, 1, 80, "REL_ENGAGED", "REL_ENGAGED"},
        {"partner", 3, 0, 1, 80, "REL_PARTNER", "Sevgili"},
        {"level 2", 2, 0, 1, 10, "REL_DATING", "Ilgi duyuyor"},
        {"level 1, a contact", 1, 0, 1, 10, "REL_DATING", "Tanidik"},
        {"tense", 0, 0, 1, -21, "REL_KNOWN", "Araniz gergin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare record outside the World is enough, as both functions take nothing but the
        // person.
        PersonRecord p;
        p.journal = 1;
        p.romanceLevel = c.level;
        p.commitment = c.commitment;
        p.alive = c.alive;
        p.affinity = c.affinity;
        EXPECT_EQ(RelationshipStatusKey(p), c.key);
        EXPECT_EQ(RelationshipStatusLabel(p), c.label);
    }
    PersonRecord stranger;
    EXPECT_EQ(RelationshipStatusLabel(stranger), "Yabanci");
}

// Accepts the plan on the phone and then turns the game clock, because pregnancy is counted in
// minutes of the clock on screen and not in frames.
TEST_F(RomanceTest, APlannedChildIsBornAfterSevenGameDaysOfTheClock) {
    PersonRecord& her = Partner(AddPersonRecord(world, 1));
    her.nightsTogether = 2;
    her.affinity = 70;
    phoneOpen = 1;
    phoneState.page = PAGE_CONTACT;
    phoneState.subTab = TAB_ROMANCE_FAMILY;
    phoneState.selectedId = her.id;
    PhoneEdges select;
    // Stands for one press of select on the family tab, handed straight to the page without the
    // keyboard.
    select.select = true;
    HandlePhonePage(Player(), select);
    EXPECT_EQ(phoneState.notice, "ROMANCE_PLAN_ACCEPTED");
    EXPECT_EQ(her.pregnancy, 1u);
    phoneOpen = 0;

    // The game clock runs ten minutes a frame: 1007 steps are 10070 minutes.
    sim::Screen& screen = sim::ScreenState();
    uint32_t minuteOfDay = screen.hour * 60u + screen.minute;
    // Moves the clock by ten minutes and wraps at midnight, so 23:55 becomes 1445 % 1440 = 5, or
    // 00:05. The count has to come through seven such jumps backwards in the hour.
    auto step = [&] {
        minuteOfDay = (minuteOfDay + 10) % 1440;
        screen.hour = static_cast<uint8_t>(minuteOfDay / 60);
        screen.minute = static_cast<uint8_t>(minuteOfDay % 60);
        sim::RunFrames(1);
    };
    // Seven days are 7 * 1440 = 10080 minutes. After 1007 steps the count is ten short, and the
    // next step brings the birth.
    for (int i = 0; i < 1007; ++i) step();
    EXPECT_EQ(her.pregnancy, 1u);
    EXPECT_EQ(her.pregnancyMinutes, 10070u);
    step();
    EXPECT_EQ(her.pregnancy, 2u);
    EXPECT_EQ(her.pregnancyMinutes, 10080u);
    EXPECT_EQ(statusMessage, "ROMANCE_BIRTH");
}

}  // namespace
