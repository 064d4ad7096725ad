/*
 * Fills the page template. page builds the placeholder values from the figures and the table, then
 * copies the template with each @NAME@ replaced. writePage reads the template, writes the result,
 * and stops the report on an unreadable template or a failed write.
 */
#include "page.h"

#include "child.h"
#include "summary.h"
#include "text.h"

#include <fstream>
#include <map>

namespace bench {

std::string page(const std::string &pageTemplate, const Figures &f, const Table &t)
{
    std::string run;
    for (const std::string &line : runLines(f))
        run += "- " + line + "\n";
    const std::map<std::string, std::string> values{
        {"RUN", run},
        {"TABLE", t.markdown()},
        {"SUMMARY", summary(f)},
        {"ROUNDS", std::to_string(f.options.rounds)},
        {"WARMUP", std::to_string(f.options.warmup)},
        {"STARTED", f.startedUtc},
        {"MINUTES", fmt("%.1f", f.minutes)},
    };
    std::string out;
    size_t at = 0;
    // The text between two @ signs is taken as a name, so "x @ROUNDS@ y" with 121 rounds gives "x
    // 121 y". An @ with no closing partner ends the scan, and it is copied along with the rest.
    for (size_t open; (open = pageTemplate.find('@', at)) != std::string::npos;) {
        const size_t close = pageTemplate.find('@', open + 1);
        if (close == std::string::npos)
            break;
        const auto it = values.find(pageTemplate.substr(open + 1, close - open - 1));
        if (it == values.end())
            fail("unknown placeholder in the page template: " + pageTemplate.substr(open, close - open + 1));
        out += pageTemplate.substr(at, open - at) + it->second;
        at = close + 1;
    }
    return out + pageTemplate.substr(at);
}

void writePage(const std::string &templatePath, const std::string &path, const Figures &f, const Table &t)
{
    const std::string pageTemplate = readFile(templatePath);
    // An empty template file is rejected the same way as one that cannot be read.
    if (pageTemplate.empty())
        fail("cannot read the page template " + templatePath);
    std::ofstream out(path, std::ios::trunc);
    out << page(pageTemplate, f, t);
    if (!out.flush())
        fail("cannot write " + path);
}

}  // namespace bench
