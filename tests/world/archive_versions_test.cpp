// Reading every archive version and writing version 18: the golden files of
// tests/world/fixtures (one per version), the upgrades of older files, and
// round trips of whole Worlds.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "world_builders.h"
#include "world/archive.h"

namespace {

// Checks the archive reader and writer mainly through the text they exchange. Fixture loads the
// raw bytes of a stored file, ReadArchive turns them into a World, and Write turns a World back
// into a string, so two Worlds can be compared as whole files without comparing their fields.
// Single fields are checked where an old file makes the reader derive or fill in a value. The
// tests share no state and each builds its own Worlds, but they depend on the exact contents of
// the fixtures and of the sample builders.
std::string Fixture(int version) {
    char name[16];
    std::snprintf(name, sizeof(name), "v%02d.arc", version);
    // The folder is found from this source file's own path, so the fixtures must stay beside it.
    // Binary mode keeps the line ends as stored, and a file that can't be opened gives an empty
    // string, not an error.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Write(const World& w, ArchiveLineEnd lineEnd = ArchiveLineEnd::Lf) {
    std::string out;
    WriteArchive(w, out, lineEnd);
    return out;
}

TEST(ArchiveVersions, EveryVersionReadsAndIsStableAfterOneRound) {
    for (int version = 1; version <= 18; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::string text = Fixture(version);
        // rfind from position 0 tests only the start of the text. The line end belongs to the
        // match: without it "MIREVALE 1" would also accept a version 18 file.
        ASSERT_EQ(text.rfind("MIREVALE " + std::to_string(version) + "\n", 0), 0u);
        World w = ReadArchive(text);
        std::string once = Write(w);
        EXPECT_EQ(once.rfind("MIREVALE 18\n", 0), 0u);
        // An old file can't equal its rewritten form, whose header now says 18, so stability is
        // judged from the first rewrite to the second.
        EXPECT_EQ(Write(ReadArchive(once)), once);
    }
}

TEST(ArchiveVersions, VersionEighteenIsWrittenBackByteForByte) {
    std::string golden = Fixture(18);
    EXPECT_EQ(Write(ReadArchive(golden)), golden);
    // This ties the sample World to the golden file: a change to the builder or to the written
    // format needs a new v18.arc.
    EXPECT_EQ(Write(world_builders::SampleWorld()), golden);
}

TEST(ArchiveVersions, VersionOneAndTwoTakeTheirDefaults) {
    World v1 = ReadArchive(Fixture(1));
    ASSERT_EQ(v1.persons.size(), 3u);
    const PersonRecord& p = v1.persons[0];
    EXPECT_EQ(p.meetings, 3u);
    EXPECT_EQ(p.knowledge, 1u);
    EXPECT_EQ(p.encounters, 3u);
    EXPECT_EQ(p.familiarity, 0u);
    EXPECT_EQ(p.journal, 0);
    // These four don't start at 0: a person from a version 1 file reads as alive, at full health,
    // with -1 for model and ped type.
    EXPECT_EQ(p.health, 100.0f);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.model, -1);
    EXPECT_EQ(p.pedType, -1);
    EXPECT_EQ(p.householdKind, 0u);  // not the constructor's choice: absent fields read as 0
    EXPECT_EQ(v1.persons[1].knowledge, 0u);
    EXPECT_EQ(v1.persons[1].female, 1);
    EXPECT_TRUE(v1.appointments.empty() && v1.connections.empty() && v1.mailbox.empty());
    EXPECT_EQ(v1.nextMessageId, 1u);
    EXPECT_EQ(v1.nextIncidentId, 1u);
    EXPECT_EQ(v1.nextStoryId, 1u);

