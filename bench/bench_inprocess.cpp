// In-process figures on the offscreen platform: what the start spends on our own data, and Find
// at the real window, list refresh included.
#include "application.h"
#include "jokes.h"
#include "peresadki.h"
#include "resultlist.h"
#include "rows.h"
#include "routeinfo.h"
#include "routestops.h"
#include "settings.h"
#include "stopbox.h"
#include "stops.h"
#include "tmainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <memory>

namespace {

const QString kSection = QStringLiteral("program");

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A settings file as the program leaves it after a session.
QString settingsFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("options.ini"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write("[program]\nselect=0\nfirst=42\nsecond=17\n") < 0)
            std::abort();
        return p;
    }();
    return path;
}

// Counts paint events of the result list, to show that each timed Find repainted it.
class PaintCounter : public QObject
{
public:
    using QObject::QObject;
    int paints = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The program's window, shown, FormCreate done; one for all Find figures. main() destroys it
// while the application still exists.
std::unique_ptr<TMainForm> g_form;

TMainForm &form()
{
    if (!g_form) {
        g_form = std::make_unique<TMainForm>(FormOptions{settingsFile(), 1, true});
        g_form->show();
        QCoreApplication::processEvents();
    }
    return *g_form;
}

int codeCount(const stops::Table &table, int i)
{
    return int(table[i].codes().size());
}

// The stop with the most route codes.
int busiestStop(const stops::Table &table)
{
    int best = 0;
    for (int i = 1; i < int(table.size()); ++i)
        if (codeCount(table, i) > codeCount(table, best))
            best = i;
    return best;
}

// The two different stops whose code counts have the largest product.
std::pair<int, int> heaviestPair(const stops::Table &table)
{
    std::pair<int, int> best{0, 1};
    qint64 bestProduct = -1;
    for (int a = 0; a < int(table.size()); ++a)
        for (int b = 0; b < int(table.size()); ++b) {
            const qint64 p = qint64(codeCount(table, a)) * codeCount(table, b);
            if (a != b && p > bestProduct) {
                bestProduct = p;
                best = {a, b};
            }
        }
    return best;
}

void runFind(benchmark::State &state, bool refresh)
{
    TMainForm &w = form();
    PaintCounter counter;
    w.ListBox1->viewport()->installEventFilter(&counter);
    for (auto _ : state) {
        w.Button1Click();
        if (refresh)
            QCoreApplication::processEvents();  // the list's layout and repaint, flushed
    }
    w.ListBox1->viewport()->removeEventFilter(&counter);
    state.counters["list_rows"] = w.ListBox1->count();
    state.counters["list_paints_per_find"] = double(counter.paints) / double(state.iterations());
}

void BM_FindBusiestStop(benchmark::State &state)
{
    TMainForm &w = form();
    const int stop = busiestStop(w.ostanovki);
    w.CheckBox1->setChecked(true);
    w.ComboBox1->setSelectedIndex(stop);
    state.SetLabel(w.ComboBox1->itemText(stop).toStdString());
    runFind(state, state.range(0) != 0);
}
BENCHMARK(BM_FindBusiestStop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FindHeaviestPair(benchmark::State &state)
{
    TMainForm &w = form();
    const auto [a, b] = heaviestPair(w.ostanovki);
    w.CheckBox1->setChecked(false);
    w.ComboBox1->setSelectedIndex(a);
    w.ComboBox2->setSelectedIndex(b);
    state.SetLabel((w.ComboBox1->itemText(a) + QStringLiteral(" + ") + w.ComboBox2->itemText(b)).toStdString());
    runFind(state, state.range(0) != 0);
    w.CheckBox1->setChecked(true);
}
BENCHMARK(BM_FindHeaviestPair)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The ordered pair with the most journeys of the given number of changes: each journey is built
// and ordered, and for two changes every middle route is tried, so these are the slowest pairs.
std::pair<int, int> pairWithMostJourneys(const stops::Table &table, int stopCount, peresadki::Outcome outcome)
{
    const peresadki::Network network(table);
    std::pair<int, int> best{-1, -1};
    qsizetype most = -1;
    for (int a = 0; a < stopCount; ++a) {
        for (int b = 0; b < stopCount; ++b) {
            const peresadki::Journeys found = network.journeys(a, b);
            if (found.outcome == outcome && found.list.size() + found.more > most) {
                most = found.list.size() + found.more;
                best = {a, b};
            }
        }
    }
    return best;
}

// What the link "Как доехать с пересадкой" computes when clicked: the routes' stops gathered from
// the table, then every journey of the pair, ordered.
void BM_JourneysWorstPair(benchmark::State &state)
{
    static stops::Table table;
    static const QStringList names = stops::loadShipped(table);
    const auto outcome = state.range(0) == 1 ? peresadki::Outcome::OneChange : peresadki::Outcome::TwoChanges;
    const auto [a, b] = pairWithMostJourneys(table, int(names.size()), outcome);
    if (a < 0)
        std::abort();
    peresadki::Journeys found;
    for (auto _ : state) {
        found = peresadki::journeys(table, a, b);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel((names.at(a) + QStringLiteral(" → ") + names.at(b)).toStdString());
    state.counters["journeys"] = double(found.list.size() + found.more);
    state.counters["listed"] = double(found.list.size());
}
BENCHMARK(BM_JourneysWorstPair)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Rows of every one-change pair, the pair with the most rows of all (one change or two) and the
// pair with the most two-change journeys: the slowest for the rows.
struct RowFigures {
    std::vector<qsizetype> oneChangeRows;  // ascending
    std::pair<int, int> mostRows{-1, -1};
    std::pair<int, int> mostTwoChangeJourneys{-1, -1};
};

RowFigures rowFigures(const stops::Table &table, int stopCount)
{
    const peresadki::Network network(table);
    const peresadki::RowMaker maker(table);
    RowFigures f;
    qsizetype mostJourneys = -1, mostRows = -1;
    for (int a = 0; a < stopCount; ++a) {
        for (int b = 0; b < stopCount; ++b) {
            const peresadki::Journeys all = network.journeys(a, b, std::numeric_limits<int>::max());
            if (all.outcome == peresadki::Outcome::TwoChanges && all.list.size() > mostJourneys) {
                mostJourneys = all.list.size();
                f.mostTwoChangeJourneys = {a, b};
            }
            if (all.outcome != peresadki::Outcome::OneChange && all.outcome != peresadki::Outcome::TwoChanges)
                continue;
            const peresadki::Rows found = maker.rows(a, b);
            const qsizetype rows = found.list.size() + found.more.size();
            if (rows > mostRows) {
                mostRows = rows;
                f.mostRows = {a, b};
            }
            if (all.outcome == peresadki::Outcome::OneChange)
                f.oneChangeRows.push_back(rows);
        }
    }
    std::sort(f.oneChangeRows.begin(), f.oneChangeRows.end());
    return f;
}

// The same percentile rule as the test that holds the figures: the value at or below which p of the pairs lie.
double percentile(const std::vector<qsizetype> &ascending, double p)
{
    const size_t at = size_t(std::ceil(p * double(ascending.size()))) - 1;
    return double(ascending.at(std::min(at, ascending.size() - 1)));
}

// What the journeys window will compute on opening: every journey of the pair, in rows, ordered
// and cut; 1: the pair with the most rows, 2: the pair with the most two-change journeys. The
// counters also give the rows of the one-change pairs: median, 90th percentile, largest.
void BM_RowsWorstPair(benchmark::State &state)
{
    static stops::Table table;
    static const QStringList names = stops::loadShipped(table);
    static const RowFigures figures = rowFigures(table, int(names.size()));
    const auto [a, b] = state.range(0) == 1 ? figures.mostRows : figures.mostTwoChangeJourneys;
    if (a < 0)
        std::abort();
    peresadki::Rows found;
    for (auto _ : state) {
        found = peresadki::rows(table, a, b);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel((names.at(a) + QStringLiteral(" → ") + names.at(b)).toStdString());
    state.counters["rows"] = double(found.list.size() + found.more.size());
    state.counters["listed_rows"] = double(found.list.size());
    state.counters["journeys"] = double(peresadki::journeyCount(found.list) + peresadki::journeyCount(found.more));
    state.counters["median_rows"] = percentile(figures.oneChangeRows, 0.5);
    state.counters["p90_rows"] = percentile(figures.oneChangeRows, 0.9);
    state.counters["most_rows"] = double(figures.oneChangeRows.back());
}
BENCHMARK(BM_RowsWorstPair)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The stop table as FormCreate loads it.
void BM_LoadStopTable(benchmark::State &state)
{
    static stops::Table table;
    for (auto _ : state) {
        QStringList names = stops::loadShipped(table);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_LoadStopTable)->Unit(benchmark::kMicrosecond);

// The same table through the general path: the lines split off, each record a copy of its strings.
void BM_LoadStopLines(benchmark::State &state)
{
    static stops::Table table;
    for (auto _ : state) {
        QStringList names = stops::load(stops::shippedLines(), table);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_LoadStopLines)->Unit(benchmark::kMicrosecond);

// A figure of a loader that gives other records would mean nothing.
bool shippedLoadersAgree()
{
    static stops::Table viaLines, shipped;
    const QStringList a = stops::load(stops::shippedLines(), viaLines);
    const QStringList b = stops::loadShipped(shipped);
    if (a != b)
        return false;
    for (int i = 0; i < stops::kMaxStops; ++i)
        if (viaLines[i].count != shipped[i].count || viaLines[i].filled != shipped[i].filled)
            return false;
    return true;
}

// The route table is parsed once per process (shippedTable); this repeats the same steps.
void BM_LoadRouteTable(benchmark::State &state)
{
    for (auto _ : state) {
        const QResource resource(QStringLiteral(":/routeinfo/routes.txt"));
        if (!resource.isValid())
            std::abort();
        QList<routeinfo::Entry> table = routeinfo::parseTable(QString::fromUtf8(resource.uncompressedData()));
        benchmark::DoNotOptimize(table);
    }
    state.counters["routes"] = double(routeinfo::shippedTable().size());
}
BENCHMARK(BM_LoadRouteTable)->Unit(benchmark::kMicrosecond);

void BM_LoadJokeTable(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList texts = jokes::shipped();
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_LoadJokeTable)->Unit(benchmark::kMicrosecond);

// translit of every route code of the table; items give the time of one code.
void BM_TranslitAllCodes(benchmark::State &state)
{
    QStringList codes;
    for (const routeinfo::Entry &e : routeinfo::shippedTable())
        codes.append(e.key);
    for (auto _ : state) {
        for (const QString &code : std::as_const(codes)) {
            QString latin = translit(code);
            benchmark::DoNotOptimize(latin);
        }
    }
    state.SetItemsProcessed(state.iterations() * codes.size());
}
BENCHMARK(BM_TranslitAllCodes)->Unit(benchmark::kMicrosecond);

// The stops of every route, gathered from the loaded stop table as a route's stop list needs them.
void BM_StopsOfEveryRoute(benchmark::State &state)
{
    static stops::Table table;
    if (stops::loadShipped(table).isEmpty())
        std::abort();
    QList<routeinfo::RouteStops> all;
    for (auto _ : state) {
        all = routeinfo::stopsOfEveryRoute(table);
        benchmark::DoNotOptimize(all);
    }
    qsizetype calls = 0;
    for (const routeinfo::RouteStops &route : std::as_const(all))
        calls += route.stops.size();
    state.counters["routes"] = double(all.size());
    state.counters["route_stops"] = double(calls);
}
BENCHMARK(BM_StopsOfEveryRoute)->Unit(benchmark::kMicrosecond);

// The settings read of the start (one read, three keys), from a file as the program writes it.
void BM_ReadSettings(benchmark::State &state)
{
    const QString path = settingsFile();
    for (auto _ : state) {
        const settings::Snapshot file(path);
        qint32 sum = file.integer(kSection, QStringLiteral("select")).value_or(1);
        sum += file.integer(kSection, QStringLiteral("first")).value_or(0);
        sum += file.integer(kSection, QStringLiteral("second")).value_or(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadSettings)->Unit(benchmark::kMicrosecond);

// Building the window, with and without FormCreate (not shown): what FormCreate adds in-process.
void BM_BuildWindow(benchmark::State &state)
{
    const bool runFormCreate = state.range(0) != 0;
    for (auto _ : state) {
        TMainForm w(FormOptions{settingsFile(), 1, runFormCreate});
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_BuildWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    // Every figure is taken on the offscreen platform, whatever display is around.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);  // the program's own, so events take the same path
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!shippedLoadersAgree()) {
        std::fprintf(stderr, "stops::loadShipped and stops::load(shippedLines()) give different tables\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form.reset();
    return 0;
}
