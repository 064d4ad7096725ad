// The stop finder's figures: building it when the rider first types, and ranking every stop
// for the text of the test table that costs the most.
#include "stopfinder.h"
#include "stops.h"

#include <benchmark/benchmark.h>

namespace {

const QStringList &shippedNames()
{
    static stops::Table table;
    static const QStringList names = stops::loadShipped(table);
    return names;
}

// Built from the shipped names on the rider's first key.
void BM_StopFinderBuild(benchmark::State &state)
{
    const QStringList &names = shippedNames();
    for (auto _ : state) {
        stopfinder::Finder finder(names);
        benchmark::DoNotOptimize(finder);
    }
}
BENCHMARK(BM_StopFinderBuild)->Unit(benchmark::kMicrosecond);

// Two Latin words long enough for two slips, with the letters phones write for ш and х, that
// match no stop: every name is read in each Latin form, its words in their other forms, and each
// tried with slips (of the texts tried, it costs the most; "tekstilshchikov" some two thirds).
void BM_StopFinderWorstText(benchmark::State &state)
{
    const stopfinder::Finder finder(shippedNames());
    const QString typed = QStringLiteral("tekstilwikov xarkovskaja");
    qsizetype found = 0;
    for (auto _ : state) {
        QList<stopfinder::Match> matches = finder.find(typed);
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(typed.toStdString());
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_StopFinderWorstText)->Unit(benchmark::kMicrosecond);

}  // namespace
