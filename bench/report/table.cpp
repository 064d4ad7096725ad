/*
 * Assembles the report's Markdown table row by row. buildTable calls the add functions in a fixed
 * order, which is the order in which the rows appear, and markdown prints them under a four-column
 * header. Each row holds a figure's name, its offscreen value, its xcb value and a goal, and every
 * add call here passes four cells to match that header. Start-up rows read the per-kind medians of
 * Figures, in-process rows read benchmark results by name through inProcess, and the xcb column
 * falls back to "–" or "not run" when haveX is false.
 */
#include "table.h"

#include "stats.h"
#include "text.h"

namespace bench {

std::string Table::markdown() const
{
    // The second header line right-aligns the two platform columns, so numbers line up in rendered
    // Markdown.
    std::string s = "| figure | offscreen | xcb (Xvfb) | goal |\n|---|---:|---:|---|\n";
    for (const auto &r : rows) {
        s += "|";
        // Each cell is framed as " cell |" after a leading "|", so a row of four cells becomes "|
        // a | b | c | d |".
        for (const auto &cell : r)
            s += " " + cell + " |";
        s += "\n";
    }
    return s;
}

namespace {

using Field = double StartFigures::*;

// Names the four start kinds in table order with their row captions. Each kind string is looked up
// with at() in the Starts maps, so it must be a key there.
const struct {
    const char *kind;
    const char *what;
} kStarts[] = {{"full", "full start"},
               {"bare", "start without FormCreate"},
               {"drawn", "start without FormCreate, showing the full start's content"},
               {"empty", "empty 491×593 QWidget"}};

std::string xcbValue(const Figures &f, const char *kind, Field field, const char *format)
{
    // When haveX is false the xcb map is not touched, and the cell says why it has no value.
    return f.haveX ? fmt(format, f.xcb.at(kind).*field) : "not run (no DISPLAY)";
}

std::string xcbRatio(const Figures &f, const char *a, const char *b, Field field)
{
    // ratio turns a non-positive divisor into "–", as it does for a zero RSS median.
    return f.haveX ? ratio(f.xcb.at(a).*field, f.xcb.at(b).*field) : "–";
}

// A ratio row: offscreen, xcb, goal.
void addRatio(Table &t, const Figures &f, const std::string &what, const char *a, const char *b, Field field,
              const std::string &goal)
{
    t.add({what, ratio(f.off.at(a).*field, f.off.at(b).*field), xcbRatio(f, a, b, field), goal});
}

void addPaired(Table &t, const Figures &f, const std::string &what, Field field, const std::string &goal)
{
    // Paired fields are already medians of per-round ratios on the full kind, so they are
    // formatted directly instead of divided.
    t.add({what, fmt("%.3f×", f.off.at("full").*field), f.haveX ? fmt("%.3f×", f.xcb.at("full").*field) : "–", goal});
}

void addStartTimes(Table &t, const Figures &f)
{
    // The row count comes from the last run of the full kind, so this row confirms that the
    // settings selected a stop and does not time anything.
    t.add({"full start: routes listed at the first frame (settings: one stop, the 43rd)",
           std::to_string(f.off.at("full").rows), f.haveX ? std::to_string(f.xcb.at("full").rows) : "–", ""});
    for (const auto &s : kStarts)
        t.add({std::string(s.what) + ": to first frame, ms", fmt("%.1f", f.off.at(s.kind).frameMs),
               xcbValue(f, s.kind, &StartFigures::frameMs, "%.1f"), ""});
    for (const auto &s : kStarts)
        t.add({std::string(s.what) + ": to exit, ms", fmt("%.1f", f.off.at(s.kind).runMs),
               xcbValue(f, s.kind, &StartFigures::runMs, "%.1f"), ""});
}

void addTimeRatios(Table &t, const Figures &f)
{
    const Field frame = &StartFigures::frameMs;
    // The bold rows carry the goals, with the verdict computed once from timeRatios. The paired
    // row and the to-exit row that follow only point back to it.
    addRatio(t, f, "**full / without FormCreate showing the same content, to first frame**", "full", "drawn", frame,
             verdict(timeRatios(f), kStartLimit));
    addPaired(t, f, "full / without FormCreate showing the same content: median of the rounds' own ratios",
              &StartFigures::pairedDrawnRatio, "(same goal, drift cancelled)");
    addRatio(t, f, "**full / without FormCreate showing the same content, to exit**", "full", "drawn",
             &StartFigures::runMs, "(same goal)");
    addRatio(t, f, "full / without FormCreate, to first frame", "full", "bare", frame,
             "for reference: our code and the toolkit drawing what it fills in");
    addPaired(t, f, "full / without FormCreate, to first frame: median of the rounds' own ratios",
              &StartFigures::pairedFrameRatio, "for reference");
    addRatio(t, f, "full / without FormCreate, to exit", "full", "bare", &StartFigures::runMs, "for reference");
    addRatio(t, f, "without FormCreate showing the content / without FormCreate, to first frame", "drawn", "bare",
             frame, "for reference: the toolkit drawing what FormCreate fills in");
    addRatio(t, f, "full / empty window, to first frame", "full", "empty", frame,
             "for reference (toolkit widgets' cost)");
    addRatio(t, f, "without FormCreate / empty window, to first frame", "bare", "empty", frame, "for reference");
}

void addMemory(Table &t, const Figures &f)
{
    for (const auto &s : kStarts)
        t.add({std::string(s.what) + ": peak RSS, MiB", fmt("%.2f", f.off.at(s.kind).rssMiB),
               xcbValue(f, s.kind, &StartFigures::rssMiB, "%.2f"), ""});
    // The memory goal compares against the bare window, not the drawn one, and takes its verdict
    // from rssRatios.
    addRatio(t, f, "**peak RSS full / without FormCreate**", "full", "bare", &StartFigures::rssMiB,
             verdict(rssRatios(f), kStartLimit));
    addRatio(t, f, "peak RSS full / empty window", "full", "empty", &StartFigures::rssMiB, "for reference");
}

void addInstructions(Table &t, const Figures &f)
{
    if (!haveInstructions(f)) {
        // Without counts, a row appears only when callgrind was requested, pointing at its logs; a
        // run without callgrind adds no instruction rows at all.
        if (f.options.callgrind)
            t.add({"instructions (callgrind)", "failed: see callgrind.*.log", "–", ""});
        return;
    }
    const auto &ir = f.instructions;
    // Instruction counts come from offscreen runs only, so every xcb cell in these rows is "–".
    for (const auto &s : kStarts)
        t.add(
            {std::string(s.what) + ": instructions (callgrind), millions", fmt("%.1f", ir.at(s.kind) / 1e6), "–", ""});
    t.add({"instructions full / without FormCreate", ratio(ir.at("full"), ir.at("bare")), "–", ""});
    // There are two differences: against bare, they cover FormCreate plus drawing what it fills
    // in; against drawn, which draws the same content, they cover only the program's own code.
    t.add({"instructions full − without FormCreate, millions", fmt("%.2f", (ir.at("full") - ir.at("bare")) / 1e6), "–",
           "FormCreate and drawing what it filled in"});
    t.add({"instructions full − without FormCreate showing the same content, millions",
           fmt("%.2f", (ir.at("full") - ir.at("drawn")) / 1e6), "–", "our own code"});
}

void addFind(Table &t, const Figures &f, const char *what, const std::string &name)
{
    // Going by the row captions, the /0 variant times Button1Click alone and the /1 variant
    // includes the list refresh. Only the refreshed variant is judged against kFindLimitUs, and
    // its label and counters name both rows.
    const InProcess &alone = inProcess(f, name + "/0");
    const InProcess &refreshed = inProcess(f, name + "/1");
    t.add({std::string("Find ") + what + " «" + refreshed.label + "» (" + fmt("%.0f", value(refreshed, "list_rows"))
               + " rows): Button1Click, µs",
           fmt("%.1f", alone.us), "–", ""});
    t.add({std::string("**Find ") + what + ", list refresh included ("
               + fmt("%.2f", value(refreshed, "list_paints_per_find")) + " list repaints per Find), µs**",
           fmt("%.1f", refreshed.us), "–", verdictUs(refreshed.us, kFindLimitUs)});
}

void addJourneys(Table &t, const Figures &f)
{
    for (const char *changes : {"1", "2"}) {
        const InProcess &j = inProcess(f, std::string("BM_JourneysWorstPair/") + changes);
        // changes[0] tells the two variants apart: benchmark argument 1 is captioned "one change"
        // and 2 "two changes".
        t.add({std::string("**all journeys with ") + (changes[0] == '1' ? "one change" : "two changes")
                   + " of the pair with the most of them «" + j.label + "» (" + fmt("%.0f", value(j, "journeys")) + ", "
                   + fmt("%.0f", value(j, "listed")) + " listed), the stops gathered from the table included, µs**",
               fmt("%.1f", j.us), "–", verdictUs(j.us, kFindLimitUs)});
    }
}

// The journeys window's rows: the time to make them on opening, and how many a rider faces.
void addRows(Table &t, const Figures &f)
{
    for (const char *which : {"1", "2"}) {
        const InProcess &r = inProcess(f, std::string("BM_RowsWorstPair/") + which);
        t.add({std::string("**the journeys window's rows of ")
                   + (which[0] == '1' ? "the pair with the most rows" : "the pair with the most two-change journeys")
                   + " «" + r.label + "» (" + fmt("%.0f", value(r, "journeys")) + " journeys in "
                   + fmt("%.0f", value(r, "rows")) + " rows, " + fmt("%.0f", value(r, "listed_rows"))
                   + " listed), journeys found, gathered, ordered and cut, µs**",
               fmt("%.1f", r.us), "–", verdictUs(r.us, kFindLimitUs)});
    }
    // The distribution counters that a rider faces are read from the /1 benchmark only, and the
    // goal cell here is fixed text, not a computed verdict.
    const InProcess &r = inProcess(f, "BM_RowsWorstPair/1");
    t.add({"rows a rider faces over the one-change pairs: median, 90th percentile, most",
           fmt("%.0f", value(r, "median_rows")) + ", " + fmt("%.0f", value(r, "p90_rows")) + ", "
               + fmt("%.0f", value(r, "most_rows")),
           "–", "median ≤ 3, 90th percentile ≤ 15"});
}

void addStopFinder(Table &t, const Figures &f)
{
    const InProcess &sf = inProcess(f, "BM_StopFinderWorstText");
    t.add({"**stop finder: all 290 stops ranked for the costliest typed text «" + sf.label + "» ("
               + fmt("%.0f", value(sf, "matches")) + " matched), µs**",
           fmt("%.1f", sf.us), "–", verdictUs(sf.us, kStopFinderLimitUs)});
}

void addRouteStops(Table &t, const Figures &f)
{
    const InProcess &every = inProcess(f, "BM_StopsOfEveryRoute");
    t.add({"**the stops of every route (" + fmt("%.0f", value(every, "routes")) + " routes, "
               + fmt("%.0f", value(every, "route_stops")) + " stops listed), from the loaded stop table, µs**",
           fmt("%.1f", every.us), "–", verdictUs(every.us, kFindLimitUs)});
}

// Each part as a share of the full start's first frame, on each platform.
std::string share(double us, const Starts &p)
{
    // An empty map gives "–" instead of letting at() throw on the missing full kind.
    if (p.empty())
        return "–";
    // us is in microseconds and frameMs in milliseconds, hence the division by 1000: 50 µs against
    // a 25 ms first frame gives 0.05 / 25, that is 0.20 %.
    return fmt("%.2f %% of the full start", 100.0 * us / 1000.0 / p.at("full").frameMs);
}

void addParts(Table &t, const Figures &f)
{
    const struct {
        const char *name;
        const char *what;
    } parts[] = {
        {"BM_LoadStopTable", "load the stop table as FormCreate does (stops::loadShipped)"},
        {"BM_LoadStopLines", "load the stop table through load(shippedLines()), for comparison"},
        {"BM_LoadRouteTable", "load the route table (once, at the first route shown)"},
        {"BM_LoadJokeTable", "load the joke table"},
        {"BM_StopFinderBuild", "build the stop finder (at the rider's first key, never at start-up)"},
        {"BM_ReadSettings", "read the settings file (three keys)"},
        {"BM_BuildWindow/0", "build the window without FormCreate, not shown"},
        {"BM_BuildWindow/1", "build the window with FormCreate, not shown"},
    };
    for (const auto &p : parts) {
        const double us = inProcess(f, p.name).us;
        // The offscreen share is appended to the time in the offscreen cell, while the xcb column
        // holds only the xcb share and no second time.
        t.add({std::string(p.what) + ", µs", fmt("%.1f", us) + "; " + share(us, f.off), share(us, f.xcb), ""});
    }
    const double perSecond = value(inProcess(f, "BM_TranslitAllCodes"), "items_per_second");
    // A rate in items per second becomes microseconds per item: 2,000,000 items/s gives 0.5 µs. A
    // zero rate shows as 0 instead of dividing by zero.
    const double us = perSecond > 0 ? 1e6 / perSecond : 0;
    t.add({"translit of one route code (mean over the table), µs", fmt("%.3f", us) + "; " + share(us, f.off),
           share(us, f.xcb), ""});
}

}  // namespace

Table buildTable(const Figures &f)
{
    Table t;
    addStartTimes(t, f);
    addTimeRatios(t, f);
    addMemory(t, f);
    addInstructions(t, f);
    addFind(t, f, "of the stop with the most codes", "BM_FindBusiestStop");
    addFind(t, f, "of the pair with the largest product of code counts", "BM_FindHeaviestPair");
    addJourneys(t, f);
    addRows(t, f);
    addStopFinder(t, f);
    addRouteStops(t, f);
    addParts(t, f);
    return t;
}

}  // namespace bench
