/*
 * Builds the report's prose from the same Figures as the table. summary joins a busy-machine
 * warning, the start-up goals, the in-process goals, the reference ratios and, when counts exist,
 * the callgrind paragraph. Each helper reads the offscreen figures and adds the xcb ones only when
 * haveX is set, so a run without X still gives whole sentences. Ratios either divide two kinds'
 * medians through a member pointer or take the rounds' own paired medians that are already stored
 * on the full kind.
 */
#include "summary.h"

#include "stats.h"
#include "text.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace bench {

namespace {

using Field = double StartFigures::*;

std::string times(double x)
{
    return fmt("%.3f×", x);
}

// "1.010× offscreen and 0.978× on xcb", or the offscreen figure alone.
std::string both(const Figures &f, const char *a, const char *b, Field field)
{
    // Divides the medians of kinds a and b for the chosen field: frameMs of 101 ms over 100 ms
    // gives "1.010×". at() throws std::out_of_range when a kind is absent from the map.
    std::string s = times(f.off.at(a).*field / f.off.at(b).*field) + " offscreen";
    if (f.haveX)
        s += " and " + times(f.xcb.at(a).*field / f.xcb.at(b).*field) + " on xcb";
    return s;
}

std::string bothPaired(const Figures &f, Field field)
{
    // The paired ratios are already per-round quotients stored on the full kind, so they are
    // printed as they are and not divided again.
    std::string s = times(f.off.at("full").*field) + " offscreen";
    if (f.haveX)
        s += " and " + times(f.xcb.at("full").*field) + " on xcb";
    return s;
}

std::string within(bool ok, const char *goal)
{
    return std::string(ok ? "within the " : "NOT within the ") + goal + " goal";
}

std::string startGoals(const Figures &f)
{
    return "To its first frame the full start takes " + both(f, "full", "drawn", &StartFigures::frameMs)
           + " the time of the window that shows the same content without our code ("
           + bothPaired(f, &StartFigures::pairedDrawnRatio) + " as the median of the rounds' own ratios), and "
           + both(f, "full", "drawn", &StartFigures::runMs)
           + " to its exit: " + within(met(timeRatios(f), kStartLimit), "1.02×") + ". Its peak memory is "
           + both(f, "full", "bare", &StartFigures::rssMiB)
           + " that of the window without `FormCreate`: " + within(met(rssRatios(f), kStartLimit), "1.02×") + ".";
}

std::string inProcessGoals(const Figures &f)
{
    const double busiest = inProcess(f, "BM_FindBusiestStop/1").us;
    const double pair = inProcess(f, "BM_FindHeaviestPair/1").us;
    const double one = inProcess(f, "BM_JourneysWorstPair/1").us;
    const double two = inProcess(f, "BM_JourneysWorstPair/2").us;
    const double finder = inProcess(f, "BM_StopFinderWorstText").us;
    const double routes = inProcess(f, "BM_StopsOfEveryRoute").us;
    const double rowsOne = inProcess(f, "BM_RowsWorstPair/1").us;
    const double rowsTwo = inProcess(f, "BM_RowsWorstPair/2").us;
    // The stop finder is left out of this conjunction and is judged on its own against
    // kStopFinderLimitUs in the sentence's last clause.
    const bool ok = busiest <= kFindLimitUs && pair <= kFindLimitUs && one <= kFindLimitUs && two <= kFindLimitUs
                    && routes <= kFindLimitUs && rowsOne <= kFindLimitUs && rowsTwo <= kFindLimitUs;
    return "Find, list refresh included, takes " + fmt("%.1f", busiest) + " µs for the stop with the most codes and "
           + fmt("%.1f", pair) + " µs for the pair with the largest product of code counts; all journeys of the pair "
           + "with the most of them take " + fmt("%.1f", one) + " µs with one change and " + fmt("%.1f", two)
           + " µs with two; the journeys window's rows take " + fmt("%.1f", rowsOne) + " µs for the pair with the "
           + "most rows and " + fmt("%.1f", rowsTwo) + " µs for the pair with the most two-change journeys; the "
           + "stops of every route take " + fmt("%.1f", routes) + " µs: " + (ok ? "all within" : "NOT all within")
           + " the 1000 µs goal. The stop finder ranks all stops for the " + "costliest typed text in "
           + fmt("%.1f", finder) + " µs: " + within(finder <= kStopFinderLimitUs, "200 µs") + ".";
}

std::string reference(const Figures &f)
{
    return "For reference, the full start takes " + both(f, "full", "bare", &StartFigures::frameMs)
           + " the time of the window without `FormCreate` to its first frame. Of that, the window without "
           + "`FormCreate` showing the same content takes " + both(f, "drawn", "bare", &StartFigures::frameMs)
           + ": the toolkit laying out and drawing what `FormCreate` fills in.";
}

std::string instructionCounts(const Figures &f)
{
    // Without callgrind counts the paragraph is empty, and summary then adds nothing for it.
    if (!haveInstructions(f))
        return "";
    const auto &ir = f.instructions;
    return "Under callgrind (offscreen, joke seed 1) the full start runs " + fmt("%.1f", ir.at("full") / 1e6)
           + " million instructions, " + fmt("%.2f", (ir.at("full") - ir.at("bare")) / 1e6)
           + " million more than the window without `FormCreate`; against the window showing the same content "
           + "the difference is " + fmt("%.2f", (ir.at("full") - ir.at("drawn")) / 1e6)
           + " million, our own code: the tables, the settings and Find.";
}

// Every start waits for a CPU when the machine has more work than CPUs; the ratios then carry that
// noise too, while the instruction counts do not.
std::string busyMachine(const Figures &f)
{
    // hardware_concurrency may report 0 when the count is unknown, and then no warning is given
    // instead of comparing against zero CPUs.
    const unsigned cpus = std::thread::hardware_concurrency();
    // atof gives 0 for an empty or unreadable load string, so a missing reading cannot trigger the
    // warning by itself.
    const double before = std::atof(f.loadBefore.c_str());
    const double after = std::atof(f.loadAfter.c_str());
    // With 8 CPUs and loads of 6.2 before and 9.1 after, the maximum 9.1 exceeds 8, so the warning
    // paragraph is returned.
    if (cpus == 0 || std::max(before, after) <= cpus)
        return "";
    return "The machine was busy: its load average (" + fmt("%.1f", before) + " before the run, " + fmt("%.1f", after)
           + " after) exceeded its " + std::to_string(cpus)
           + " logical CPUs, so the times and their ratios carry more noise than the instruction counts.\n\n";
}

}  // namespace

std::string summary(const Figures &f)
{
    // The warning ends in its own blank line, so it stands as a paragraph before the goals, and
    // the goals' two parts share one paragraph.
    std::string s = busyMachine(f) + startGoals(f) + " " + inProcessGoals(f) + "\n\n" + reference(f) + "\n";
    const std::string counts = instructionCounts(f);
    // The counts paragraph is appended only when it is non-empty, so a run without callgrind ends
    // after the reference paragraph.
    if (!counts.empty())
        s += "\n" + counts + "\n";
    return s;
}

}  // namespace bench
