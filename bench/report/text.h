// Small text helpers: files, lines, numbers as the table shows them, the machine's description.
#pragma once

#include <string>

namespace bench {

std::string readFile(const std::string &path);
// The rest of the first line that begins with prefix; empty when none does.
std::string firstMatchingLine(const std::string &text, const std::string &prefix);
// Without the blanks and separators around a value in /proc files and os-release.
std::string trim(std::string s);
// One number through a printf format.
std::string fmt(const char *format, double value);
// CPU, logical CPUs, memory, system and kernel, for the report's first line.
std::string machine();

}  // namespace bench
