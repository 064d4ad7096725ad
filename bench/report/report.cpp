// Runs every benchmark program and prints one table of figures and ratios.
//
//   bench_report [--rounds N] [--warmup N] [--min-time S] [--no-callgrind] BENCH_BIN_DIR
//
// Start-ups: start_full, start_bare, start_drawn and start_empty run one after another in each
// round, in an order shuffled from round to round, so that drift on a shared machine and the
// clean-up after each start hit them alike; the medians are compared. The joke seed cycles over a
// few values from round to round, and start_drawn shows what start_full showed with the same seed
// (written beforehand; grabs of the two windows' first frames must be the same, for every seed).
// Each run is timed from fork to its first frame (the child prints the monotonic clock at that
// moment) and to its exit; peak memory is the child's ru_maxrss from wait4.
// Offscreen always; xcb as well when DISPLAY is set (run it under xvfb-run).
// In-process figures come from zelta_bench (Google Benchmark, medians of its repetitions);
// instruction counts of the offscreen start-ups from callgrind, which does not depend on load.
//
// No Qt here: the children's peak memory must not include a large parent.
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string dir;
    int rounds = 121;  // fewer leave the medians a per cent or so apart from run to run
    int warmup = 3;
    std::string minTime = "0.05";
    bool callgrind = true;
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_report: %s\n", what.c_str());
    std::exit(1);
}

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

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
          const std::string &errPath)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        fail("pipe: " + std::string(std::strerror(errno)));
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    Child c;
    c.startNs = nowNs();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        for (const auto &[k, v] : env) {
            if (v.empty())
                unsetenv(k.c_str());
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        close(pipeFd[1]);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            dup2(err, STDERR_FILENO);
            close(err);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFd[1]);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n > 0)
            c.out.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFd[0]);
    rusage usage{};
    if (wait4(pid, &c.status, 0, &usage) != pid)
        fail("wait4: " + std::string(std::strerror(errno)));
    c.endNs = nowNs();
    c.maxRssKiB = usage.ru_maxrss;
    return c;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string fmt(const char *format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string firstMatchingLine(const std::string &text, const std::string &prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return {};
}

std::string trim(std::string s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == ':' || c == '"' || c == '='; };
    while (!s.empty() && blank(s.front()))
        s.erase(s.begin());
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    return s;
}

std::string machine()
{
    const std::string cpu = trim(firstMatchingLine(readFile("/proc/cpuinfo"), "model name"));
    const std::string mem = trim(firstMatchingLine(readFile("/proc/meminfo"), "MemTotal"));
    const std::string os = trim(firstMatchingLine(readFile("/etc/os-release"), "PRETTY_NAME"));
    utsname u{};
    uname(&u);
    const double memGiB = std::atof(mem.c_str()) / 1024.0 / 1024.0;
    std::string s = cpu + ", " + std::to_string(std::thread::hardware_concurrency()) + " logical CPUs, "
                    + fmt("%.1f", memGiB) + " GiB RAM; " + os + ", Linux " + u.release + " " + u.machine;
    return s;
}

// ---- start-ups

struct StartFigures {
    double frameMs = 0;  // median, fork to first frame
    double runMs = 0;    // median, fork to exit
    double rssMiB = 0;   // median peak resident memory
    int runs = 0;
    double pairedFrameRatio = 0;  // median over rounds of this run's first frame / the bare window's
    double pairedDrawnRatio = 0;  // the same against the window showing the full start's content
    int rows = 0;                 // routes listed at the first frame, in the last run
};

const char *const kKinds[] = {"full", "bare", "drawn", "empty"};
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);
// Joke seeds, one per round in turn: the joke's length moves the full start's time, so it varies
// from round to round as it does from the clock, yet start_drawn can show the same joke.
const char *const kSeeds[] = {"1", "2", "3", "4", "5", "6", "7"};
constexpr int kSeedCount = sizeof(kSeeds) / sizeof(kSeeds[0]);

