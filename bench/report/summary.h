// The report's findings in sentences, made from the same figures as the table.
#pragma once

#include "figures.h"

#include <string>

namespace bench {

// Markdown paragraphs: the goals, then the reference ratios and the instruction counts.
std::string summary(const Figures &f);

}  // namespace bench
