// The report as a Markdown page: the checked-in template with this run's figures put in.
#pragma once

#include "figures.h"
#include "table.h"

#include <string>

namespace bench {

// Replaces each @NAME@ of the template (RUN, TABLE, SUMMARY, ROUNDS, WARMUP, STARTED, MINUTES);
// the report stops on a placeholder it does not know, so the page never shows one.
std::string page(const std::string &pageTemplate, const Figures &f, const Table &t);
// Writes the page of the template at templatePath to path.
void writePage(const std::string &templatePath, const std::string &path, const Figures &f, const Table &t);

}  // namespace bench
