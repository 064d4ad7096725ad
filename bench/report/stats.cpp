/*
 * Reduces samples to medians and turns ratios and times into the text that the report's table and
 * summary show, with met deciding whether a goal holds.
 */
#include "stats.h"

#include "text.h"

#include <algorithm>

namespace bench {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: {4, 1, 3, 2} sorts to 1 2 3 4 and gives 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ratio(double a, double b)
{
    return b > 0 ? fmt("%.3f×", a / b) : "–";
}

bool met(const std::vector<double> &ratios, double limit)
{
    bool all = !ratios.empty();
    for (double r : ratios)
        all = all && r <= limit;
    return all;
}

std::string verdict(const std::vector<double> &ratios, double limit)
{
    return fmt("≤ %.2f×: ", limit) + (met(ratios, limit) ? "met" : "NOT met");
}

std::string verdictUs(double us, double limitUs)
{
    return fmt("≤ %.0f µs: ", limitUs) + (us <= limitUs ? "met" : "NOT met");
}

}  // namespace bench
