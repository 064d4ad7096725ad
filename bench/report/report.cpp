// Runs every benchmark program and prints one table of figures and ratios; with --markdown, also
// writes them as a page with the findings in sentences made from the same figures.
//
//   bench_report [--rounds N] [--warmup N] [--min-time S] [--no-callgrind] [--markdown FILE] BENCH_BIN_DIR
//
// Start-ups: start_full, start_bare, start_drawn and start_empty run one after another in each
// round, in an order shuffled from round to round, so that drift on a shared machine and the
// clean-up after each start hit them alike; the medians are compared. The joke seed cycles over a
// few values from round to round, and start_drawn shows what start_full showed with the same seed
// (written beforehand; grabs of the two windows' first frames must be the same, for every seed).
// Each run is timed from fork to its first frame (the child prints the monotonic clock at that
// moment) and to its exit; peak memory is the child's ru_maxrss from wait4.
// Offscreen always; xcb as well when DISPLAY is set (run it under xvfb-run).
// In-process figures come from zelta_bench (Google Benchmark, medians of its repetitions);
// instruction counts of the offscreen start-ups from callgrind, which does not depend on load.
//
// No Qt here: the children's peak memory must not include a large parent.
#include "child.h"
#include "figures.h"
#include "gbench.h"
#include "options.h"
#include "page.h"
#include "starts.h"
#include "table.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace bench;

namespace {

std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return buf;
}

void collectStarts(Figures &f)
{
    const Options &o = f.options;
    std::fprintf(stderr, "start-ups on offscreen: %d rounds after %d warm-up rounds...\n", o.rounds, o.warmup);
    writeContents(o);
    checkSameFrames(o);
    f.off = measureStarts(o, "offscreen");
    if (f.haveX) {
        std::fprintf(stderr, "start-ups on xcb: %d rounds after %d warm-up rounds...\n", o.rounds, o.warmup);
        f.xcb = measureStarts(o, "xcb");
    }
}

void collectRest(Figures &f)
{
    std::fprintf(stderr, "in-process figures (Google Benchmark)...\n");
    f.inProcess = runGoogleBenchmark(f.options);
    if (!f.options.callgrind)
        return;
    for (const char *kind : kKinds) {
        std::fprintf(stderr, "callgrind: start_%s...\n", kind);
        if (const auto n = instructions(f.options, kind))
            f.instructions[kind] = *n;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Figures f;
    f.options = parseOptions(argc, argv);
    // Other work on the machine moves every figure: the load is printed with them.
    f.loadBefore = trim(readFile("/proc/loadavg"));
    f.startedUtc = utcNow();
    const long long startedNs = nowNs();
    f.haveX = getenv("DISPLAY") && *getenv("DISPLAY");
    collectStarts(f);
    collectRest(f);
    f.loadAfter = trim(readFile("/proc/loadavg"));
    f.minutes = double(nowNs() - startedNs) / 60e9;

    const Table t = buildTable(f);
    std::printf("\n");
    for (const std::string &line : runLines(f))
        std::printf("%s\n", line.c_str());
    std::printf("\n%s", t.markdown().c_str());
    if (!f.options.markdown.empty()) {
        writePage(ZELTA_BENCH_PAGE_TEMPLATE, f.options.markdown, f, t);
        std::fprintf(stderr, "wrote %s\n", f.options.markdown.c_str());
    }
    return 0;
}
