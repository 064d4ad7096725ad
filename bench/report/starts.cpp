#include "starts.h"

#include "child.h"
#include "stats.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace bench {

const char *const kKinds[kKindCount] = {"full", "bare", "drawn", "empty"};

namespace {

// The joke's length moves the full start's time, so it varies from round to round as it does from
// the clock, yet start_drawn can show the same joke.
const char *const kSeeds[kSeedCount] = {"1", "2", "3", "4", "5", "6", "7"};

// The settings file one start is given, written afresh as a previous session left it. Every start
// writes its selections back at exit, and the window without FormCreate has none (-1), so a file
// shared by the starts would leave the next full start nothing to find.
std::string freshSettings(const Options &o, const std::string &kind)
{
    const std::string path = o.dir + "/options-bench." + kind + ".ini";
    std::ofstream f(path, std::ios::trunc);
    f << "[program]\nselect=1\nfirst=42\nsecond=42\n";
    if (!f.flush())
        fail("cannot write " + path);
    return path;
}

std::string contentFile(const Options &o, const std::string &seed)
{
    return o.dir + "/content-bench." + seed + ".txt";
}

std::vector<std::string> startArgs(const Options &o, const std::string &kind, const std::string &seed)
{
    std::vector<std::string> args{o.dir + "/start_" + kind, freshSettings(o, kind), seed};
    if (kind == "drawn")
        args.push_back(contentFile(o, seed));
    return args;
}

// One round's samples of every kind.
struct Samples {
    std::map<std::string, std::vector<double>> frame, whole, rss;
    std::map<std::string, int> rowsListed;
};

void runOne(const Options &o, const std::string &platform, const std::map<std::string, std::string> &env,
            const std::string &kind, const std::string &seed, bool keep, Samples &s)
{
    const std::string prog = o.dir + "/start_" + kind;
    const Child c = run(startArgs(o, kind, seed), env, prog + "." + platform + ".log");
    if (!exitedNormally(c))
        fail(prog + " on " + platform + " did not exit normally; see its .log beside it");
    const std::string stamp = firstMatchingLine(c.out, "frame ");
    if (stamp.empty())
        fail(prog + " on " + platform + " exited without a painted frame");
    // A start meant to show routes that lists none has skipped the work it is measured for.
    const int rows = std::atoi(firstMatchingLine(c.out, "rows ").c_str());
    if ((kind == "full" || kind == "drawn") && rows == 0)
        fail(prog + " on " + platform + " listed no route at its first frame; check the settings it was given");
    s.rowsListed[kind] = rows;
    if (!keep)
        return;
    s.frame[kind].push_back(double(std::atoll(stamp.c_str()) - c.startNs) / 1e6);
    s.whole[kind].push_back(double(c.endNs - c.startNs) / 1e6);
    s.rss[kind].push_back(double(c.maxRssKiB) / 1024.0);
}

Starts figuresOf(Samples &s)
{
    Starts figures;
    for (const char *kind : kKinds) {
        std::vector<double> paired, pairedDrawn;
        for (size_t i = 0; i < s.frame[kind].size(); ++i) {
            paired.push_back(s.frame[kind][i] / s.frame["bare"][i]);
            pairedDrawn.push_back(s.frame[kind][i] / s.frame["drawn"][i]);
        }
        figures[kind] = {median(s.frame[kind]), median(s.whole[kind]), median(s.rss[kind]), int(s.frame[kind].size()),
                         median(paired),        median(pairedDrawn),   s.rowsListed[kind]};
    }
    return figures;
}

}  // namespace

void writeContents(const Options &o)
{
    for (const char *seed : kSeeds) {
        auto env = offscreenEnv();
        env["ZELTA_BENCH_CONTENT"] = contentFile(o, seed);
        const Child c = run({o.dir + "/start_full", freshSettings(o, "full"), seed}, env,
                            o.dir + "/start_full.content.log");
        if (!exitedNormally(c) || readFile(contentFile(o, seed)).empty())
            fail("start_full did not write what it showed; see start_full.content.log");
    }
}

// start_drawn stands for the full start without our code only while it draws the same first frame:
// the grabs of the two windows must be the same file, for every seed.
void checkSameFrames(const Options &o)
{
    for (const char *seed : kSeeds) {
        std::string grabs[2];
        const char *kinds[] = {"full", "drawn"};
        for (int i = 0; i < 2; ++i) {
            const std::string png = o.dir + "/grab-bench." + kinds[i] + "." + seed + ".png";
            std::remove(png.c_str());
            auto env = offscreenEnv();
            env["ZELTA_BENCH_GRAB"] = png;
            const Child c = run(startArgs(o, kinds[i], seed), env, o.dir + "/start_" + kinds[i] + ".grab.log");
            grabs[i] = readFile(png);
            if (!exitedNormally(c) || grabs[i].empty())
                fail(std::string("start_") + kinds[i] + " did not save its grab; see its .grab.log");
        }
        if (grabs[0] != grabs[1])
            fail(std::string("start_drawn draws another first frame than start_full with joke seed ") + seed
                 + "; compare the grab-bench.*.png files");
    }
}

Starts measureStarts(const Options &o, const std::string &platform)
{
    auto env = platform == "offscreen" ? offscreenEnv() : std::map<std::string, std::string>{};
    env["QT_QPA_PLATFORM"] = platform;
    Samples s;
    // A new order in every round. A start overlaps with the clean-up of the one before it (the
    // kernel's, and the X server's), so a fixed rotation would always give one kind the heaviest
    // predecessor. The generator's seed is fixed: the same orders in every report.
    std::mt19937 orders(20090722);
    std::vector<std::string> order(std::begin(kKinds), std::end(kKinds));
    for (int round = 0; round < o.warmup + o.rounds; ++round) {
        const std::string seed = kSeeds[round % kSeedCount];
        std::shuffle(order.begin(), order.end(), orders);
        for (const std::string &kind : order)
            runOne(o, platform, env, kind, seed, round >= o.warmup, s);
    }
    return figuresOf(s);
}

// A fixed joke seed makes the counts repeat.
std::optional<double> instructions(const Options &o, const std::string &kind)
{
    const std::string outFile = o.dir + "/callgrind.start_" + kind + ".out";
    std::vector<std::string> args{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile};
    for (const std::string &a : startArgs(o, kind, kSeeds[0]))
        args.push_back(a);
    const Child c = run(args, offscreenEnv(), o.dir + "/callgrind.start_" + kind + ".log");
    if (!exitedNormally(c))
        return std::nullopt;
    const std::string totals = trim(firstMatchingLine(readFile(outFile), "totals:"));
    if (totals.empty())
        return std::nullopt;
    return std::atof(totals.c_str());
}

}  // namespace bench
