// The fixed English messages of the archive's refusals. Each is the text of
// the runtime error that the writer or the reader throws; the save profiles
// log it as it is.
#pragma once

#include <array>
#include <string_view>

namespace archive_messages {

// The writer refuses a World that breaks a rule of the format.
inline constexpr const char* kInvalidPresenceState = "Invalid presence state";
inline constexpr const char* kInvalidSocialState = "Invalid social state";
inline constexpr const char* kTooManyAppointments = "Too many appointments";
inline constexpr const char* kInvalidAppointment = "Invalid appointment";
inline constexpr const char* kInvalidWorldState = "Invalid world state";
inline constexpr const char* kInvalidConnection = "Invalid connection";
inline constexpr const char* kInvalidSocialWorld = "Invalid social world";
inline constexpr const char* kInvalidRoutine = "Invalid routine";
inline constexpr const char* kInvalidMail = "Invalid mail";
inline constexpr const char* kTooManyConsequences = "Too many consequences";
inline constexpr const char* kInvalidConsequence = "Invalid consequence";
inline constexpr const char* kInvalidIncidentCounter = "Invalid incident counter";
inline constexpr const char* kInvalidCommunityMemory = "Invalid community memory";
inline constexpr const char* kInvalidBonds = "Invalid bonds";
// The reader throws this after the last line of the RELATIONSHIPS section, when more than one
// married person is alive; dead spouses do not count. It stands in both lists below, so the text
// alone does not tell which side refused.
inline constexpr const char* kMultipleLivingSpouses = "Multiple living spouses";  // writer and reader
inline constexpr const char* kInvalidStories = "Invalid stories";
inline constexpr const char* kWriteFailed = "Write failed";

// The reader refuses a file that breaks one.
inline constexpr const char* kUnsupportedArchive = "Unsupported or corrupt archive";
inline constexpr const char* kCorruptPersonRecord = "Corrupt person record";
// A token of the presence group did not parse. Values that parse but break a rule raise
// kInvalidPresenceData instead.
inline constexpr const char* kCorruptPresenceRecord = "Corrupt presence record";
inline constexpr const char* kInvalidPresenceData = "Invalid presence data";
inline constexpr const char* kCorruptSocialData = "Corrupt social data";
inline constexpr const char* kCorruptJournalData = "Corrupt journal data";
// Checked after the journal group has passed, so the tokens of that group were well formed.
inline constexpr const char* kJournalWithoutName = "Journal entry without a learned name";
inline constexpr const char* kCorruptEncounterMemory = "Corrupt encounter memory";
inline constexpr const char* kCorruptRelationshipMemory = "Corrupt relationship memory";
inline constexpr const char* kCorruptSocialNews = "Corrupt social news";
inline constexpr const char* kCorruptFamilyOrigin = "Corrupt family origin";
inline constexpr const char* kCorruptProvocationMemory = "Corrupt provocation memory";
inline constexpr const char* kCorruptFeudMemory = "Corrupt feud memory";
inline constexpr const char* kCorruptHouseholdState = "Corrupt household state";
// The set of family roots and roles, shared by all persons of the file, refused this person's
// pair. Root 0 is not entered there.
inline constexpr const char* kDuplicateRelative = "Duplicate relative";
// The plural is for the MEETINGS header, a wrong word or a count above the cap; the singular below
// is for one line.
inline constexpr const char* kCorruptAppointments = "Corrupt appointments";
inline constexpr const char* kCorruptAppointment = "Corrupt appointment";
inline constexpr const char* kDuplicateAppointment = "Duplicate appointment";
// Raised from version 11 on, as older files have no activity token.
inline constexpr const char* kCorruptActivity = "Corrupt activity";
inline constexpr const char* kCorruptWorldState = "Corrupt world state";
// Covers a repeated pair of persons too, which has no message of its own, unlike a repeated
// appointment.
inline constexpr const char* kCorruptConnection = "Corrupt connection";
// Raised for the LIFE header: its word, the clock, the next message id or the count of routines.
inline constexpr const char* kCorruptSocialWorld = "Corrupt social world";
inline constexpr const char* kCorruptRoutine = "Corrupt routine";
inline constexpr const char* kCorruptMailbox = "Corrupt mailbox";
// Covers the order of ids as well: they must rise from line to line and stay below the next
// message id of the LIFE header.
inline constexpr const char* kCorruptMessage = "Corrupt message";
inline constexpr const char* kCorruptConsequences = "Corrupt consequences";
inline constexpr const char* kCorruptConsequence = "Corrupt consequence";
inline constexpr const char* kCorruptCommunityHeader = "Corrupt community header";
inline constexpr const char* kCorruptCommunityMemory = "Corrupt community memory";
// A district mood did not parse. The check of the section's values comes later, under
// kCorruptBonds.
inline constexpr const char* kCorruptDistricts = "Corrupt districts";
inline constexpr const char* kCorruptBonds = "Corrupt bonds";
inline constexpr const char* kCorruptRelationshipHeader = "Corrupt relationship header";
// Also raised for a line that parses but holds an empty block.
inline constexpr const char* kCorruptCommitment = "Corrupt commitment";
inline constexpr const char* kCorruptStoryHeader = "Corrupt story header";
inline constexpr const char* kCorruptPersonalStory = "Corrupt personal story";
// A news line did not parse. Its values are checked only after the sightings are read, under
// kInvalidStoryData.
inline constexpr const char* kCorruptStoryNews = "Corrupt story news";
inline constexpr const char* kCorruptSighting = "Corrupt sighting";
inline constexpr const char* kInvalidStoryData = "Invalid story data";
// Something other than white space follows the last section that the file's version has. A version
// 5 file with a MEETINGS section ends here, since that section is read from version 6 on.
inline constexpr const char* kUnexpectedArchiveData = "Unexpected archive data";

// Every message the reader can raise, for callers that must tell a refused
// file from any other failure.
inline constexpr std::array<std::string_view, 40> kReaderMessages = {
    kUnsupportedArchive,
    kCorruptPersonRecord,
    kCorruptPresenceRecord,
    kInvalidPresenceData,
    kCorruptSocialData,
    kCorruptJournalData,
    kJournalWithoutName,
    kCorruptEncounterMemory,
    kCorruptRelationshipMemory,
    kCorruptSocialNews,
    kCorruptFamilyOrigin,
    kCorruptProvocationMemory,
    kCorruptFeudMemory,
    kCorruptHouseholdState,
    kDuplicateRelative,
    kCorruptAppointments,
    kCorruptAppointment,
    kDuplicateAppointment,
    kCorruptActivity,
    kCorruptWorldState,
    kCorruptConnection,
    kCorruptSocialWorld,
    kCorruptRoutine,
    kCorruptMailbox,
    kCorruptMessage,
    kCorruptConsequences,
    kCorruptConsequence,
    kCorruptCommunityHeader,
    kCorruptCommunityMemory,
    kCorruptDistricts,
    kCorruptBonds,
    kCorruptRelationshipHeader,
    kCorruptCommitment,
    kMultipleLivingSpouses,
    kCorruptStoryHeader,
    kCorruptPersonalStory,
    kCorruptStoryNews,
    kCorruptSighting,
    kInvalidStoryData,
    kUnexpectedArchiveData,
};

// The size is written by hand and must follow the list: one entry too many does not compile, but
// one too few compiles and leaves an empty text at the end.
inline constexpr std::array<std::string_view, 17> kWriterMessages = {
    kInvalidPresenceState,   kInvalidSocialState, kTooManyAppointments,
    kInvalidAppointment,     kInvalidWorldState,  kInvalidConnection,
    kInvalidSocialWorld,     kInvalidRoutine,     kInvalidMail,
    kTooManyConsequences,    kInvalidConsequence, kInvalidIncidentCounter,
    kInvalidCommunityMemory, kInvalidBonds,       kMultipleLivingSpouses,
    kInvalidStories,         kWriteFailed,
};

}  // namespace archive_messages
