/*
 * Reads the command line into Options in a single pass over the arguments.
 */
#include "options.h"

#include "child.h"

#include <cstdlib>

namespace bench {

Options parseOptions(int argc, char **argv)
{
    const char *const usage = "usage: bench_report [--rounds N] [--warmup N] [--min-time S] [--no-callgrind] "
                              "[--markdown FILE] BENCH_BIN_DIR";
    Options o;
    // Each value option takes the next argument. A bare word sets the directory, and the last one
    // wins. Anything else, including a value option with nothing after it, prints the usage line
    // and ends the report.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc)
            o.warmup = std::atoi(argv[++i]);
        else if (a == "--min-time" && i + 1 < argc)
            o.minTime = argv[++i];
        else if (a == "--markdown" && i + 1 < argc)
            o.markdown = argv[++i];
        else if (a == "--no-callgrind")
            o.callgrind = false;
        else if (!a.empty() && a[0] != '-')
            o.dir = a;
        else
            fail(usage);
    }
    // atoi gives 0 on text that is not a number, so "--rounds x" also ends up here.
    if (o.dir.empty() || o.rounds < 1)
        fail(usage);
    return o;
}

}  // namespace bench
