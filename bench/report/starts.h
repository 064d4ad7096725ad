// The start-up programs: what they are given, their rounds and their instruction counts.
#pragma once

#include "options.h"

#include <map>
#include <optional>
#include <string>

namespace bench {

struct StartFigures {
    double frameMs = 0;  // median, fork to first frame
    double runMs = 0;    // median, fork to exit
    double rssMiB = 0;   // median peak resident memory
    int runs = 0;
    double pairedFrameRatio = 0;  // median over rounds of this run's first frame / the bare window's
    double pairedDrawnRatio = 0;  // the same against the window showing the full start's content
    int rows = 0;                 // routes listed at the first frame, in the last run
};

// Kind -> its figures on one platform.
using Starts = std::map<std::string, StartFigures>;

extern const char *const kKinds[4];
constexpr int kKindCount = 4;
// Joke seeds, one per round in turn.
constexpr int kSeedCount = 7;

// Writes what the full start's first frame shows, for each seed, for start_drawn to show.
void writeContents(const Options &o);
// Stops the report unless start_full and start_drawn draw the same first frame for every seed.
void checkSameFrames(const Options &o);
// The rounds of the four start-ups on one platform ("offscreen" or "xcb").
Starts measureStarts(const Options &o, const std::string &platform);
// Instructions of one offscreen start-up under callgrind; none when it failed.
std::optional<double> instructions(const Options &o, const std::string &kind);

}  // namespace bench
