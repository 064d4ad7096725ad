// Everything one report run collected, from which the table, the prose and the page are made.
#pragma once

#include "gbench.h"
#include "options.h"
#include "starts.h"

#include <map>
#include <string>
#include <vector>

namespace bench {

struct Figures {
    Options options;
    std::string loadBefore, loadAfter;  // /proc/loadavg around the run
    std::string startedUtc;             // when the run began, ISO 8601
    double minutes = 0;                 // how long the run took
    bool haveX = false;                 // the xcb start-ups ran
    Starts off, xcb;
    InProcessFigures inProcess;
    std::map<std::string, double> instructions;  // kind -> callgrind total; all four or none usable
};

// The medians of one in-process benchmark; the report stops when zelta_bench gave none.
const InProcess &inProcess(const Figures &f, const std::string &name);
// A counter or rate of it; 0 when it has none.
double value(const InProcess &r, const std::string &key);
// The instruction counts are complete.
bool haveInstructions(const Figures &f);

// The ratios the start-up goals judge: the time against the window showing the same content, to the
// first frame and to exit; the peak memory against the window without FormCreate.
std::vector<double> timeRatios(const Figures &f);
std::vector<double> rssRatios(const Figures &f);
constexpr double kStartLimit = 1.02;
constexpr double kFindLimitUs = 1000;
constexpr double kStopFinderLimitUs = 200;

// Machine, load, build and method, one line each.
std::vector<std::string> runLines(const Figures &f);

}  // namespace bench
