/*
 * Runs zelta_bench with JSON output and only the aggregates, then reads its stdout line by line.
 * Key-value pairs collect into one object until a line containing a closing brace ends it. Only
 * objects whose name ends in "_median" are kept, under the name without that suffix. This relies
 * on the reporter writing one pair per line; it is not a general JSON parser.
 */
#include "gbench.h"

#include "child.h"

#include <cstdlib>
#include <optional>
#include <sstream>

namespace bench {

namespace {

// The JSON reporter writes one "key": value pair a line; that is all this reads.
std::optional<std::pair<std::string, std::string>> jsonPair(const std::string &line)
{
    // The key lies between the first two quotes and must be followed by ": ". For example,
    // "real_time": 12.5, gives the key real_time and the value 12.5 once the trailing comma is
    // dropped.
    const size_t k0 = line.find('"');
    if (k0 == std::string::npos)
        return std::nullopt;
    const size_t k1 = line.find('"', k0 + 1);
    if (k1 == std::string::npos || line.compare(k1 + 1, 2, ": ") != 0)
        return std::nullopt;
    std::string value = line.substr(k1 + 3);
    if (!value.empty() && value.back() == ',')
        value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string unescaped;
        // The surrounding quotes are dropped, and a backslash keeps only the character after it,
        // so "a\"b" becomes a"b. A backslash just before the closing quote is kept as it is.
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size())
                ++i;
            unescaped += value[i];
        }
        value = unescaped;
    }
    return std::make_pair(line.substr(k0 + 1, k1 - k0 - 1), value);
}

InProcess inProcessOf(std::map<std::string, std::string> &object)
{
    InProcess r;
    // A missing key reads as an empty string, which atof turns into 0. The time is converted to
    // microseconds: 2500 with unit ns gives 2.5, and an unknown unit leaves the number unchanged.
    const double t = std::atof(object["real_time"].c_str());
    const std::string unit = object["time_unit"];
    r.us = unit == "ns" ? t / 1e3 : unit == "ms" ? t * 1e3 : unit == "s" ? t * 1e6 : t;
    r.label = object["label"];
    // Every pair is stored, so text entries such as name or label also land in values, as 0.
    for (const auto &[k, v] : object)
        r.values[k] = std::atof(v.c_str());
    return r;
}

}  // namespace

InProcessFigures runGoogleBenchmark(const Options &o)
{
    const Child c = run({o.dir + "/zelta_bench", "--benchmark_repetitions=" + std::to_string(kRepetitions),
                         "--benchmark_report_aggregates_only=true", "--benchmark_format=json",
                         "--benchmark_min_time=" + o.minTime},
                        offscreenEnv(), o.dir + "/zelta_bench.log");
    if (!exitedNormally(c))
        fail("zelta_bench failed; see zelta_bench.log beside it");
    std::istringstream in(c.out);
    std::string line;
    std::map<std::string, std::string> object;
    InProcessFigures results;
    const std::string suffix = "_median";
    while (std::getline(in, line)) {
        if (const auto kv = jsonPair(line)) {
            object[kv->first] = kv->second;
            continue;
        }
        // Lines holding neither a pair nor a brace, such as a lone "{", are skipped. The brace
        // closing the context object also ends an object here, but that object has no name, so it
        // is dropped.
        if (line.find('}') == std::string::npos)
            continue;
        const std::string name = object["name"];
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            results[name.substr(0, name.size() - suffix.size())] = inProcessOf(object);
        object.clear();
    }
    if (results.empty())
        fail("no medians in the output of zelta_bench");
    return results;
}

}  // namespace bench
