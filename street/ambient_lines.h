// Ambient lines of persons near the player, the recognition approach of a
// friend who walks over, and the game's own dealer prompt kept quiet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/fresh_variant.h"
#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// A friend walking up to CJ to be recognised.
struct RecognitionApproach {
    uint32_t identity = 0;  // 0: none
    PedRef ped;
    host::HostAddress task = 0;  // the go-to task given to the ped
    uint32_t deadline = 0;       // GetTickCount ms
    uint32_t area = 0;           // the player's area at the start
};
extern RecognitionApproach recognitionApproach;

// The last lines a person said and the street's last lines: no line is said
// again while it is among them.
struct PersonLines {
    std::vector<std::string> lines;  // oldest first, at most 4
    uint32_t lastTick = 0;
};
struct RecentLines {
    std::unordered_map<uint32_t, PersonLines> persons;  // at most 512
    std::vector<std::string> street;                    // oldest first, at most 3
};
extern RecentLines recentLines;
constexpr size_t kRecentPersonLines = 4;
constexpr size_t kRecentStreetLines = 3;
constexpr size_t kRecentLinePersons = 512;
// A person who spoke stays quiet this long (ms) for PickAmbientLine.
constexpr uint32_t kPersonLineQuietMs = 240000;

// Ambient timing (ms) and reach (squared metres).
constexpr uint32_t kAmbientAttemptMs = 12000;
constexpr uint32_t kAmbientAfterLineMs = 45000;
constexpr uint32_t kAmbientAfterLineSpreadMs = 30000;
constexpr uint32_t kAmbientPersonQuietMs = 300000;
constexpr uint32_t kAmbientLineCooldownMs = 4500;
constexpr float kAmbientRangeSq = 225.0f;
constexpr uint32_t kOutfitRemarkMs = 240000;
constexpr uint32_t kApproachMs = 10000;
constexpr float kApproachMinSq = 16.0f;
constexpr float kApproachArrivedSq = 9.0f;

struct AmbientState {
    std::unordered_map<uint32_t, uint32_t> cooldowns;  // identity -> tick before which it is silent
    uint32_t nextAmbientTick = 0;
    uint32_t outfitHash = 0;
    uint8_t outfitSeen = 0;
    uint32_t outfitChangeTick = 0;  // 0 none
    FreshVariantState greeting;     // the inside and the stranger greeting share it
    FreshVariantState known;
    FreshVariantState grove;
    FreshVariantState rain;
    FreshVariantState fog;
    FreshVariantState sun;
    // The sweep of the game's solicitations: due again at this tick, and at
    // once when the guard went on since the last one (this count differs).
    uint32_t nextSolicitationSweepTick = 0;
    uint32_t solicitationGuardTurnsSwept = 0;
};
extern AmbientState ambientState;
// While the game's solicitation stays switched off, its leftovers are looked
// for this often (ms), the cadence of the registration pass.
constexpr uint32_t kSolicitationSweepMs = 250;

// What the weather is like for the people in the street.
enum WeatherKind : uint32_t { WEATHER_NONE = 0, WEATHER_RAIN, WEATHER_FOG, WEATHER_WIND, WEATHER_SUN };
WeatherKind CurrentWeatherKind(const host::HostWeather& weather, uint32_t hour);

// FNV-1a over the 28 words of the clothes block, word by word.
uint32_t OutfitHash(const std::array<uint32_t, host::kClothesWords>& words);

// The first of the candidates, from seed on, that neither the person nor the
// street said lately; empty when nothing may be said (identity 0, no
// candidates, the person spoke within 240 s, all said lately).
std::string PickAmbientLine(uint32_t identity, const std::vector<std::string>& candidates, uint32_t seed, uint32_t now);

// Keeps the game's own dealer prompt quiet while the plug-in talks (on) or
// gives it back (off).
void SuppressNativeDealerPrompt(const host::HostPool& pool, host::HostAddress player, bool suppress);
// Keeps the approach going while it may, else cancels it.
void UpdateRecognitionApproach(const host::HostPool& pool, host::HostAddress player);
void CancelRecognitionApproach();
// Persons near the player comment on what they see.
void UpdateAmbientLines(const host::HostPool& pool, host::HostAddress player);
// The person is walking up to CJ to be recognised.
bool IsRecognitionApproachPerson(uint32_t identityId);

// A session reset: the recent lines, cooldowns, timers and outfit watch and
// the approach (its task taken back).
void ResetAmbientLinesForSession();
// Everything back to load time, the choosers and the dealer prompts included.
void ResetAmbientLinesForNewProcess();
