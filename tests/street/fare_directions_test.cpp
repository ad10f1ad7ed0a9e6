/*
 * Plays side requests, in which a stranger asks CJ for travel money (kind 2) or for the way (kind
 * 1), from the offer to its end. A test places a stranger, has OfferSideRequest put the question,
 * then greets through the simulated keys so that running frames carry the answer. sideRequest
 * holds the open request, and its asker is 0 when there is none. Outcomes are read from the
 * subtitle, the status message, the log, the money on both sides and the person's record.
 */
#include "street/fare_directions.h"

#include <string>

#include "street_scene.h"
#include "runtime/status_banner.h"
#include "world/households.h"

namespace {

// The helpers build on each other in order: PlaceStranger gives a ped its identity, Offer opens a
// request, and GreetByKey then has something to answer.
class FareDirectionsTest : public StreetScene {
protected:
    // Empty once the subtitle has run out, so text left over in subtitle.text cannot pass for a
    // line on screen.
    static std::string Said() { return SubtitleShowing(host::OsTickCount()) ? subtitle.text : std::string(); }
    // A stranger `y` metres ahead whose identity is `id` (the World holds
    // id - 1 persons before it).
    int32_t PlaceStranger(float y, uint32_t id = 1) {
        while (world.persons.size() + 1 < id) AddPersonRecord(world, 0);
        // The padding above makes the next new record the one numbered id: for 14, thirteen
        // records go into an empty world. It cannot lower the count, so a world that already holds
        // id persons or more fails the check below.
        int32_t slot = Place(0, y);
        // Frames must run before the identity is read, because the registration pass that binds
        // one happens in them.
        sim::RunFrames(20);
        EXPECT_EQ(IdOf(slot), id);
        ambientState.nextAmbientTick = host::OsTickCount() + 600000;  // no ambient line in between
        return slot;
    }
    static bool Offer(uint32_t kind) { return OfferSideRequest(Pool(), Player(), kind); }
    // CJ greets the focused asker.
    static void GreetByKey() {
        // The focus key goes down a frame before the greeting, so the press finds the asker
        // already focused.
        HoldFocusKey(true);
        sim::RunFrames(1);
        Press(CTRL_GREET);
        HoldFocusKey(false);
        sim::RunFrames(1);
    }
    static size_t LogCount(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : sim::MainLogTexts()) n += line == text ? 1 : 0;
        return n;
    }
};

// The opening line by HashMix32(identity) mod 3: 1 -> 1, 2 -> 0, 14 -> 2.
TEST_F(FareDirectionsTest, TheOpeningLineFollowsTheAskersHash) {
    struct Case {
        uint32_t id;
        uint32_t kind;
        const char* line;
    };
    const Case cases[] = {
        {1, 2, "Vardiyaya yetismem lazim ama yol param eksik. 20 dolar yardim eder misin?"},
        {2, 2, "Dostum, cuzdanimi evde unutmusum. Otobus icin 20 dolar verebilir misin?"},
        {14, 2, "Eve donmem gerekiyor. Bilet icin 20 dolarim eksik, el atar misin?"},
        {1, 1, "Bir dakikani alabilir miyim? Yolumu kaybettim galiba."},
        {2, 1, "Hey dostum, buraya yabanciyim. Bir yer sorabilir miyim?"},
        {14, 1, "Buralari biliyor musun? Bir yere nasil gidecegimi soracaktim."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("identity " + std::to_string(c.id) + " kind " + std::to_string(c.kind));
        // Identities start from 1 again in each case; without this the fourth case could not get
        // identity 1 after 14 was used.
        Restart();
        int32_t slot = PlaceStranger(5.0f, c.id);
        ASSERT_TRUE(Offer(c.kind));
        EXPECT_EQ(Said(), c.line);
        EXPECT_EQ(sideRequest.asker, c.id);
        EXPECT_EQ(statusMessage, "Yakininda yardim isteyen biri var. ALT ile odaklan, G ile konus.");
        EXPECT_EQ(LastLogText(), "SIDE offered kind=" + std::to_string(c.kind) + " identity=" + std::to_string(c.id));
        // Slot 3 holds the Attend task that keeps the asker waiting. Its presence is asserted
        // first because the next line reads the task's kind.
        ASSERT_NE(PedIn(slot).primaryTasks[3], 0u);
        EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Attend);
    }
}