// The settings file one start is given, written afresh as a previous session left it. Every start
// writes its selections back at exit, and the window without FormCreate has none (-1), so a file
// shared by the starts would leave the next full start nothing to find.
std::string freshSettings(const Options &o, const std::string &kind)
{
    const std::string path = o.dir + "/options-bench." + kind + ".ini";
    std::ofstream f(path, std::ios::trunc);
    f << "[program]\nselect=1\nfirst=42\nsecond=42\n";
    if (!f.flush())
        fail("cannot write " + path);
    return path;
}

std::string contentFile(const Options &o, const std::string &seed)
{
    return o.dir + "/content-bench." + seed + ".txt";
}

// What the full start's first frame shows, for each seed, for start_drawn to show.
void writeContents(const Options &o)
{
    for (const char *seed : kSeeds) {
        const Child c = run({o.dir + "/start_full", freshSettings(o, "full"), seed},
                            {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                             {"ZELTA_BENCH_CONTENT", contentFile(o, seed)}},
                            o.dir + "/start_full.content.log");
        if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0 || readFile(contentFile(o, seed)).empty())
            fail("start_full did not write what it showed; see start_full.content.log");
    }
}

// start_drawn stands for the full start without our code only while it draws the same first frame:
// the grabs of the two windows must be the same file, for every seed.
void checkSameFrames(const Options &o)
{
    for (const char *seed : kSeeds) {
        std::string grabs[2];
        const char *kinds[] = {"full", "drawn"};
        for (int i = 0; i < 2; ++i) {
            const std::string png = o.dir + "/grab-bench." + kinds[i] + "." + seed + ".png";
            std::remove(png.c_str());
            std::vector<std::string> args{o.dir + "/start_" + kinds[i], freshSettings(o, kinds[i]), seed};
            if (i == 1)
                args.push_back(contentFile(o, seed));
            const Child c = run(args,
                                {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                 {"ZELTA_BENCH_GRAB", png}},
                                o.dir + "/start_" + kinds[i] + ".grab.log");
            grabs[i] = readFile(png);
            if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0 || grabs[i].empty())
                fail(std::string("start_") + kinds[i] + " did not save its grab; see its .grab.log");
        }
        if (grabs[0] != grabs[1])
            fail(std::string("start_drawn draws another first frame than start_full with joke seed ") + seed
                 + "; compare the grab-bench.*.png files");
    }
}

std::vector<std::string> startArgs(const Options &o, const std::string &kind, const std::string &seed)
{
    std::vector<std::string> args{o.dir + "/start_" + kind, freshSettings(o, kind), seed};
    if (kind == "drawn")
        args.push_back(contentFile(o, seed));
    return args;
}

std::map<std::string, StartFigures> measureStarts(const Options &o, const std::string &platform)
{
    std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", platform}};
    if (platform == "offscreen") {
        // Offscreen must not reach for an X server that happens to be around.
        env["DISPLAY"] = "";
        env["WAYLAND_DISPLAY"] = "";
    }
    std::map<std::string, std::vector<double>> frame, whole, rss;
    std::map<std::string, int> rowsListed;
    // A new order in every round. A start overlaps with the clean-up of the one before it (the
    // kernel's, and the X server's), so a fixed rotation would always give one kind the heaviest
    // predecessor. The generator's seed is fixed: the same orders in every report.
    std::mt19937 orders(20090722);
    std::vector<std::string> order(std::begin(kKinds), std::end(kKinds));
    for (int round = 0; round < o.warmup + o.rounds; ++round) {
        const std::string seed = kSeeds[round % kSeedCount];
        std::shuffle(order.begin(), order.end(), orders);
        for (const std::string &kind : order) {
            const std::string prog = o.dir + "/start_" + kind;
            const Child c =
                run(startArgs(o, kind, seed), env, o.dir + "/start_" + kind + "." + platform + ".log");
            if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0)
                fail(prog + " on " + platform + " did not exit normally; see its .log beside it");
            const std::string stamp = firstMatchingLine(c.out, "frame ");
            if (stamp.empty())
                fail(prog + " on " + platform + " exited without a painted frame");
            // A start meant to show routes that lists none has skipped the work it is measured for.
            const int rows = std::atoi(firstMatchingLine(c.out, "rows ").c_str());
            if ((kind == "full" || kind == "drawn") && rows == 0)
                fail(prog + " on " + platform
                     + " listed no route at its first frame; check the settings it was given");
            rowsListed[kind] = rows;
            if (round < o.warmup)
                continue;
            frame[kind].push_back(double(std::atoll(stamp.c_str()) - c.startNs) / 1e6);
            whole[kind].push_back(double(c.endNs - c.startNs) / 1e6);
            rss[kind].push_back(double(c.maxRssKiB) / 1024.0);
        }
    }
    std::map<std::string, StartFigures> figures;
    for (const char *kind : kKinds) {
        std::vector<double> paired, pairedDrawn;
        for (size_t i = 0; i < frame[kind].size(); ++i) {
            paired.push_back(frame[kind][i] / frame["bare"][i]);
            pairedDrawn.push_back(frame[kind][i] / frame["drawn"][i]);
        }
        figures[kind] = {median(frame[kind]), median(whole[kind]), median(rss[kind]), int(frame[kind].size()),
                         median(paired), median(pairedDrawn), rowsListed[kind]};
    }
    return figures;
}

