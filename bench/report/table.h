// The table of figures: one row a figure, one column a platform, and the goal.
#pragma once

#include "figures.h"

#include <string>
#include <vector>

namespace bench {

struct Table {
    std::vector<std::vector<std::string>> rows;
    void add(std::vector<std::string> r) { rows.push_back(std::move(r)); }
    // As a Markdown table, header included.
    std::string markdown() const;
};

Table buildTable(const Figures &f);

}  // namespace bench
