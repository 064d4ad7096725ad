#include "rows.h"

#include "search.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace peresadki {

// Journeys that ride the same way so far: a box of routes, one set per leg, all with the same change stops.
struct RowMaker::Group {
    std::array<int, 4> key{};  // the first journey with these change stops, then each leg's set of routes
    int legs = 0;
};

// Sets of route ids, each numbered once, so that a set compares as one number. A route alone, the
// set every journey starts as, is numbered as itself and stored nowhere.
class RowMaker::Sets
{
public:
    explicit Sets(int routes) : m_routes(routes) {}
    int idOf(std::vector<int> routes)
    {
        if (routes.size() == 1)
            return routes.front();
        std::sort(routes.begin(), routes.end());
        const auto [it, isNew] = m_ids.emplace(routes, m_routes + int(m_sets.size()));
        if (isNew)
            m_sets.push_back(std::move(routes));
        return it->second;
    }
    // Calls f with each route of the set.
    template <typename F>
    void each(int id, F f) const
    {
        if (id < m_routes) {
            f(id);
            return;
        }
        for (const int r : m_sets[size_t(id - m_routes)])
            f(r);
    }
    std::vector<int> routes(int id) const
    {
        std::vector<int> out;
        each(id, [&out](int r) { out.push_back(r); });
        return out;
    }

private:
    int m_routes;
    std::map<std::vector<int>, int> m_ids;
    std::vector<std::vector<int>> m_sets;
};

namespace {

QString describeLeg(const QList<QStringList> &choices)
{
    QStringList named;
    for (qsizetype i = 0; i < choices.size() && i < kNamedChoices; ++i)
        named.append(choices.at(i).join(QStringLiteral(" или ")));
    QString text = named.join(QStringLiteral(", "));
    if (choices.size() > kNamedChoices)
        text += QStringLiteral(" …");
    return text;
}

// The change-stop counts of a row, weakest change first: a rider's journey is as good as its worst change.
std::vector<qsizetype> strengths(const Row &row)
{
    std::vector<qsizetype> n;
    for (const QList<int> &c : row.changes)
        n.push_back(c.size());
    std::sort(n.begin(), n.end());
    return n;
}

qsizetype routeCount(const Row &row)
{
    qsizetype n = 0;
    for (const QList<QStringList> &leg : row.legs) {
        for (const QStringList &choice : leg)
            n += choice.size();
    }
    return n;
}

}  // namespace

RowMaker::RowMaker(const stops::Table &table) : m_busy(stops::kMaxStops, 0)
{
    std::vector<std::vector<int>> calls;  // route id -> its stops, in table order
    for (int stop = 0; stop < stops::kMaxStops; ++stop) {
        for (const QString &code : table[stop].codes()) {
            auto it = m_ids.find(code);
            if (it == m_ids.end()) {
                it = m_ids.insert(code, int(m_codes.size()));
                m_codes.append(code);
                calls.emplace_back();
            }
            std::vector<int> &at = calls[size_t(it.value())];
            // A code twice on a line is one route calling once.
            if (at.empty() || at.back() != stop) {
                at.push_back(stop);
                ++m_busy[size_t(stop)];
            }
        }
    }
    std::map<std::vector<int>, int> firstCalling;
    m_twin.resize(calls.size());
    for (size_t r = 0; r < calls.size(); ++r)
        m_twin[r] = firstCalling.emplace(calls[r], int(r)).first->second;
    m_rank = ranks(m_codes);
}

QList<QStringList> RowMaker::choicesOf(std::vector<int> leg) const
{
    std::sort(leg.begin(), leg.end(), [this](int x, int y) { return m_rank[size_t(x)] < m_rank[size_t(y)]; });
    QList<QStringList> choices;
    std::map<int, qsizetype> choiceOfTwin;
    for (const int r : leg) {
        const auto [it, isNew] = choiceOfTwin.emplace(m_twin[size_t(r)], choices.size());
        if (isNew)
            choices.append(QStringList());
        choices[it->second].append(m_codes.at(r));
    }
    return choices;
}

Row RowMaker::rowOf(const Group &g, const Sets &sets, const Journeys &all) const
{
    Row row;
    row.changes = all.list.at(g.key[0]).changes;
    // The stops come in table order, so the stable sort keeps it among equally busy stops.
    for (QList<int> &stops : row.changes)
        std::stable_sort(stops.begin(), stops.end(),
                         [this](int x, int y) { return m_busy[size_t(x)] > m_busy[size_t(y)]; });
    for (int leg = 0; leg < g.legs; ++leg)
        row.legs.append(choicesOf(sets.routes(g.key[size_t(1 + leg)])));
    return row;
}

std::vector<RowMaker::Group> RowMaker::journeysAlone(const Journeys &all) const
{
    QHash<QList<QList<int>>, int> firstWith;  // change stops -> the first journey with them
    std::vector<Group> groups;
    groups.reserve(size_t(all.list.size()));
    for (int i = 0; i < int(all.list.size()); ++i) {
        const Journey &j = all.list.at(i);
        auto first = firstWith.constFind(j.changes);
        if (first == firstWith.constEnd())
            first = firstWith.insert(j.changes, i);
        Group g;
        g.key[0] = first.value();
        g.legs = int(std::min<qsizetype>(j.codes.size(), 3));
        for (int leg = 0; leg < g.legs; ++leg)
            g.key[size_t(1 + leg)] = m_ids.value(j.codes.at(leg));
        groups.push_back(g);
    }
    return groups;
}

