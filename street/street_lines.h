// What persons say in the street talk: the built-in lines (Turkish, shown
// through the language lookup, which has a row for each) and the text keys of
// the catalog, table by table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Tone of a person's line, from the ped type of its ped.
enum StreetTone : uint32_t {
    TONE_CIVILIAN = 0,
    TONE_POLICE = 1,    // type 6
    TONE_GANG = 2,      // types 7..17 and 20
    TONE_STREET = 3,    // types 21 and 22: the homeless and street workers
    TONE_EMERGENCY = 4  // types 18 and 19: medics and firemen
};
constexpr uint32_t kStreetToneCount = 5;
StreetTone ToneOfPedType(int32_t pedType);

// Street actions' own lines.
extern const std::array<const char*, 4> kMustGoLines;
extern const std::array<const char*, 4> kBusyLines;
extern const char* const kBatteryRequestLine;
// Line index & 15 of the sixteen excuses a person leaves a talk with.
const char* ExcuseLine(uint32_t index);
// What a person who will not talk says, by tone; h picks between two.
const char* RefusalLine(uint32_t tone, uint32_t h);

// Replies.
extern const std::array<const char*, 4> kCalmLines;
extern const std::array<const char*, 6> kAnnoyedLines;
extern const std::array<const char*, 3> kFightLines;
extern const std::array<const char*, 2> kPoliceWarningLines;
extern const std::array<const char*, 2> kGangWarningLines;
// The line of a person who blocks CJ now (police arrest instead).
const char* BlockingLine(uint32_t tone, uint32_t h);
// The first provocation by a person who knows CJ.
const char* FirstProvocationLine(uint32_t tone, uint32_t h);
// Hello of a stranger: the tone's table and its length (12, 5, 5, 5, 4).
const char* StrangerHelloLine(uint32_t tone, uint32_t index);
uint32_t StrangerHelloCount(uint32_t tone);
extern const std::array<const char*, 4> kKnownHelloLines;
extern const std::array<const char*, 4> kFriendHelloLines;
extern const std::array<const char*, 3> kPartnerHelloLines;
extern const std::array<const char*, 8> kGroveStrangerLines;
extern const std::array<const char*, 3> kIntroNameKeys;  // "{0}" is the person's name
extern const std::array<const char*, 4> kIntroBoundaryKeys;
extern const std::array<const char*, 3> kContactOfferKeys;
extern const std::array<const char*, 5> kPoliceTalkLines;
extern const std::array<const char*, 5> kGangTalkLines;
extern const std::array<const char*, 4> kStreetTalkLines;
extern const std::array<const char*, 4> kInsideHelloKeys;

// Small talk and the kind of CJ's answer each line wants. The last line asks
// CJ for a favour and is said only to a close friend; index 6 stands in.
struct SmallTalkLine {
    const char* text;
    uint32_t lineKind;
};
extern const std::array<SmallTalkLine, 12> kSmallTalkLines;
constexpr uint32_t kFavourSmallTalk = 11;
constexpr uint32_t kFavourStandIn = 6;

extern const char* const kNothingToDefuseLine;
extern const char* const kDefuseDisbeliefLine;
extern const char* const kArrestLine;
extern const char* const kLastWarningLine;
extern const char* const kColdGreetingLine;
extern const char* const kRomanceGoodbyeKey;
extern const char* const kWholeFamilyToldLine;

// Relatives in the order the family step tells them.
enum RelativeSlot : uint32_t { REL_MOTHER = 1, REL_FATHER = 2, REL_SPOUSE = 3, REL_SIBLING = 4, REL_CHILD = 5 };
std::string JobLine(std::string_view job);
std::string RelativeLine(RelativeSlot slot, std::string_view name);
std::string AgeLine(int32_t age);

// Every fixed line and key above, for the check that the catalog has them all.
std::vector<std::string> AllStreetLines();
