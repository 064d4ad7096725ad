// The statistics of the report: medians, ratios, goals.
#pragma once

#include <string>
#include <vector>

namespace bench {

double median(std::vector<double> v);
// a / b as the table shows it ("1.010×"); "–" when b is not positive.
std::string ratio(double a, double b);
// Whether every ratio is at most limit; false for none at all.
bool met(const std::vector<double> &ratios, double limit);
// The goal column of a ratio goal: "≤ 1.02×: met" or "≤ 1.02×: NOT met".
std::string verdict(const std::vector<double> &ratios, double limit);
// The goal column of a time goal in µs.
std::string verdictUs(double us, double limitUs);

}  // namespace bench