// Joins the groups that differ only in the routes of one leg.
void RowMaker::merge(std::vector<Group> &groups, int leg, Sets &sets)
{
    // Sorted by the change stops and the other legs, this leg's set last: the groups to join are neighbours.
    const size_t slot = size_t(1 + leg);
    std::vector<std::array<int, 5>> keyed;
    keyed.reserve(groups.size());
    for (const Group &g : groups) {
        keyed.push_back({g.key[0], g.key[1], g.key[2], g.key[3], g.key[slot]});
        keyed.back()[slot] = -1;
    }
    std::sort(keyed.begin(), keyed.end());
    const auto sameOthers = [](const std::array<int, 5> &x, const std::array<int, 5> &y) {
        return std::equal(x.begin(), x.end() - 1, y.begin());
    };
    const int legs = groups.empty() ? 0 : groups.front().legs;
    groups.clear();
    for (size_t i = 0, end = 0; i < keyed.size(); i = end) {
        std::vector<int> routes;
        for (end = i; end < keyed.size() && sameOthers(keyed[end], keyed[i]); ++end)
            sets.each(keyed[end][4], [&routes](int r) { routes.push_back(r); });
        Group g{{keyed[i][0], keyed[i][1], keyed[i][2], keyed[i][3]}, legs};
        g.key[slot] = end == i + 1 ? keyed[i][4] : sets.idOf(std::move(routes));
        groups.push_back(g);
    }
}

// The rows, best first: the weaker change's stops, then the stronger's, then the routes, then the
// result list's order of the rows' first journeys.
std::vector<Row> RowMaker::ordered(std::vector<Group> groups, const Sets &sets, const Journeys &all) const
{
    using Key = std::array<qsizetype, 6>;
    std::vector<std::pair<Key, Row>> keyed;
    keyed.reserve(groups.size());
    for (const Group &g : groups) {
        Row row = rowOf(g, sets, all);
        Key k{};
        const std::vector<qsizetype> s = strengths(row);
        for (size_t i = 0; i < s.size() && i < 2; ++i)
            k[i] = -s[i];
        k[2] = -routeCount(row);
        for (int leg = 0; leg < g.legs; ++leg) {
            qsizetype lowest = std::numeric_limits<int>::max();
            sets.each(g.key[size_t(1 + leg)],
                      [this, &lowest](int r) { lowest = std::min<qsizetype>(lowest, m_rank[size_t(r)]); });
            k[size_t(3 + leg)] = lowest;
        }
        keyed.emplace_back(k, std::move(row));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<Row> rows;
    rows.reserve(keyed.size());
    for (auto &[k, row] : keyed)
        rows.push_back(std::move(row));
    return rows;
}

Rows RowMaker::rows(const Journeys &all) const
{
    Rows out;
    out.outcome = all.outcome;
    if (all.list.isEmpty())
        return out;
    Sets sets(int(m_codes.size()));
    std::vector<Group> groups = journeysAlone(all);
    // The routes to board first, then those to change to, the middle ones last.
    const int length = groups.front().legs;
    merge(groups, 0, sets);
    for (int leg = length - 1; leg > 0; --leg)
        merge(groups, leg, sets);
    std::vector<Row> made = ordered(std::move(groups), sets, all);
    size_t listed = made.size();
    if (all.outcome == Outcome::TwoChanges) {
        int held = journeyCount(made.front());
        for (listed = 1; listed < made.size(); ++listed) {
            held += journeyCount(made[listed]);
            if (held > kMaxTwoChangeRowJourneys)
                break;
        }
    }
    for (size_t i = 0; i < made.size(); ++i)
        (i < listed ? out.list : out.more).append(std::move(made[i]));
    return out;
}

Rows rows(const stops::Table &table, int a, int b)
{
    return RowMaker(table).rows(Network(table).journeys(a, b, std::numeric_limits<int>::max()));
}

QList<Journey> journeysOf(const Row &row)
{
    QList<QList<int>> changes = row.changes;
    for (QList<int> &stops : changes)
        std::sort(stops.begin(), stops.end());
    QList<Journey> out{Journey{{}, changes}};
    for (const QList<QStringList> &leg : row.legs) {
        QStringList codes;
        for (const QStringList &choice : leg)
            codes += choice;
        std::sort(codes.begin(), codes.end(), search::routeCodeLess);
        QList<Journey> longer;
        for (const Journey &j : std::as_const(out)) {
            for (const QString &code : std::as_const(codes))
                longer.append({j.codes + QStringList{code}, j.changes});
        }
        out = std::move(longer);
    }
    return out;
}

int journeyCount(const Row &row)
{
    int n = 1;
    for (const QList<QStringList> &leg : row.legs) {
        qsizetype routes = 0;
        for (const QStringList &choice : leg)
            routes += choice.size();
        n *= int(routes);
    }
    return n;
}

int journeyCount(const QList<Row> &rows)
{
    int n = 0;
    for (const Row &row : rows)
        n += journeyCount(row);
    return n;
}

QStringList codesOf(const Row &row)
{
    QStringList codes;
    for (const QList<QStringList> &leg : row.legs) {
        for (const QStringList &choice : leg)
            codes += choice;
    }
    return codes;
}

QString describe(const Row &row, const QStringList &names)
{
    QString text = describeLeg(row.legs.value(0));
    for (qsizetype i = 0; i < row.changes.size(); ++i)
        text += QStringLiteral(" до ") + describeStops(row.changes.at(i), names) + QStringLiteral(", там ")
                + describeLeg(row.legs.value(i + 1));
    return text;
}

}  // namespace peresadki
