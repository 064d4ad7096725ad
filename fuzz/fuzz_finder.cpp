// Any names and any typed texts: the finder must stay inside the names it was given, keep to
// the number asked, and count slips within their budget, whatever the lengths. The input is
// the names, one a line, then an empty line, then the typed texts, one a line (without the
// empty line, the names are typed as well).
#include "slips.h"
#include "stopfinder.h"

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool isStop(int stop, const QStringList &names)
{
    return stop >= 0 && stop < names.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype gap = text.indexOf(u"\n\n");
    // Bounded, so that each input takes a moment: longer lists and texts find nothing new.
    QStringList names = text.left(gap).split(u'\n').mid(0, 64);
    QStringList typed = (gap < 0 ? names : text.mid(gap + 2).split(u'\n')).mid(0, 8);
    for (QStringList *list : {&names, &typed})
        for (QString &line : *list)
            line.truncate(256);
    const stopfinder::Finder finder(names);
    for (const QString &t : typed) {
        const int most = int(t.size() % 12);
        const QList<stopfinder::Match> found = finder.find(t, most);
        require(found.size() <= most);
        std::set<int> seen;
        for (const stopfinder::Match &m : found)
            require(isStop(m.stop, names) && seen.insert(m.stop).second);
        if (const auto guess = finder.bestGuess(t))
            require(isStop(*guess, names));
        const int completed = finder.completion(t);
        require(completed == -1 || (isStop(completed, names) && names[completed].startsWith(t, Qt::CaseInsensitive)));
        // The slip count directly, over every name and a budget from the text's own length.
        const int budget = int(t.size() / 3);
        for (const QString &name : names) {
            const int toPrefix = stopfinder::slipsToPrefix(t, name, budget);
            const int toWhole = stopfinder::slipsToWhole(t, name, budget);
            require(toPrefix >= 0 && toPrefix <= budget + 1 && toWhole >= 0 && toWhole <= budget + 1);
            // Reaching all of the name reaches a beginning of it.
            require(toPrefix <= toWhole);
        }
        if (t.size() <= stopfinder::kMaxSlipText)
            require(stopfinder::slipsToWhole(t, t, budget) == 0 && stopfinder::slipsToPrefix(t, t + t, budget) == 0);
    }
    return 0;
}
