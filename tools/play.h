// mirevale-sim play: the tireless player. From a seed it plays at random for
// a number of minutes (16 ms frames of tick time) on an empty, a crowded or a
// capped World, checking the rules of tools/play_checks.h as it goes, and
// prints every step in scenario syntax so that the run replays as a .scn
// file. On a failure it removes steps while the failure stays and writes the
// shortest scenario it found.
//
//   mirevale-sim play [--seed N] [--minutes M] [--seconds S] [--world empty|crowd|caps]
//                     [--shrink FILE] [--shrink-seconds S] [--ignore TEXT]... [--verbose]
//
// --seconds ends the run early after that much wall time (a bound for CI on
// machines of any speed; the steps played so far are still the seed's).
//   mirevale-sim play --replay FILE [--verbose]
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The usage lines of mirevale-sim play, each ended by a line end.
extern const char* const kPlayUsage;

// `args` after "play". Exit status: 0 nothing broke, 1 a rule broke (the
// step, frame and rule on `err`), 2 a usage error.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Plays the seed's random steps for `minutes` of game time in the simulated
// process that runs now (the plug-in started), on an empty, a crowded or a
// capped World, with the same rules checked: "" when none broke, else the
// first that did. For tests that look at the state play leaves.
std::string PlayHere(uint32_t seed, const std::string& world, double minutes);