    World v2 = ReadArchive(Fixture(2));
    EXPECT_EQ(v2.persons[0].model, 7);
    // Comparing the bits makes a decimal that is parsed to a neighbouring float fail.
    EXPECT_EQ(std::bit_cast<uint32_t>(v2.persons[0].position[0]), std::bit_cast<uint32_t>(2491.37f));
    EXPECT_EQ(v2.persons[0].knowledge, 1u);  // from the meetings
    EXPECT_EQ(v2.persons[0].encounters, 2u);
}

TEST(ArchiveVersions, JournalAndHelpUpgradesOfOlderFiles) {
    World v3 = ReadArchive(Fixture(3));
    struct Expect {
        uint32_t knowledge, familiarity, journal, encounters;
    };
    // One row for each person, in the order of the struct's fields. The lowest bit of knowledge
    // goes with the encounters: 7 has it with 4 encounters, 6 lacks it with 0, and 1 has it with
    // 1.
    const Expect expected[] = {{7, 2, 1, 4}, {6, 2, 0, 0}, {1, 0, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("person " + std::to_string(i + 1));
        const PersonRecord& p = v3.persons[i];
        EXPECT_EQ(p.knowledge, expected[i].knowledge);
        EXPECT_EQ(p.familiarity, expected[i].familiarity);
        EXPECT_EQ(p.journal, expected[i].journal);
        EXPECT_EQ(p.encounters, expected[i].encounters);
    }
    // Before version 5 a help meant the battery help.
    World v4 = ReadArchive(Fixture(4));
    EXPECT_EQ(v4.persons[0].helpBits, 1u);
    EXPECT_EQ(v4.persons[1].helpBits, 0u);
    EXPECT_EQ(v4.persons[1].health, 75.5f);
    World v5 = ReadArchive(Fixture(5));
    // helpBits is a mask: the version 4 help above gives bit 0, the one here bit 5.
    EXPECT_EQ(v5.persons[0].helpBits, 32u);
    EXPECT_EQ(v5.persons[1].helpBits, 0u);  // helped 2 but the file says no kind
}

TEST(ArchiveVersions, SectionsAppearWithTheirVersions) {
    World v6 = ReadArchive(Fixture(6));
    ASSERT_EQ(v6.appointments.size(), 1u);
    EXPECT_EQ(v6.appointments[0].activity, 0u);  // a meal before version 11
    EXPECT_EQ(v6.appointments[0].msUntilStart, 3600000u);
    EXPECT_EQ(v6.persons[0].grievance, 40u);

    World v7 = ReadArchive(Fixture(7));
    EXPECT_EQ(v7.honor, 55);
    EXPECT_EQ(v7.savedAt, 1600000000u);
    ASSERT_EQ(v7.connections.size(), 2u);
    EXPECT_EQ(v7.connections[1].kind, 5u);
    EXPECT_EQ(v7.persons[2].familyRoot, 1u);
    EXPECT_EQ(v7.persons[2].familyRole, 5u);
    EXPECT_EQ(v7.persons[0].newsSource, 3u);

    World v11 = ReadArchive(Fixture(11));
    EXPECT_EQ(v11.appointments[0].activity, 3u);
    EXPECT_EQ(v11.clock, 2000u);
    EXPECT_EQ(v11.nextMessageId, 5u);
    EXPECT_EQ(v11.persons[2].routineAssigned, 1);
    EXPECT_EQ(v11.persons[2].socialSpot[1], -600.0f);
    EXPECT_EQ(v11.persons[2].busyUntil, 2100u);
    EXPECT_EQ(v11.persons[0].flags, 4u);
    ASSERT_EQ(v11.mailbox.size(), 2u);
    EXPECT_EQ(v11.mailbox[1].text, "say \"hi\" \\ bye");
    EXPECT_TRUE(v11.mailbox[1].outgoing && v11.mailbox[1].viaCall && !v11.mailbox[1].unread);

    World v15 = ReadArchive(Fixture(15));
    EXPECT_EQ(v15.nextIncidentId, 6u);
    EXPECT_EQ(v15.persons[0].communityOpinion, -40);
    EXPECT_EQ(v15.persons[0].incidentId, 5u);
    EXPECT_EQ(v15.persons[2].lastVehicleHit, 1500u);

    World v16 = ReadArchive(Fixture(16));
    EXPECT_EQ(v16.districtMood[11], -100);
    EXPECT_EQ(v16.weekStats.week, 2u);
    EXPECT_EQ(v16.activeRequest.kind, REQUEST_TALK);
    EXPECT_EQ(v16.activeRequest.partner, 3u);

    World v17 = ReadArchive(Fixture(17));
    EXPECT_EQ(v17.persons[1].commitment, 3u);
    EXPECT_EQ(v17.persons[1].marriedAt, 300u);
    EXPECT_EQ(v17.persons[2].ceremonyVenue, 2u);
    EXPECT_EQ(v17.nextStoryId, 1u);  // stories came with version 18
}

TEST(ArchiveVersions, OlderFilesKeepOneLivingPartnerAtTheTopLevel) {
    World v9 = ReadArchive(Fixture(9));
    // Affinities 40 and 60 alive at level 3, 90 dead at level 3, one at level 1.
    const uint32_t level[] = {2, 3, 2, 1};
    const uint32_t dates[] = {3, 3, 3, 1};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("person " + std::to_string(i + 1));
        EXPECT_EQ(v9.persons[i].romanceLevel, level[i]);
        EXPECT_EQ(v9.persons[i].householdKind, 3u);
        EXPECT_EQ(v9.persons[i].dates, dates[i]);
    }
    // From version 10 the file's values stand.
    World v10 = ReadArchive(Fixture(10));
    // Two partners at level 3 side by side are kept here, where a version 9 file would have lost
    // one.
    EXPECT_EQ(v10.persons[0].romanceLevel, 3u);
    EXPECT_EQ(v10.persons[1].romanceLevel, 3u);
    EXPECT_EQ(v10.persons[1].householdKind, 0u);
}

