#include "rows.h"

#include "search.h"
#include "wording.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <unordered_map>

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

template <typename Set>
struct SetHash {
    size_t operator()(const Set &s) const
    {
        size_t h = 0;
        for (const quint64 w : s)
            h = h * 0x9e3779b97f4a7c15ULL + size_t(w ^ (w >> 29));
        return h;
    }
};

QString describeLeg(const QList<QStringList> &choices)
{
    QStringList named;
    qsizetype left = 0;  // routes of the choices not named
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i < kNamedChoices)
            named.append(choices.at(i).join(QStringLiteral(" или ")));
        else
            left += choices.at(i).size();
    }
    QString text = named.join(QStringLiteral(", "));
    if (left > 0)
        text += QStringLiteral(" и ещё ") + wording::counted(int(left), wording::Noun::Route);
    return text;
}

// A number of the form num / den, compared exactly: the waits of two rows may tie.
struct Fraction {
    qint64 num = 0;
    qint64 den = 1;
    bool operator<(const Fraction &o) const { return num * o.den < o.num * den; }
    bool operator==(const Fraction &o) const { return num * o.den == o.num * den; }
};

// What orders the rows, best first.
struct Order {
    Fraction wait;                     // the sum over the legs of 1 / the leg's choices
    std::array<int, 2> busiest{};      // routes at each change's busiest stop, weaker change first
    std::array<qsizetype, 2> stops{};  // change stops of each change, weaker change first
    std::array<int, 3> ranks{};        // each leg's first code in the result list's order
};

bool before(const Order &x, const Order &y)
{
    if (!(x.wait == y.wait))
        return x.wait < y.wait;
    if (x.busiest != y.busiest)
        return x.busiest > y.busiest;
    if (x.stops != y.stops)
        return x.stops > y.stops;
    return x.ranks < y.ranks;
}

}  // namespace

RowMaker::RowMaker(const stops::Table &table)
    : m_network(table),
      m_twin(m_network.m_calls.size()),
      m_busy(stops::kMaxStops)
{
    for (int stop = 0; stop < stops::kMaxStops; ++stop)
        m_busy[size_t(stop)] = int(m_network.m_routesAt[size_t(stop)].size());
    std::unordered_map<Network::StopSet, int, SetHash<Network::StopSet>> firstCalling;
    for (size_t r = 0; r < m_twin.size(); ++r)
        m_twin[r] = firstCalling.emplace(m_network.m_calls[r], int(r)).first->second;
}

QList<QStringList> RowMaker::choicesOf(std::vector<int> leg) const
{
    const std::vector<int> &rank = m_network.m_rank;
    std::sort(leg.begin(), leg.end(), [&rank](int x, int y) { return rank[size_t(x)] < rank[size_t(y)]; });
    QList<QStringList> choices;
    choices.reserve(qsizetype(leg.size()));
    std::vector<int> twins;  // of each choice; a leg has few, so a search is cheaper than a map
    twins.reserve(leg.size());
    for (const int r : leg) {
        const auto at = size_t(std::find(twins.begin(), twins.end(), m_twin[size_t(r)]) - twins.begin());
        if (at == twins.size()) {
            twins.push_back(m_twin[size_t(r)]);
            choices.append(QStringList());
        }
        choices[qsizetype(at)].append(m_network.m_codes.at(r));
    }
    return choices;
}

Row RowMaker::rowOf(const Group &g, const Sets &sets, const Changes &changes) const
{
    Row row;
    row.changes.reserve(g.legs - 1);
    row.legs.reserve(g.legs);
    for (int i = 0; i + 1 < g.legs; ++i) {
        // Equally busy stops keep table order, which is the order of their positions.
        QList<int> stops = m_network.stopsOf(changes[size_t(i)]);
        std::sort(stops.begin(), stops.end(), [this](int x, int y) {
            return m_busy[size_t(x)] != m_busy[size_t(y)] ? m_busy[size_t(x)] > m_busy[size_t(y)] : x < y;
        });
        row.changes.append(std::move(stops));
    }
    for (int leg = 0; leg < g.legs; ++leg)
        row.legs.append(choicesOf(sets.routes(g.key[size_t(1 + leg)])));
    return row;
}

