// Running one benchmark program as a child and what it leaves: exit status, times, peak memory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints the reason and ends the report with status 1.
[[noreturn]] void fail(const std::string &what);

// The monotonic clock, the one the start-up programs print at their first frame.
long long nowNs();

struct Child {
    int status = 0;
    long long startNs = 0;
    long long endNs = 0;
    long maxRssKiB = 0;
    std::string out;
};

// Runs argv with the environment changes (value empty: unset) and waits for it.
// stdout is captured; stderr goes to errPath.
Child run(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
          const std::string &errPath);

// True when the child ended by itself with status 0.
bool exitedNormally(const Child &c);

// The environment of an offscreen child: it must not reach for a display that happens to be around.
std::map<std::string, std::string> offscreenEnv();

}  // namespace bench
