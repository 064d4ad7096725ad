// The in-process figures: zelta_bench (Google Benchmark) and the medians of its repetitions.
#pragma once

#include "options.h"

#include <map>
#include <string>

namespace bench {

struct InProcess {
    double us = 0;  // median time of one iteration
    std::string label;
    std::map<std::string, double> values;  // counters and rates, medians
};

// Benchmark name (without "_median") -> its medians.
using InProcessFigures = std::map<std::string, InProcess>;

constexpr int kRepetitions = 20;

InProcessFigures runGoogleBenchmark(const Options &o);

}  // namespace bench