// Instructions of one offscreen start-up under callgrind; a fixed joke seed makes them repeat.
std::optional<double> instructions(const Options &o, const std::string &kind)
{
    const std::string outFile = o.dir + "/callgrind.start_" + kind + ".out";
    std::vector<std::string> args{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile};
    for (const std::string &a : startArgs(o, kind, kSeeds[0]))
        args.push_back(a);
    const Child c = run(args,
                        {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                        o.dir + "/callgrind.start_" + kind + ".log");
    if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0)
        return std::nullopt;
    const std::string totals = trim(firstMatchingLine(readFile(outFile), "totals:"));
    if (totals.empty())
        return std::nullopt;
    return std::atof(totals.c_str());
}

// ---- Google Benchmark

// The JSON reporter writes one "key": value pair a line; that is all this reads.
std::optional<std::pair<std::string, std::string>> jsonPair(const std::string &line)
{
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
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size())
                ++i;
            unescaped += value[i];
        }
        value = unescaped;
    }
    return std::make_pair(line.substr(k0 + 1, k1 - k0 - 1), value);
}

struct InProcess {
    double us = 0;  // median time of one iteration
    std::string label;
    std::map<std::string, double> values;  // counters and rates, medians
};

std::map<std::string, InProcess> runGoogleBenchmark(const Options &o)
{
    const Child c = run({o.dir + "/zelta_bench", "--benchmark_repetitions=20", "--benchmark_report_aggregates_only=true",
                         "--benchmark_format=json", "--benchmark_min_time=" + o.minTime},
                        {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                        o.dir + "/zelta_bench.log");
    if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0)
        fail("zelta_bench failed; see zelta_bench.log beside it");
    std::istringstream in(c.out);
    std::string line;
    std::map<std::string, std::string> object;
    std::map<std::string, InProcess> results;
    const std::string suffix = "_median";
    while (std::getline(in, line)) {
        if (const auto kv = jsonPair(line)) {
            object[kv->first] = kv->second;
            continue;
        }
        if (line.find('}') == std::string::npos)
            continue;
        const std::string name = object["name"];
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            InProcess r;
            const double t = std::atof(object["real_time"].c_str());
            const std::string unit = object["time_unit"];
            r.us = unit == "ns" ? t / 1e3 : unit == "ms" ? t * 1e3 : unit == "s" ? t * 1e6 : t;
            r.label = object["label"];
            for (const auto &[k, v] : object)
                r.values[k] = std::atof(v.c_str());
            results[name.substr(0, name.size() - suffix.size())] = r;
        }
        object.clear();
    }
    if (results.empty())
        fail("no medians in the output of zelta_bench");
    return results;
}

// ---- the table

struct Table {
    std::vector<std::vector<std::string>> rows;
    void add(std::vector<std::string> r) { rows.push_back(std::move(r)); }
    void print() const
    {
        std::printf("| figure | offscreen | xcb (Xvfb) | goal |\n|---|---:|---:|---|\n");
        for (const auto &r : rows) {
            std::printf("|");
            for (const auto &cell : r)
                std::printf(" %s |", cell.c_str());
            std::printf("\n");
        }
    }
};

