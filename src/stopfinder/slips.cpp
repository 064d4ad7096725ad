#include "slips.h"

#include <algorithm>
#include <array>

namespace stopfinder {

namespace {

using Row = std::array<int, kMaxSlipText + 8>;

// The edit distance table of typed against the first columns of name, row by row,
// with swaps of neighbours as one step; stops as soon as a whole row is over budget.
// Returns the last row (typed read to its end), or nothing when the budget ran out.
const Row *lastRow(QStringView typed, QStringView name, int columns, int budget, std::array<Row, 3> &rows)
{
    Row *before = &rows[0], *above = &rows[1], *row = &rows[2];
    for (int j = 0; j <= columns; ++j)
        (*above)[j] = j;
    for (int i = 1; i <= int(typed.size()); ++i) {
        (*row)[0] = i;
        int least = i;
        for (int j = 1; j <= columns; ++j) {
            const bool same = typed[i - 1] == name[j - 1];
            int v = std::min({(*above)[j] + 1, (*row)[j - 1] + 1, (*above)[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1])
                v = std::min(v, (*before)[j - 2] + 1);
            (*row)[j] = v;
            least = std::min(least, v);
        }
        if (least > budget)
            return nullptr;
        std::swap(before, above);
        std::swap(above, row);
    }
    return above;
}

}  // namespace

int slipsToPrefix(QStringView typed, QStringView name, int budget)
{
    if (typed.size() > kMaxSlipText)
        return budget + 1;
    // A prefix longer than the typed text by more than the budget can never be reached.
    const int columns = int(std::min<qsizetype>(name.size(), typed.size() + budget));
    std::array<Row, 3> rows;
    const Row *last = lastRow(typed, name, columns, budget, rows);
    if (!last)
        return budget + 1;
    const int best = *std::min_element(last->begin(), last->begin() + columns + 1);
    return std::min(best, budget + 1);
}

int slipsToWhole(QStringView typed, QStringView name, int budget)
{
    if (typed.size() > kMaxSlipText || name.size() > typed.size() + budget || typed.size() > name.size() + budget)
        return budget + 1;
    std::array<Row, 3> rows;
    const Row *last = lastRow(typed, name, int(name.size()), budget, rows);
    return last ? std::min((*last)[name.size()], budget + 1) : budget + 1;
}

}  // namespace stopfinder
