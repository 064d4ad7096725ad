#include "figures.h"

#include "child.h"
#include "text.h"

#include <sstream>

namespace bench {

const InProcess &inProcess(const Figures &f, const std::string &name)
{
    const auto it = f.inProcess.find(name);
    if (it == f.inProcess.end())
        fail("zelta_bench gave no median for " + name);
    return it->second;
}

double value(const InProcess &r, const std::string &key)
{
    const auto it = r.values.find(key);
    return it == r.values.end() ? 0.0 : it->second;
}

bool haveInstructions(const Figures &f)
{
    return f.instructions.size() == size_t(kKindCount);
}

// The start is judged against the window showing the same content without our code; against the
// window without FormCreate it would also count Qt drawing that content, which is not ours to cut.
std::vector<double> timeRatios(const Figures &f)
{
    std::vector<double> r{f.off.at("full").frameMs / f.off.at("drawn").frameMs,
                          f.off.at("full").runMs / f.off.at("drawn").runMs};
    if (f.haveX) {
        r.push_back(f.xcb.at("full").frameMs / f.xcb.at("drawn").frameMs);
        r.push_back(f.xcb.at("full").runMs / f.xcb.at("drawn").runMs);
    }
    return r;
}

std::vector<double> rssRatios(const Figures &f)
{
    std::vector<double> r{f.off.at("full").rssMiB / f.off.at("bare").rssMiB};
    if (f.haveX)
        r.push_back(f.xcb.at("full").rssMiB / f.xcb.at("bare").rssMiB);
    return r;
}

namespace {

// The first three fields of /proc/loadavg, however wide each is.
std::string loadAverages(const std::string &loadavg)
{
    std::istringstream in(loadavg);
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

std::vector<std::string> runLines(const Figures &f)
{
    const Options &o = f.options;
    return {
        "Machine: " + machine(),
        "Load average (1, 5, 15 min) before the run: " + loadAverages(f.loadBefore)
            + "; after: " + loadAverages(f.loadAfter),
        std::string("Build: ") + ZELTA_BENCH_BUILD + ", " + ZELTA_BENCH_COMPILER + ", Qt " + ZELTA_BENCH_QT,
        "Start-ups: median of " + std::to_string(o.rounds) + " alternating rounds (after " + std::to_string(o.warmup)
            + " warm-up rounds) of the four programs, the joke seed cycling over " + std::to_string(kSeedCount)
            + " values; in-process: median of " + std::to_string(kRepetitions)
            + " repetitions of Google Benchmark, offscreen.",
    };
}

}  // namespace bench
