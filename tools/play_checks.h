// What the tireless player checks while it plays: cheap rules after every
// frame (among them, that every copy the autosave took since equals the
// World it copied), dear ones (the archive) once a game second, and the rules of single
// steps (the phone closes, focus ends, a drawn row is the row sent, robbing a
// side request's asker ends the request). Each check returns "" while the
// rule holds, else what broke.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

struct PlayCheckLimits {
    uint32_t dearEveryMs = 1000;  // game time between archive checks
    // Archive round trips (write, read, write again) come every this many
    // archive checks: a capped World's text is about 20 MB.
    uint32_t roundTripEvery = 1;
    uint32_t lingerMs = 15000;               // how long a hold or change may outlive its feature
    uint32_t logRepeats = 5;                 // the most times one log text may come in one second
    uint64_t logBytesPerMinute = 64 * 1024;  // per minute of tick time
};

class PlayChecks {
public:
    // Sets the autosave's copy check for the checks' life.
    explicit PlayChecks(PlayCheckLimits limits = {});
    ~PlayChecks();
    PlayChecks(const PlayChecks&) = delete;
    PlayChecks& operator=(const PlayChecks&) = delete;
    // After every frame and every call of a game routine.
    std::string AfterFrame();
    // The archive writer accepts the World, and a save read back and saved
    // again gives the same bytes.
    std::string Archive();
    // The lowest money the plug-in may leave: a step that sets the player's
    // money moves it.
    void AllowMoney(int64_t floor) { moneyFloor_ = floor; }
    // The reader of the round trip (the archive's own unless a test gives
    // another).
    using ArchiveReader = World (*)(std::string_view text);
    void SetArchiveReader(ArchiveReader reader) { reader_ = reader; }

    // Around steps: call the Before half just before the step's frames, the
    // After half once they ran.
    void BeforeComposeSelect();
    std::string AfterComposeSelect() const;
    void BeforeRob();
    std::string AfterRob() const;
    static std::string AfterPhoneClose();
    static std::string AfterFocusRelease();

    // What the run did, for its summary.
    struct Counts {
        uint64_t frames = 0;
        uint64_t archiveChecks = 0;
        uint64_t roundTrips = 0;
        uint64_t logLines = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    std::string LogRules();
    std::string Lingering();
    std::string Values() const;

    PlayCheckLimits limits_;
    Counts counts_;
    int64_t moneyFloor_ = 0;
    ArchiveReader reader_ = nullptr;
    uint64_t nextDearTick_ = 0;
    // The log read so far, what came in the last second by text, and the
    // bytes of the minute being counted.
    uint64_t logBytes_ = 0;
    std::string logPartial_;
    std::map<std::string, std::vector<uint64_t>> recentTexts_;
    uint64_t minuteStart_ = 0;
    uint64_t minuteBytes_ = 0;
    // Since when (tick) each thing has outlived what owns it; absent while
    // it has not.
    std::map<std::string, uint64_t> orphanSince_;
    // The compose row highlighted before a select, and the message counter.
    std::string composeRowText_;
    uint32_t composePerson_ = 0;
    uint32_t composeNextId_ = 0;
    // The side request's asker or battery event's person the rob aims at.
    uint32_t robIdentity_ = 0;
    bool robAtAsker_ = false;
    uint32_t robBannerStart_ = 0;
};
