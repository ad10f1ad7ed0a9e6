// What the reader and the writer refuse, each with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "world_builders.h"
#include "world/archive.h"
#include "world/archive_messages.h"

namespace {

// The fixture is found next to this source file through __FILE__ and read in binary, so its line
// ends arrive unchanged. If it cannot be opened the result is an empty string, which the first
// assertion of ReaderNamesTheFirstBrokenRule catches.
std::string Golden() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "fixtures" / "v18.arc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end and Join puts one LF after each line, so Join(Lines(text)) gives
    // back a text that uses LF and ends with one. A CR would stay at the end of its line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The golden file with token `token` (0-based) of line `line` replaced.
std::string WithToken(size_t line, size_t token, const std::string& value) {
    // The line is split at white space and joined with single spaces. A quoted text with spaces
    // would fall apart and shift the token numbers after it, so message texts are replaced with
    // WithLine. A number past the end makes at() throw std::out_of_range and fails the test; one
    // that is merely wrong changes another token unnoticed.
    std::vector<std::string> lines = Lines(Golden());
    std::vector<std::string> tokens;
    std::istringstream in(lines.at(line));
    for (std::string t; in >> t;) tokens.push_back(t);
    tokens.at(token) = value;
    std::string joined;
    for (const std::string& t : tokens) joined += (joined.empty() ? "" : " ") + t;
    lines[line] = joined;
    return Join(lines);
}

std::string WithLine(size_t line, const std::string& value) {
    std::vector<std::string> lines = Lines(Golden());
    // A value with a line feed in it turns one line into two. The case of two appointments uses
    // that: "MEETINGS 2" followed by a line for person 2 puts a second appointment ahead of the
    // one already there.
    lines.at(line) = value;
    return Join(lines);
}

// Gives the text of the refusal, or "(read)" for a text that was accepted, so both outcomes fit
// one comparison. ArchiveReadError is caught here too, as a std::runtime_error.
std::string ReadMessage(const std::string& text) {
    try {
        ReadArchive(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(read)";
}

// Line numbers (0-based) of the golden file's lines.
enum : size_t {
    kHeader = 0,
    kCount = 1,
    kPerson1 = 2,
    kPerson2 = 3,
    kPerson4 = 5,
    kPerson6 = 7,
    kMeetings = 8,
    kAppointment = 9,
    kWorld = 10,
    kConnection1 = 11,
    kLife = 15,
    kRoutine1 = 16,
    kMail = 18,
    kMessage2 = 20,
    kLater = 21,
    kConsequence1 = 22,
    kCommunity = 24,
    kCommunityLine = 25,
    kBonds = 26,
    kRelationships = 27,
    kRelationship1 = 28,
    kStories = 31,
    kStoryLine = 32,
    kNews1 = 33,
    kSighting1 = 35,
};

TEST(ArchiveRefusals, ReaderNamesTheFirstBrokenRule) {
    // The unchanged file must read and have its 37 lines first; only then does a refusal below
    // come from the one change made to it.
    ASSERT_EQ(ReadMessage(Golden()), "(read)");
    ASSERT_EQ(Lines(Golden()).size(), 37u);
    const std::string golden = Golden();
    const std::string mail769 = "12 3 0 0 49999 1 0 1 \"" + std::string(769, 'a') + "\"";
    // The message shows which check was reached first. 1e39 does not fit a float, whose largest
    // value is about 3.4e38, and fails while the record is parsed: "Corrupt presence record".
    // 30000 parses but lies off the map and fails the later range check: "Invalid presence data".
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Some values are wrong only next to the rest of the golden file. The next message id is 12,
    // so no message may have it yet; with six persons, 7 is nobody. Token 12 of person 4 revives a
    // dead spouse, which gives somebody two living ones. The last sighting loses 4 bytes, " 13"
    // and its LF, and so a whole token; a shorter cut could leave a number that still parses.
    const Case cases[] = {
        {"empty file", "", "Unsupported or corrupt archive"},
        {"magic in lower case", WithToken(kHeader, 0, "mirevale"), "Unsupported or corrupt archive"},
        {"a ninth letter after the magic", WithToken(kHeader, 0, "MIREVALES"), "Unsupported or corrupt archive"},
        {"version 19", WithToken(kHeader, 1, "19"), "Unsupported or corrupt archive"},
        {"version 0", WithToken(kHeader, 1, "0"), "Unsupported or corrupt archive"},
        {"32769 persons", WithToken(kCount, 0, "32769"), "Unsupported or corrupt archive"},
        {"truncated among the persons", golden.substr(0, golden.find("\n4 0 0 20")), "Corrupt person record"},
        {"a line out of place", WithToken(kPerson2, 0, "3"), "Corrupt person record"},
        {"a sign on an unsigned token", WithToken(kPerson1, 2, "-3"), "Corrupt person record"},
        {"a plus sign", WithToken(kPerson1, 2, "+3"), "Corrupt person record"},
        {"meetings past the cap", WithToken(kPerson1, 2, "1000001"), "Corrupt person record"},
        {"sex flag 2", WithToken(kPerson1, 1, "2"), "Corrupt person record"},
        {"present flag 2", WithToken(kPerson1, 11, "2"), "Corrupt presence record"},
        {"a float spelled nan", WithToken(kPerson1, 5, "nan"), "Corrupt presence record"},
        {"a float beyond the type", WithToken(kPerson1, 5, "1e39"), "Corrupt presence record"},
        {"model 312", WithToken(kPerson1, 3, "312"), "Invalid presence data"},
        {"off the map", WithToken(kPerson1, 5, "30000"), "Invalid presence data"},
        {"health 10000.001", WithToken(kPerson1, 9, "10000.001"), "Invalid presence data"},
        {"knowledge 512", WithToken(kPerson1, 13, "512"), "Corrupt social data"},
        {"affinity -101", WithToken(kPerson1, 14, "-101"), "Corrupt social data"},
        {"interaction kind 11", WithToken(kPerson1, 21, "11"), "Corrupt journal data"},
        {"journal without the name", WithToken(kPerson4, 22, "1"), "Journal entry without a learned name"},
        {"robbed 2", WithToken(kPerson1, 23, "2"), "Corrupt encounter memory"},
        {"grievance 101", WithToken(kPerson1, 25, "101"), "Corrupt relationship memory"},
        {"news from person 7 of 6", WithToken(kPerson1, 26, "7"), "Corrupt social news"},
        {"a root of itself", WithToken(kPerson2, 28, "2"), "Corrupt family origin"},
        {"a root that is a relative", WithToken(kPerson6, 28, "2"), "Corrupt family origin"},
        {"role 6", WithToken(kPerson6, 29, "6"), "Corrupt family origin"},
        {"a role without a root", WithToken(kPerson1, 29, "1"), "Corrupt family origin"},
        {"provocations 256", WithToken(kPerson1, 31, "256"), "Corrupt provocation memory"},
        {"feud 2", WithToken(kPerson1, 33, "2"), "Corrupt feud memory"},
        {"more nights counted than dates", WithToken(kPerson1, 38, "1"), "Corrupt household state"},
        {"pregnant past a week", WithToken(kPerson1, 40, "10081"), "Corrupt household state"},
        {"two spouses of one root", WithToken(kPerson6, 29, "3"), "Duplicate relative"},
        {"nine appointments", WithToken(kMeetings, 1, "9"), "Corrupt appointments"},
        {"section word misspelt", WithToken(kMeetings, 0, "MEETING"), "Corrupt appointments"},
        {"an appointment with person 7", WithToken(kAppointment, 0, "7"), "Corrupt appointment"},
        {"appointment state 5", WithToken(kAppointment, 1, "5"), "Corrupt appointment"},
        {"two appointments with one person", WithLine(kMeetings, "MEETINGS 2\n2 1 0 0 0 0 0 0"),
         "Duplicate appointment"},
        {"activity 4", WithToken(kAppointment, 7, "4"), "Corrupt activity"},
        {"saved in 2100 and a second", WithToken(kWorld, 3, "4102444801"), "Corrupt world state"},
        {"honor 101", WithToken(kWorld, 1, "101"), "Corrupt world state"},
        {"65537 connections", WithToken(kWorld, 2, "65537"), "Corrupt world state"},
        {"a pair the wrong way round", WithLine(kConnection1, "2 1 6"), "Corrupt connection"},
        {"a pair twice", WithLine(kConnection1 + 1, "1 2 5"), "Corrupt connection"},
        {"connection kind 7", WithToken(kConnection1, 2, "7"), "Corrupt connection"},
        {"a clock past the cap", WithToken(kLife, 1, "1000000001"), "Corrupt social world"},
        {"next message id 0", WithToken(kLife, 2, "0"), "Corrupt social world"},
        {"more routines than persons", WithToken(kLife, 3, "7"), "Corrupt social world"},
        {"one routine twice", WithToken(kRoutine1 + 1, 0, "1"), "Corrupt routine"},
        {"routine flags 256", WithToken(kRoutine1, 14, "256"), "Corrupt routine"},
        {"257 messages", WithToken(kMail, 1, "257"), "Corrupt mailbox"},
        {"a message id at the next id", WithToken(kMessage2, 0, "12"), "Corrupt message"},
        {"a tab inside a text", WithLine(kMessage2, "11 3 0 0 49999 1 0 1 \"a\tb\""), "Corrupt message"},
        {"a 769-byte text", WithLine(kMessage2, mail769), "Corrupt message"},
        {"an empty text", WithLine(kMessage2, "11 3 0 0 49999 1 0 1 \"\""), "Corrupt message"},
        {"a text without quotes", WithLine(kMessage2, "11 3 0 0 49999 1 0 1 hello"), "Corrupt message"},
        {"a text never closed", golden.substr(0, golden.find("\\\" \\\\ then")), "Corrupt message"},
        {"a text glued to a token", WithLine(kMessage2, "11 3 0 0 49999 1 0 1 \"ab\"c"), "Corrupt message"},
        {"65 consequences", WithToken(kLater, 1, "65"), "Corrupt consequences"},
        {"consequence kind 10", WithToken(kConsequence1, 1, "10"), "Corrupt consequence"},
        {"due past the cap", WithToken(kConsequence1, 3, "1000000001"), "Corrupt consequence"},
        {"incident counter 0", WithToken(kCommunity, 1, "0"), "Corrupt community header"},
        {"more community lines than persons", WithToken(kCommunity, 2, "7"), "Corrupt community header"},
        {"an incident not yet counted", WithToken(kCommunityLine, 7, "8"), "Corrupt community memory"},
        {"bonds word misspelt", WithToken(kBonds, 0, "BOND"), "Corrupt bonds"},
        {"a mood that is no number", WithToken(kBonds, 3, "x"), "Corrupt districts"},
        {"a mood of 101", WithToken(kBonds, 3, "101"), "Corrupt bonds"},
        {"a loan of 201", WithToken(kBonds, 23, "201"), "Corrupt bonds"},
        {"more relationship lines than persons", WithToken(kRelationships, 1, "7"), "Corrupt relationship header"},
        {"relationship ids not increasing", WithToken(kRelationship1 + 1, 0, "3"), "Corrupt commitment"},
        {"an empty relationship line", WithLine(kRelationship1, "3 0 0 0 0 0 0"), "Corrupt commitment"},
        {"the dead spouse alive", WithToken(kPerson4, 12, "1"), "Multiple living spouses"},
        {"193 news", WithToken(kStories, 3, "193"), "Corrupt story header"},
        {"more story lines than persons", WithToken(kStories, 1, "7"), "Corrupt story header"},
        {"a stance without a grudge", WithToken(kStoryLine, 1, "10"), "Corrupt personal story"},
        {"an empty story line", WithLine(kStoryLine, "1 0 0 0 0 0 0 0 0 0 0 0 0"), "Corrupt personal story"},
        {"a news token that is no number", WithToken(kNews1, 4, "soon"), "Corrupt story news"},
        {"a sighting cut short", golden.substr(0, golden.size() - 4), "Corrupt sighting"},
        {"a person seeing itself", WithToken(kSighting1, 1, "1"), "Invalid story data"},
        {"a token after the end", golden + "0\n", "Unexpected archive data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMessage(c.text), c.message);
    }
}

// The line (from 1) a refusal names, 0 when the text reads.
uint32_t RefusedLine(const std::string& text) {
    // ArchiveReadError is caught by its own type because it carries the line; another exception
    // would escape and fail the test. 0 can stand for success since lines count from 1.
    try {
        ReadArchive(text);
    } catch (const ArchiveReadError& error) {
        return error.Line();
    }
    return 0;
}

TEST(ArchiveRefusals, TheRefusalNamesTheLineAtFault) {
    const std::string golden = Golden();
    struct Case {
        const char* name;
        std::string text;
        uint32_t line;
    };
    const Case cases[] = {
        {"empty file", "", 1},
        // The header's group (magic, version, person count) starts on line 1.
        {"version 19", WithToken(kHeader, 1, "19"), 1},
        {"32769 persons", WithToken(kCount, 0, "32769"), 1},
        // A group of a line that breaks a rule: that line.
        {"sex flag 2", WithToken(kPerson1, 1, "2"), 3},
        {"knowledge 512 on the second person", WithToken(kPerson2, 13, "512"), 4},
        // A token that does not parse: its own line.
        {"a float spelled nan", WithToken(kPerson1, 5, "nan"), 3},
        {"an appointment with person 7", WithToken(kAppointment, 0, "7"), 10},
        {"a pair twice", WithLine(kConnection1 + 1, "1 2 5"), 13},
        {"a text never closed", golden.substr(0, golden.find("\\\" \\\\ then")), 21},
        // Cut short: the last line, whose token was the last one read.
        {"truncated among the persons", golden.substr(0, golden.find("\n4 0 0 20")), 5},
        {"a sighting cut short", golden.substr(0, golden.size() - 4), 37},
        // A rule checked once a line's groups passed: the line's last token.
        {"two spouses of one root", WithToken(kPerson6, 29, "3"), 8},
        // A rule over a whole section: its last line, read last.
        {"the dead spouse alive", WithToken(kPerson4, 12, "1"), 31},
        {"a token after the end", golden + "0\n", 38},
        // The byte order mark an editor adds moves no line.
        {"a byte order mark before a bad person", "\xEF\xBB\xBF" + WithToken(kPerson1, 1, "2"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusedLine(c.text), c.line);
    }
    // The golden file itself must give 0, or the lines above could come from a fault it already
    // had.
    EXPECT_EQ(RefusedLine(golden), 0u);
}

TEST(ArchiveRefusals, EveryTruncationLoadsOrNamesAReaderMessage) {
    const std::string golden = Golden();
    size_t refused = 0;
    for (size_t size = 0; size < golden.size(); ++size) {
        std::string message = ReadMessage(golden.substr(0, size));
        // The file ends with the number 13 and an LF. Without the LF, or with the 3 gone as well,
        // there is still a number to parse, so ReadArchive may accept such a cut.
        // ReadCheckpointFile is stricter and refuses a file without its last line end.
        if (message == "(read)") continue;
        ++refused;
        // kReaderMessages has to list each message ReadArchive can give for a cut text; one that
        // is missing from the list fails here, with the size of the cut that caused it.
        bool known = std::find(archive_messages::kReaderMessages.begin(), archive_messages::kReaderMessages.end(),
                               message) != archive_messages::kReaderMessages.end();
        ASSERT_TRUE(known) << "size " << size << ": " << message;
    }
    // Only a cut inside the last token of the file can still read.
    EXPECT_GE(refused, golden.size() - 3);
}

TEST(ArchiveRefusals, ARefusedReadLeavesTheLiveWorldAlone) {
    world = world_builders::SampleWorld();
    // The refusal comes from the first person record, after the header was accepted, so a reader
    // that filled the global world as it went along could already have changed it.
    EXPECT_THROW(ReadArchive(WithToken(kPerson1, 3, "312")), std::runtime_error);
    std::string text;
    WriteArchive(world, text);
    // Equality with the golden file shows two things: the global World kept its contents, and
    // SampleWorld is the same World the fixture holds.
    EXPECT_EQ(text, Golden());
    // The global outlives this test, so it goes back to a newly constructed World for the tests
    // that follow.
    world = ConstructWorld();
}

TEST(ArchiveRefusals, WriterRefusesWhatTheReaderWouldRefuse) {
    using Change = std::function<void(World&)>;
    // The writer has messages of its own, often coarser than the reader's: a second spouse of one
    // root is "Duplicate relative" when read but "Invalid social state" when written, the same
    // text as for an affinity of 101.
    struct Case {
        const char* name;
        Change change;
        const char* message;
    };
    // Positions start at 0 and ids at 1, so persons[5] is person 6 and persons[3] the dead spouse,
    // person 4. Nine copies of one appointment also break the rule of one per person, yet the
    // message is "Too many appointments": the size is checked before the entries. Ordered
    // comparisons with NaN are false, so a check of the form value < low || value > high would let
    // a NaN health through.
    const Case cases[] = {
        {"present without a model", [](World& w) { w.persons[0].model = -1; }, "Invalid presence state"},
        {"health NaN", [](World& w) { w.persons[0].health = std::nanf(""); }, "Invalid presence state"},
        {"affinity 101", [](World& w) { w.persons[0].affinity = 101; }, "Invalid social state"},
        {"an id out of place", [](World& w) { w.persons[1].id = 9; }, "Invalid social state"},
        {"meetings past the cap", [](World& w) { w.persons[1].meetings = 1000001; }, "Invalid social state"},
        {"journal without the name", [](World& w) { w.persons[4].journal = 1; }, "Invalid social state"},
        {"two spouses of one root", [](World& w) { w.persons[5].familyRole = 3; }, "Invalid social state"},
        {"a relative of a relative", [](World& w) { w.persons[5].familyRoot = 2; }, "Invalid social state"},
        {"news from a person not there", [](World& w) { w.persons[0].newsSource = 7; }, "Invalid social state"},
        {"more nights counted than dates", [](World& w) { w.persons[2].datesAtLastNight = 7; }, "Invalid social state"},
        {"married before engaged", [](World& w) { w.persons[2].marriedAt = 19999; }, "Invalid social state"},
        {"nine appointments", [](World& w) { w.appointments.resize(9, w.appointments[0]); }, "Too many appointments"},
        {"an appointment with nobody", [](World& w) { w.appointments[0].personId = 0; }, "Invalid appointment"},
        {"two appointments with one person", [](World& w) { w.appointments.push_back(w.appointments[0]); },
         "Invalid appointment"},
        {"honor 101", [](World& w) { w.honor = 101; }, "Invalid world state"},
        {"saved after 2100", [](World& w) { w.savedAt = 4102444801; }, "Invalid world state"},
        {"a pair with itself", [](World& w) { w.connections[0].b = 1; }, "Invalid connection"},
        {"a pair twice", [](World& w) { w.connections.push_back(w.connections[0]); }, "Invalid connection"},
        {"a clock past the cap", [](World& w) { w.clock = 1000000001; }, "Invalid social world"},
        {"257 messages", [](World& w) { w.mailbox.resize(257, w.mailbox[0]); }, "Invalid social world"},
        {"routine flags 256", [](World& w) { w.persons[0].flags = 256; }, "Invalid routine"},
        {"a tab in a text", [](World& w) { w.mailbox[1].text = "a\tb"; }, "Invalid mail"},
        {"a 769-byte text", [](World& w) { w.mailbox[1].text = std::string(769, 'a'); }, "Invalid mail"},
        {"a message id at the next id", [](World& w) { w.mailbox[1].id = 12; }, "Invalid mail"},
        {"65 consequences", [](World& w) { w.consequences.resize(65, w.consequences[0]); }, "Too many consequences"},
        {"consequence kind 10", [](World& w) { w.consequences[0].kind = 10; }, "Invalid consequence"},
        {"incident counter 0", [](World& w) { w.nextIncidentId = 0; }, "Invalid incident counter"},
        {"an incident not yet counted", [](World& w) { w.persons[0].incidentId = 8; }, "Invalid community memory"},
        {"a mood of 101", [](World& w) { w.districtMood[0] = 101; }, "Invalid bonds"},
        {"the dead spouse alive", [](World& w) { w.persons[3].alive = 1; }, "Multiple living spouses"},
        {"a person seeing itself", [](World& w) { w.sightings[0].personB = 1; }, "Invalid stories"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a World of its own; a fault left from the case before could be
        // reported in place of the new one.
        World w = world_builders::SampleWorld();
        c.change(w);
        std::string out;
        try {
            WriteArchive(w, out);
            // Reached only when WriteArchive did not throw; without it, a case the writer accepts
            // would pass unseen.
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& error) {
            // Both sides are C strings, so EXPECT_EQ would compare their addresses; EXPECT_STREQ
            // compares the characters.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