TEST_F(FareDirectionsTest, AnAskerStandsThreeToTwentyFiveMetresAway) {
    struct Case {
        float y;
        bool offered;
    };
    // Both ends belong to the range: exactly 3 and exactly 25 metres are accepted, a tenth of a
    // metre outside either is not.
    const Case cases[] = {{2.9f, false}, {3.0f, true}, {25.0f, true}, {25.1f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Restart();
        PlaceStranger(c.y);
        EXPECT_EQ(Offer(2), c.offered);
        EXPECT_EQ(sideRequest.asker, c.offered ? 1u : 0u);
    }
}

TEST_F(FareDirectionsTest, TheFareIsPaidWithTwentyDollarsOrDeclined) {
    struct Case {
        const char* what;
        int32_t money;
        int16_t askerCash;
        bool paid;
    };
    // The asker's cash is a 16-bit signed number, at most 32767. 32747 + 20 just reaches that,
    // while 32748 + 20 would overflow, so the fare is declined although CJ has the money. A debt
    // counts as 0 before the 20 is added: -5 becomes 20, not 15.
    const Case cases[] = {
        {"19 dollars", 19, 0, false},
        {"20 dollars", 20, 0, true},
        {"an asker with 32747", 500, 32747, true},
        {"an asker with 32748", 500, 32748, false},
        {"an asker in debt", 500, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceStranger(4.0f);
        PedIn(slot).cash = c.askerCash;
        G().money = c.money;
        // Set to zero so that the 4 expected after payment is the reward for this request alone.
        world.honor = 0;
        ASSERT_TRUE(Offer(2));
        Pass(kQuietMs);
        GreetByKey();
        // The request closes on either outcome; a declined fare does not leave it open for a
        // second try.
        EXPECT_EQ(sideRequest.asker, 0u);
        EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);  // the wait is taken back
        PersonRecord& person = Person(slot);
        if (c.paid) {
            EXPECT_EQ(G().money, c.money - 20);
            EXPECT_EQ(PedIn(slot).cash, (c.askerCash < 0 ? 0 : c.askerCash) + 20);
            EXPECT_EQ(statusMessage, "Yol parasi icin 20 dolar verdin.");
            EXPECT_EQ(Said(), "Cok sag ol CJ! Ben " + BuildFamilyView(person)[0].name + ". Yetismemi sagladin.");
            // Each kind completed sets the bit of its own number: 1 << 2 = 4 for the fare.
            EXPECT_EQ(person.helpBits, 4u);
            EXPECT_EQ(person.affinity, 18);
            EXPECT_EQ(world.honor, 4);
            EXPECT_EQ(LogCount("SIDE completed identity=1"), 1u);
        } else {
            EXPECT_EQ(G().money, c.money);
            EXPECT_EQ(PedIn(slot).cash, c.askerCash);
            EXPECT_EQ(Said(), "Sorun degil dostum. Belki baska biri yardimci olur.");
            EXPECT_EQ(person.helpBits, 0u);
            EXPECT_EQ(world.honor, 0);
        }
        EXPECT_TRUE(WalkSocialLines().empty());  // the greeting went to the request
    }
}

TEST_F(FareDirectionsTest, DirectionsTakeTwoGreetingsAndAFareIsAskedOnce) {
    int32_t slot = PlaceStranger(4.0f);
    G().money = 100;
    ASSERT_TRUE(Offer(1));
    Pass(kQuietMs);
    GreetByKey();
    EXPECT_EQ(Said(), "Ana yola cikmam gerekiyor. Su tabelalari takip etsem olur mu?");
    // The first greeting only moves the conversation on; the asker stays set until the second one.
    EXPECT_EQ(sideRequest.answered, 1u);
    Pass(kQuietMs);
    GreetByKey();
    PersonRecord& person = Person(slot);
    EXPECT_EQ(Said(),
              "Tabelalari takip edecegim. Ben " + BuildFamilyView(person)[0].name + ". Sag ol CJ, iyi ki sordum.");
    EXPECT_EQ(sideRequest.asker, 0u);
    EXPECT_EQ(person.helpBits, 2u);
    EXPECT_EQ(LogCount("SIDE completed identity=1"), 1u);
    // A third greeting is an ordinary one.
    Pass(kQuietMs);
    GreetByKey();
    EXPECT_EQ(LogCount("SIDE completed identity=1"), 1u);
    EXPECT_EQ(WalkSocialLines().size(), 1u);
    // The fare is asked of CJ once; the way may not be asked again. (The
    // greeting held the person still for a while.)
    Pass(8000);
    // The person must be free of the hold before the next offers, or the fare could be refused for
    // that reason.
    ASSERT_EQ(PedIn(slot).primaryTasks[3], 0u);
    // Refused because the person already got directions: the fare offer right after it succeeds
    // with the same ped in the same place.
    EXPECT_FALSE(Offer(1));
    ASSERT_TRUE(Offer(2));
    Pass(kQuietMs);
    GreetByKey();
    // Only the fare cost anything: 100 - 20, with nothing taken for the directions.
    EXPECT_EQ(G().money, 80);
    // Bit 1 from the directions and bit 2 from the fare: 2 + 4 = 6.
    EXPECT_EQ(person.helpBits, 6u);
    Pass(kQuietMs);
    EXPECT_FALSE(Offer(2));
}

TEST_F(FareDirectionsTest, InSanFierroTheQuestionIsAboutTheCity) {
    // CJ is moved before the stranger is placed, so both are in the western city when the frames
    // run. PlaceStranger is not used because it places at x 0.
    PedIn(G().playerIndex).position.x = -1500.0f;
    int32_t slot = Place(-1500.0f, 4.0f);
    sim::RunFrames(20);
    ASSERT_NE(IdOf(slot), 0u);
    ambientState.nextAmbientTick = host::OsTickCount() + 600000;
    G().cameraPosition.x = -1500.0f;
    ASSERT_TRUE(Offer(1));
    // The city is recorded when the request is offered, and the reply to the greeting is chosen to
    // match.
    EXPECT_EQ(sideRequest.inSanFierro, 1);
    Pass(kQuietMs);
    GreetByKey();
    EXPECT_EQ(Said(), "San Fierro'ya yeni geldim. Tabelalari takip edersem ana yola cikar miyim?");
}

TEST_F(FareDirectionsTest, LeavingTheAskerEndsTheRequestWithoutThanks) {
    struct Case {
        const char* what;
        void (*change)(int32_t slot);
    };
    // Each change breaks one condition of an open request. The lambdas capture nothing, so they
    // fit the plain function pointer.
    const Case cases[] = {
        {"indoors", [](int32_t) { PedIn(G().playerIndex).area = 3; }},
        {"100 m away", [](int32_t slot) { PedIn(slot).position.y = 100.5f; }},
        {"angry", [](int32_t slot) { Person(slot).anger = 40; }},
        {"out of time", [](int32_t) { sim::AdvanceTicks(150001); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceStranger(4.0f);
        ASSERT_TRUE(Offer(2));
        // The request has to survive some ordinary frames first, so that its end can be put down
        // to the change.
        sim::RunFrames(10);
        ASSERT_EQ(sideRequest.asker, 1u);
        c.change(slot);
        sim::RunFrames(1);
        EXPECT_EQ(sideRequest.asker, 0u);
    }
}

}  // namespace