TEST(ArchiveVersions, ConsequenceKindsGrowWithTheVersion) {
    std::string v12 = Fixture(12);
    // Kind 4 is the newest kind of version 12; kind 5 came with version 13.
    std::string withKind5 = v12;
    // Both strings are 10 characters long, so only the kind changes. If the fixture no longer held
    // this text, find would return npos and replace would throw, failing the test.
    withKind5.replace(withKind5.find("1 4 2 2500"), 10, "1 5 2 2500");
    EXPECT_NO_THROW(ReadArchive(v12));
    EXPECT_EQ(ReadArchive(v12).consequences[1].due, 1000000000u);
    // Caught by hand because the message is checked as well as the type.
    try {
        ReadArchive(withKind5);
        ADD_FAILURE() << "a kind-5 consequence read in version 12";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Corrupt consequence");
    }
    EXPECT_EQ(ReadArchive(Fixture(13)).consequences[0].kind, 5u);
    EXPECT_EQ(ReadArchive(Fixture(14)).consequences[0].kind, 7u);
    EXPECT_EQ(ReadArchive(Fixture(16)).consequences[0].kind, 9u);
}

TEST(ArchiveRoundTrip, EmptyWorldIsElevenLines) {
    World empty = ConstructWorld();
    // A fixed time keeps the expected text constant; it returns as the last number of the WORLD
    // line.
    empty.savedAt = 1712345678;
    std::string text = Write(empty);
    EXPECT_EQ(text,
              "MIREVALE 18\n0\nMEETINGS 0\nWORLD 0 0 1712345678\nLIFE 0 1 0\nMAIL 0\nLATER 0\nCOMMUNITY 1 0\n"
              "BONDS 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nRELATIONSHIPS 0\nSTORIES 0 1 0 0\n");
    World back = ReadArchive(text);
    EXPECT_TRUE(back.persons.empty());
    EXPECT_EQ(back.nextMessageId, 1u);
    EXPECT_EQ(back.nextIncidentId, 1u);
    EXPECT_EQ(back.nextStoryId, 1u);
    EXPECT_EQ(back.savedAt, 1712345678u);
    EXPECT_GE(back.persons.capacity(), kMaxPersons);  // records of a read World never move either
}

