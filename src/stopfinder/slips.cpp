#include "slips.h"

#include <algorithm>
#include <array>
#include <vector>

namespace stopfinder {

namespace {

// The three rows of the table the distance needs, columns + 1 cells each. A budget may reach past
// the typed text by any length, and so may a name: rows of the usual width stay on the stack, a
// wider table takes the heap.
class Rows
{
public:
    explicit Rows(int columns) : m_width(size_t(columns) + 2)
    {
        if (3 * m_width > m_stack.size())
            m_heap.resize(3 * m_width);
    }
    int *row(int k) { return (m_heap.empty() ? m_stack.data() : m_heap.data()) + size_t(k) * m_width; }

private:
    size_t m_width;
    std::array<int, 3 * (kMaxSlipText + 8)> m_stack;
    std::vector<int> m_heap;
};

// The band of columns of row i that can stay within budget: |i - j| <= budget.
int bandLow(int i, int budget)
{
    return std::max(0, i - budget);
}

// The edit distance table of typed against the first columns of name, row by row, only
// in the band, with swaps of neighbours as one step; the cells beside the band hold
// budget + 1. Stops as soon as a whole row is over budget. Returns the last row (typed
// read to its end), or nothing when the budget ran out.
const int *lastRow(QStringView typed, QStringView name, int columns, int budget, Rows &rows)
{
    const int over = budget + 1;
    int *before = rows.row(0), *above = rows.row(1), *row = rows.row(2);
    for (int j = 0; j <= columns; ++j)
        above[j] = std::min(j, over);
    for (int i = 1; i <= int(typed.size()); ++i) {
        const int low = std::max(1, i - budget), high = std::min(columns, i + budget);
        if (low > high)
            return nullptr;
        row[low - 1] = low == 1 ? std::min(i, over) : over;
        int least = row[low - 1];
        for (int j = low; j <= high; ++j) {
            const bool same = typed[i - 1] == name[j - 1];
            int v = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1])
                v = std::min(v, before[j - 2] + 1);
            row[j] = std::min(v, over);
            least = std::min(least, v);
        }
        if (high < columns)
            row[high + 1] = over;
        if (least > budget)
            return nullptr;
        std::swap(before, above);
        std::swap(above, row);
    }
    return above;
}

// With at most budget slips, one of the first budget + 1 typed letters is one of the first
// budget + 1 letters of the name: else each of them was added, replaced or moved past letters
// dropped, a slip apiece. Most names fail this at once.
bool maySlipInto(QStringView typed, QStringView name, int budget)
{
    const QStringView head = name.first(std::min<qsizetype>(name.size(), budget + 1));
    for (qsizetype i = 0; i <= budget && i < typed.size(); ++i)
        for (const QChar c : head)
            if (c == typed[i])
                return true;
    return typed.isEmpty();
}

}  // namespace

int slipsToPrefix(QStringView typed, QStringView name, int budget)
{
    if (typed.size() > kMaxSlipText || !maySlipInto(typed, name, budget))
        return budget + 1;
    // A prefix longer than the typed text by more than the budget can never be reached.
    const int columns = int(std::min<qsizetype>(name.size(), typed.size() + budget));
    Rows rows(columns);
    const int *last = lastRow(typed, name, columns, budget, rows);
    if (!last)
        return budget + 1;
    const int n = int(typed.size());
    const int best = *std::min_element(last + bandLow(n, budget), last + columns + 1);
    return std::min(best, budget + 1);
}

int slipsToWhole(QStringView typed, QStringView name, int budget)
{
    if (typed.size() > kMaxSlipText || name.size() > typed.size() + budget || typed.size() > name.size() + budget
        || !maySlipInto(typed, name, budget))
        return budget + 1;
    Rows rows(int(name.size()));
    const int *last = lastRow(typed, name, int(name.size()), budget, rows);
    return last ? std::min(last[name.size()], budget + 1) : budget + 1;
}

}  // namespace stopfinder
