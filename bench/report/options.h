// The report's command line.
#pragma once

#include <string>

namespace bench {

struct Options {
    std::string dir;       // where the benchmark programs are
    std::string markdown;  // where to write the report as a page; empty: print only
    int rounds = 121;      // fewer leave the medians a per cent or so apart from run to run
    int warmup = 3;
    std::string minTime = "0.05";
    bool callgrind = true;
};

// Ends the report with the usage line on anything it does not understand.
Options parseOptions(int argc, char **argv);

}  // namespace bench