std::vector<RowMaker::Group> RowMaker::journeysAlone(const std::vector<Network::Candidate> &found, int length,
                                                     const Network::StopSet &ends, std::vector<Changes> &changes) const
{
    // Change stops are numbered by set, and each set is computed once per pair of routes.
    const qint64 routes = qint64(m_network.m_codes.size());
    std::vector<int> ofPair(size_t(routes * routes), -1);
    std::unordered_map<qint64, int> ofChanges;
    ofChanges.reserve(found.size());
    std::unordered_map<Network::StopSet, int, SetHash<Network::StopSet>> ofSet;
    std::vector<Network::StopSet> sets;
    const auto setOf = [&](int r1, int r2) {
        int &id = ofPair[size_t(r1 * routes + r2)];
        if (id < 0) {
            const Network::StopSet stops = m_network.changeStops(r1, r2, ends);
            id = ofSet.try_emplace(stops, int(sets.size())).first->second;
            if (id == int(sets.size()))
                sets.push_back(stops);
        }
        return id;
    };
    std::vector<Group> groups;
    groups.reserve(found.size());
    for (const Network::Candidate &c : found) {
        qint64 key = 0;
        for (int i = 0; i + 1 < length; ++i)
            key = key * routes * routes + setOf(c.routes[i], c.routes[i + 1]);  // fewer sets than pairs
        const auto [it, isNew] = ofChanges.try_emplace(key, int(changes.size()));
        if (isNew) {
            Changes stops{};
            for (int i = 0; i + 1 < length; ++i)
                stops[size_t(i)] = sets[size_t(setOf(c.routes[i], c.routes[i + 1]))];
            changes.push_back(stops);
        }
        Group g;
        g.key[0] = it->second;
        g.legs = length;
        for (int leg = 0; leg < length; ++leg)
            g.key[size_t(1 + leg)] = c.routes[leg];
        groups.push_back(g);
    }
    return groups;
}

// Joins the groups that differ only in the routes of one leg.
void RowMaker::merge(std::vector<Group> &groups, int leg, Sets &sets)
{
    // Each group as two numbers, the change stops and the other legs first and this leg's set last
    // (every part is a number of 31 bits at most): sorted, the groups to join are neighbours.
    const size_t slot = size_t(1 + leg);
    const auto pack = [](int high, int low) { return quint64(quint32(high)) << 32 | quint32(low); };
    std::vector<std::pair<quint64, quint64>> keyed;
    keyed.reserve(groups.size());
    for (const Group &g : groups) {
        std::array<int, 3> others{};
        for (size_t k = 0, n = 0; k < g.key.size(); ++k) {
            if (k != slot)
                others[n++] = g.key[k];
        }
        keyed.emplace_back(pack(others[0], others[1]), pack(others[2], g.key[slot]));
    }
    std::sort(keyed.begin(), keyed.end());
    const auto setOf = [](const std::pair<quint64, quint64> &x) { return int(quint32(x.second)); };
    const int legs = groups.empty() ? 0 : groups.front().legs;
    groups.clear();
    std::vector<int> routes;
    for (size_t i = 0, end = 0; i < keyed.size(); i = end) {
        const quint64 first = keyed[i].first, second = keyed[i].second >> 32;
        for (end = i + 1; end < keyed.size() && keyed[end].first == first && keyed[end].second >> 32 == second; ++end) {
        }
        int set = setOf(keyed[i]);
        if (end > i + 1) {
            routes.clear();
            for (size_t k = i; k < end; ++k)
                sets.each(setOf(keyed[k]), [&routes](int r) { routes.push_back(r); });
            set = sets.idOf(routes);
        }
        const std::array<int, 3> others{int(first >> 32), int(quint32(first)), int(second)};
        Group g{{}, legs};
        for (size_t k = 0, n = 0; k < g.key.size(); ++k)
            g.key[k] = k == slot ? set : others[n++];
        groups.push_back(g);
    }
}

