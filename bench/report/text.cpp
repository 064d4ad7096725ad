/*
 * Supplies the report's text helpers: reading a file whole, taking the value after a line prefix,
 * trimming separators, formatting one double through printf, and describing the machine from
 * /proc, os-release and uname.
 */
#include "text.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    // A file that cannot be opened leaves nothing to copy, so the result is an empty string and
    // not an error.
    s << in.rdbuf();
    return s.str();
}

std::string firstMatchingLine(const std::string &text, const std::string &prefix)
{
    std::istringstream in(text);
    std::string line;
    // rfind at position 0 matches only a prefix at the start of a line, and the prefix is then cut
    // off.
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

std::string fmt(const char *format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string machine()
{
    const std::string cpu = trim(firstMatchingLine(readFile("/proc/cpuinfo"), "model name"));
    const std::string mem = trim(firstMatchingLine(readFile("/proc/meminfo"), "MemTotal"));
    const std::string os = trim(firstMatchingLine(readFile("/etc/os-release"), "PRETTY_NAME"));
    utsname u{};
    uname(&u);
    // MemTotal is given in kB, so two divisions by 1024 give GiB, and atof stops at the trailing
    // "kB".
    const double memGiB = std::atof(mem.c_str()) / 1024.0 / 1024.0;
    std::string s = cpu + ", " + std::to_string(std::thread::hardware_concurrency()) + " logical CPUs, "
                    + fmt("%.1f", memGiB) + " GiB RAM; " + os + ", Linux " + u.release + " " + u.machine;
    return s;
}

}  // namespace bench