std::string ratio(double a, double b)
{
    return b > 0 ? fmt("%.3f×", a / b) : "–";
}

std::string verdict(const std::vector<double> &ratios, double limit)
{
    bool all = !ratios.empty();
    for (double r : ratios)
        all = all && r <= limit;
    return fmt("≤ %.2f×: ", limit) + (all ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc)
            o.warmup = std::atoi(argv[++i]);
        else if (a == "--min-time" && i + 1 < argc)
            o.minTime = argv[++i];
        else if (a == "--no-callgrind")
            o.callgrind = false;
        else if (!a.empty() && a[0] != '-')
            o.dir = a;
        else
            fail("usage: bench_report [--rounds N] [--warmup N] [--min-time S] [--no-callgrind] BENCH_BIN_DIR");
    }
    if (o.dir.empty() || o.rounds < 1)
        fail("usage: bench_report [--rounds N] [--warmup N] [--min-time S] [--no-callgrind] BENCH_BIN_DIR");

    // Other work on the machine moves every figure: the load is printed with them.
    const std::string loadBefore = trim(readFile("/proc/loadavg"));
    const bool haveX = getenv("DISPLAY") && *getenv("DISPLAY");
    std::fprintf(stderr, "start-ups on offscreen: %d rounds after %d warm-up rounds...\n", o.rounds, o.warmup);
    writeContents(o);
    checkSameFrames(o);
    const auto off = measureStarts(o, "offscreen");
    std::map<std::string, StartFigures> xcb;
    if (haveX) {
        std::fprintf(stderr, "start-ups on xcb: %d rounds after %d warm-up rounds...\n", o.rounds, o.warmup);
        xcb = measureStarts(o, "xcb");
    }
    std::fprintf(stderr, "in-process figures (Google Benchmark)...\n");
    const auto gb = runGoogleBenchmark(o);
    std::map<std::string, double> ir;
    if (o.callgrind) {
        for (const char *kind : kKinds) {
            std::fprintf(stderr, "callgrind: start_%s...\n", kind);
            if (const auto n = instructions(o, kind))
                ir[kind] = *n;
        }
    }

    const auto x = [&](const char *kind, double StartFigures::*field, const char *format) -> std::string {
        if (!haveX)
            return "not run (no DISPLAY)";
        return fmt(format, xcb.at(kind).*field);
    };
    const auto xratio = [&](const char *a, const char *b, double StartFigures::*field) -> std::string {
        if (!haveX)
            return "–";
        return ratio(xcb.at(a).*field, xcb.at(b).*field);
    };
    // The start is judged against the window showing the same content without our code; against the
    // window without FormCreate it would also count Qt drawing that content, which is not ours to cut.
    std::vector<double> timeRatios{off.at("full").frameMs / off.at("drawn").frameMs,
                                   off.at("full").runMs / off.at("drawn").runMs};
    std::vector<double> rssRatios{off.at("full").rssMiB / off.at("bare").rssMiB};
    if (haveX) {
        timeRatios.push_back(xcb.at("full").frameMs / xcb.at("drawn").frameMs);
        timeRatios.push_back(xcb.at("full").runMs / xcb.at("drawn").runMs);
        rssRatios.push_back(xcb.at("full").rssMiB / xcb.at("bare").rssMiB);
    }

    Table t;
    const struct {
        const char *kind;
        const char *what;
    } starts[] = {{"full", "full start"},
                  {"bare", "start without FormCreate"},
                  {"drawn", "start without FormCreate, showing the full start's content"},
                  {"empty", "empty 491×593 QWidget"}};
    t.add({"full start: routes listed at the first frame (settings: one stop, the 43rd)",
           std::to_string(off.at("full").rows), haveX ? std::to_string(xcb.at("full").rows) : "–", ""});
    for (const auto &s : starts)
        t.add({std::string(s.what) + ": to first frame, ms", fmt("%.1f", off.at(s.kind).frameMs),
               x(s.kind, &StartFigures::frameMs, "%.1f"), ""});
    for (const auto &s : starts)
        t.add({std::string(s.what) + ": to exit, ms", fmt("%.1f", off.at(s.kind).runMs),
               x(s.kind, &StartFigures::runMs, "%.1f"), ""});
    t.add({"**full / without FormCreate showing the same content, to first frame**",
           ratio(off.at("full").frameMs, off.at("drawn").frameMs), xratio("full", "drawn", &StartFigures::frameMs),
           verdict(timeRatios, 1.02)});
    t.add({"full / without FormCreate showing the same content: median of the rounds' own ratios",
           fmt("%.3f×", off.at("full").pairedDrawnRatio),
           haveX ? fmt("%.3f×", xcb.at("full").pairedDrawnRatio) : "–", "(same goal, drift cancelled)"});
    t.add({"**full / without FormCreate showing the same content, to exit**",
           ratio(off.at("full").runMs, off.at("drawn").runMs), xratio("full", "drawn", &StartFigures::runMs),
           "(same goal)"});
    t.add({"full / without FormCreate, to first frame", ratio(off.at("full").frameMs, off.at("bare").frameMs),
           xratio("full", "bare", &StartFigures::frameMs),
           "for reference: our code and the toolkit drawing what it fills in"});
    t.add({"full / without FormCreate, to first frame: median of the rounds' own ratios",
           fmt("%.3f×", off.at("full").pairedFrameRatio),
           haveX ? fmt("%.3f×", xcb.at("full").pairedFrameRatio) : "–", "for reference"});
    t.add({"full / without FormCreate, to exit", ratio(off.at("full").runMs, off.at("bare").runMs),
           xratio("full", "bare", &StartFigures::runMs), "for reference"});
    t.add({"without FormCreate showing the content / without FormCreate, to first frame",
           ratio(off.at("drawn").frameMs, off.at("bare").frameMs), xratio("drawn", "bare", &StartFigures::frameMs),
           "for reference: the toolkit drawing what FormCreate fills in"});
    t.add({"full / empty window, to first frame", ratio(off.at("full").frameMs, off.at("empty").frameMs),
           xratio("full", "empty", &StartFigures::frameMs), "for reference (toolkit widgets' cost)"});
    t.add({"without FormCreate / empty window, to first frame", ratio(off.at("bare").frameMs, off.at("empty").frameMs),
           xratio("bare", "empty", &StartFigures::frameMs), "for reference"});
    for (const auto &s : starts)
        t.add({std::string(s.what) + ": peak RSS, MiB", fmt("%.2f", off.at(s.kind).rssMiB),
               x(s.kind, &StartFigures::rssMiB, "%.2f"), ""});
    t.add({"**peak RSS full / without FormCreate**", ratio(off.at("full").rssMiB, off.at("bare").rssMiB),
           xratio("full", "bare", &StartFigures::rssMiB), verdict(rssRatios, 1.02)});
    t.add({"peak RSS full / empty window", ratio(off.at("full").rssMiB, off.at("empty").rssMiB),
           xratio("full", "empty", &StartFigures::rssMiB), "for reference"});
    if (ir.size() == kKindCount) {
        for (const auto &s : starts)
            t.add({std::string(s.what) + ": instructions (callgrind), millions", fmt("%.1f", ir[s.kind] / 1e6),
                   "–", ""});
        t.add({"instructions full / without FormCreate", ratio(ir["full"], ir["bare"]), "–", ""});
        t.add({"instructions full − without FormCreate, millions", fmt("%.2f", (ir["full"] - ir["bare"]) / 1e6), "–",
               "FormCreate and drawing what it filled in"});
        t.add({"instructions full − without FormCreate showing the same content, millions",
               fmt("%.2f", (ir["full"] - ir["drawn"]) / 1e6), "–", "our own code"});
    } else if (o.callgrind) {
        t.add({"instructions (callgrind)", "failed: see callgrind.*.log", "–", ""});
    }

    const auto share = [&](double us, const std::map<std::string, StartFigures> &p) -> std::string {
        if (p.empty())
            return "–";
        return fmt("%.2f %% of the full start", 100.0 * us / 1000.0 / p.at("full").frameMs);
    };
    const auto inproc = [&](const std::string &name) -> const InProcess & {
        const auto it = gb.find(name);
        if (it == gb.end())
            fail("zelta_bench gave no median for " + name);
        return it->second;
    };
    const auto value = [](const InProcess &r, const std::string &key) {
        const auto it = r.values.find(key);
        return it == r.values.end() ? 0.0 : it->second;
    };
    const auto find = [&](const char *what, const std::string &name) {
        const InProcess &alone = inproc(name + "/0");
        const InProcess &refreshed = inproc(name + "/1");
        t.add({std::string("Find ") + what + " «" + refreshed.label + "» (" +
                   fmt("%.0f", value(refreshed, "list_rows")) +
                   " rows): Button1Click, µs",
               fmt("%.1f", alone.us), "–", ""});
        const double paints = value(refreshed, "list_paints_per_find");
        t.add({std::string("**Find ") + what + ", list refresh included (" + fmt("%.2f", paints) +
                   " list repaints per Find), µs**",
               fmt("%.1f", refreshed.us), "–", refreshed.us <= 1000 ? "≤ 1000 µs: met" : "≤ 1000 µs: NOT met"});
    };
    find("of the stop with the most codes", "BM_FindBusiestStop");
    find("of the pair with the largest product of code counts", "BM_FindHeaviestPair");
    for (const char *changes : {"1", "2"}) {
        const InProcess &j = inproc(std::string("BM_JourneysWorstPair/") + changes);
        t.add({std::string("**all journeys with ") + (changes[0] == '1' ? "one change" : "two changes") +
                   " of the pair with the most of them «" + j.label + "» (" + fmt("%.0f", value(j, "journeys")) +
                   ", " + fmt("%.0f", value(j, "listed")) + " listed), the stops gathered from the table included, µs**",
               fmt("%.1f", j.us), "–", j.us <= 1000 ? "≤ 1000 µs: met" : "≤ 1000 µs: NOT met"});
    }

    const struct {
        const char *name;
        const char *what;
    } parts[] = {
        {"BM_LoadStopTable", "load the stop table as FormCreate does (stops::loadShipped)"},
        {"BM_LoadStopLines", "load the stop table through load(shippedLines()), for comparison"},
        {"BM_LoadRouteTable", "load the route table (once, at the first route shown)"},
        {"BM_LoadJokeTable", "load the joke table"},
        {"BM_ReadSettings", "read the settings file (three keys)"},
        {"BM_BuildWindow/0", "build the window without FormCreate, not shown"},
        {"BM_BuildWindow/1", "build the window with FormCreate, not shown"},
    };
    for (const auto &p : parts) {
        const double us = inproc(p.name).us;
        t.add({std::string(p.what) + ", µs", fmt("%.1f", us) + "; " + share(us, off), share(us, xcb), ""});
    }
    {
        const InProcess &tr = inproc("BM_TranslitAllCodes");
        const double perSecond = value(tr, "items_per_second");
        const double us = perSecond > 0 ? 1e6 / perSecond : 0;
        t.add({"translit of one route code (mean over the table), µs", fmt("%.3f", us) + "; " + share(us, off),
               share(us, xcb), ""});
    }

    const std::string loadAfter = trim(readFile("/proc/loadavg"));
    std::printf("\nMachine: %s\n", machine().c_str());
    std::printf("Load average (1, 5, 15 min) before the run: %s; after: %s\n", loadBefore.substr(0, 14).c_str(),
                loadAfter.substr(0, 14).c_str());
    std::printf("Build: %s, %s, Qt %s\n", ZELTA_BENCH_BUILD, ZELTA_BENCH_COMPILER, ZELTA_BENCH_QT);
    std::printf("Start-ups: median of %d alternating rounds (after %d warm-up rounds) of the four programs, "
                "the joke seed cycling over %d values; "
                "in-process: median of 20 repetitions of Google Benchmark, offscreen.\n\n",
                o.rounds, o.warmup, kSeedCount);
    t.print();
    return 0;
}