TEST(ArchiveRoundTrip, AFreshRecordIsTheFortyOneTokenLine) {
    World w = ConstructWorld();
    AddPersonRecord(w, 0);
    // Set by hand so that the expected line doesn't hang on the kind the constructor chooses.
    w.persons[0].householdKind = 1;
    std::string text = Write(w);
    // The leading 1 on its own line is the person count. The line ends on both sides pin the whole
    // record, so an extra token at either end fails.
    EXPECT_NE(text.find("\n1\n1 0 0 -1 -1 0 0 0 0 100 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0\n"),
              std::string::npos);
}

TEST(ArchiveRoundTrip, CrLfFilesReadAlikeAndFloatsComeBackBitForBit) {
    World w = world_builders::SampleWorld();
    std::string lf = Write(w);
    std::string crlf = Write(w, ArchiveLineEnd::CrLf);
    EXPECT_EQ(crlf.find("\n"), crlf.find("\r\n") + 1);
    // One carriage return for each line of the LF text: none left out, none doubled.
    EXPECT_EQ(std::count(crlf.begin(), crlf.end(), '\r'), std::count(lf.begin(), lf.end(), '\n'));
    World fromCrLf = ReadArchive(crlf);
    EXPECT_EQ(Write(fromCrLf), lf);
    const PersonRecord& c = fromCrLf.persons[2];
    EXPECT_EQ(std::bit_cast<uint32_t>(c.position[0]), std::bit_cast<uint32_t>(-0.1f));
    EXPECT_EQ(std::bit_cast<uint32_t>(c.position[1]), std::bit_cast<uint32_t>(0.000123f));
    EXPECT_EQ(std::bit_cast<uint32_t>(c.position[2]), std::bit_cast<uint32_t>(-5.5e-05f));
    EXPECT_EQ(std::bit_cast<uint32_t>(c.heading), std::bit_cast<uint32_t>(-3.14159274f));
    // Nine significant digits are enough to bring any float back exactly, which is why -0.1f is
    // written with a trailing 1.
    EXPECT_NE(lf.find(" -0.100000001 0.000123000005 -5.50000004e-05 "), std::string::npos);
    // Extra white space of any kind between tokens and blank lines at the end read alike.
    // (Mail lines keep their blanks: those inside a text are the text's.)
    std::string loose;
    std::istringstream lines(lf);
    for (std::string line; std::getline(lines, line);) {
        if (line.find('"') == std::string::npos) {
            // The search resumes 3 characters on, past the inserted blank, tab and blank; resuming
            // any earlier would find the new blank and never end.
            for (size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 3)) {
                line.replace(at, 1, " \t ");
            }
        }
        loose += line + "\n";
    }
    EXPECT_EQ(Write(ReadArchive(loose + "\r\n\n  \n")), lf);
}

TEST(ArchiveRoundTrip, FullWorldsRoundTripAndARecordWithoutRoutineLosesItsPoints) {
    World full = world_builders::FullWorld(300);
    std::string text = Write(full);
    EXPECT_EQ(Write(ReadArchive(text)), text);

    World w = world_builders::SampleWorld();
    w.persons[4].home = {1.0f, 2.0f, 3.0f};  // no LIFE line: routine, activity, outings and flags are 0
    w.persons[4].busyUntil = 77;
    World back = ReadArchive(Write(w));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(back.persons[4].home, (Vec3f{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(back.persons[4].busyUntil, 0u);
    // The first person is the counterpart: its home and busy time do come back.
    EXPECT_EQ(back.persons[0].home, w.persons[0].home);
    EXPECT_EQ(back.persons[0].busyUntil, w.persons[0].busyUntil);
}

}  // namespace