// The rows, best first: the least wait a rider faces, with lines equally frequent (a leg's wait as
// 1 / its choices); then the busier stop to change at, then more stops to change at, the weaker
// change deciding first; then the result list's order of the rows' first routes, leg by leg.
std::vector<Row> RowMaker::ordered(std::vector<Group> groups, const Sets &sets,
                                   const std::vector<Changes> &changes) const
{
    std::vector<std::pair<Order, Row>> keyed;
    keyed.reserve(groups.size());
    for (const Group &g : groups) {
        Row row = rowOf(g, sets, changes[size_t(g.key[0])]);
        Order k;
        k.wait = Fraction{0, 1};
        for (const QList<QStringList> &leg : std::as_const(row.legs)) {
            const qint64 c = leg.size();
            k.wait = Fraction{k.wait.num * c + k.wait.den, k.wait.den * c};
        }
        std::array<int, 2> busiest{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
        std::array<qsizetype, 2> stops{std::numeric_limits<qsizetype>::max(), std::numeric_limits<qsizetype>::max()};
        for (qsizetype i = 0; i < row.changes.size() && i < 2; ++i) {
            busiest[size_t(i)] = m_busy[size_t(row.changes.at(i).front())];
            stops[size_t(i)] = row.changes.at(i).size();
        }
        std::sort(busiest.begin(), busiest.end());
        std::sort(stops.begin(), stops.end());
        k.busiest = busiest;
        k.stops = stops;
        for (int leg = 0; leg < g.legs; ++leg) {
            int lowest = std::numeric_limits<int>::max();
            sets.each(g.key[size_t(1 + leg)],
                      [this, &lowest](int r) { lowest = std::min(lowest, m_network.m_rank[size_t(r)]); });
            k.ranks[size_t(leg)] = lowest;
        }
        keyed.emplace_back(k, std::move(row));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) { return before(x.first, y.first); });
    std::vector<Row> rows;
    rows.reserve(keyed.size());
    for (auto &[k, row] : keyed)
        rows.push_back(std::move(row));
    return rows;
}

Rows RowMaker::rows(int a, int b) const
{
    Rows out;
    std::vector<Network::Candidate> found;
    int length = 0;
    Network::StopSet ends{};
    out.outcome = m_network.candidates(a, b, found, length, ends);
    if (length == 0)
        return out;
    std::vector<Changes> changes;
    Sets sets(int(m_network.m_codes.size()));
    std::vector<Group> groups = journeysAlone(found, length, ends, changes);
    // The routes to board first, then those to change to, the middle ones last.
    merge(groups, 0, sets);
    for (int leg = length - 1; leg > 0; --leg)
        merge(groups, leg, sets);
    std::vector<Row> made = ordered(std::move(groups), sets, changes);
    const size_t listed = out.outcome == Outcome::TwoChanges ? std::min(made.size(), size_t(kListedTwoChangeRows))
                                                             : made.size();
    for (size_t i = 0; i < made.size(); ++i)
        (i < listed ? out.list : out.more).append(std::move(made[i]));
    return out;
}

Rows rows(const stops::Table &table, int a, int b)
{
    return RowMaker(table).rows(a, b);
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

QStringList columnsOf(const Row &row, const QStringList &names)
{
    QStringList columns{describeLeg(row.legs.value(0))};
    for (qsizetype i = 0; i < row.changes.size(); ++i) {
        columns.append(QStringLiteral("до ") + describeStops(row.changes.at(i), names));
        columns.append(QStringLiteral("там ") + describeLeg(row.legs.value(i + 1)));
    }
    return columns;
}

QString describe(const Row &row, const QStringList &names)
{
    const QStringList columns = columnsOf(row, names);
    QString text = columns.value(0);
    for (qsizetype i = 1; i < columns.size(); ++i)
        text += (i % 2 == 1 ? QStringLiteral(" ") : QStringLiteral(", ")) + columns.at(i);
    return text;
}

}  // namespace peresadki
