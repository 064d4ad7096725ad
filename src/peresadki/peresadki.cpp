/*
 * Answers how to ride from stop a to stop b with the fewest changes. The constructor builds two
 * maps from the stop table: each route's stops as a bitset, and each stop's routes. The bitset
 * keeps bit stop % 64 of word stop / 64. candidates() tries a route calling at both stops, then
 * one change, then two, and fills the unordered candidates, their leg count and the two ends as a
 * set. journeys() orders them with better(), cuts long two-change lists and turns each into a
 * Journey through journeyOf(). describe() and describeStops() turn a Journey into the rider's line
 * of text.
 */
#include "peresadki.h"

#include "search.h"
#include "wording.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace peresadki {

namespace {

// Change stops named in a journey's line; the rest are counted.
constexpr int kNamedStops = 2;

// The stops both routes call at, minus a and b. For example, x with bits 3 and 5 of word 0, y with
// 5 and 9, and ends holding 5 give an empty set.
template <typename Set>
Set both(const Set &x, const Set &y, const Set &ends)
{
    Set s;
    for (size_t w = 0; w < s.size(); ++w)
        s[w] = x[w] & y[w] & ~ends[w];
    return s;
}

// Counts the stops in a set; callers test the result against zero to learn whether two routes
// meet.
template <typename Set>
int stopCount(const Set &s)
{
    // Most pairs of routes never meet: an empty set is told without counting, which is dear
    // where the processor has no instruction for it.
    quint64 any = 0;
    for (const quint64 w : s)
        any |= w;
    if (any == 0)
        return 0;
    int n = 0;
    for (const quint64 w : s)
        n += std::popcount(w);
    return n;
}

}  // namespace

// Slots 2 through record.count of each record are read as route codes. A route's id is the order
// in which its code first appears over the table, so m_codes and m_calls stay the same length and
// one id indexes both.
Network::Network(const stops::Table &table)
{
    QHash<QString, int> ids;
    for (int stop = 0; stop < stops::kMaxStops; ++stop) {
        const ostanovka &record = table[stop];
        std::vector<int> &here = m_routesAt[stop];
        for (int k = 2; k <= record.count; ++k) {
            const QString code = record.slot(k);
            auto it = ids.find(code);
            if (it == ids.end()) {
                it = ids.insert(code, int(m_codes.size()));
                m_codes.append(code);
                m_calls.push_back({});
            }
            const int route = it.value();
            // A code twice on a line is one route calling once.
            if (std::find(here.begin(), here.end(), route) == here.end())
                here.push_back(route);
            m_calls[route][stop / 64] |= quint64(1) << (stop % 64);
        }
    }
    m_rank = ranks(m_codes);
}

// Sorts ids by code, then inverts the permutation. For example, sorted ids [2, 0, 1] give ranks
// [1, 2, 0].
std::vector<int> ranks(const QStringList &codes)
{
    std::vector<int> order(size_t(codes.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&codes](int x, int y) { return search::routeCodeLess(codes.at(x), codes.at(y)); });
    std::vector<int> rank(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    return rank;
}

// Clearing the lowest set bit each pass yields the stops in ascending table order. For example,
// word 1 holding 0b1010 gives 65, then 67.
QList<int> Network::stopsOf(const StopSet &set) const
{
    QList<int> out;
    out.reserve(stopCount(set));
    for (int w = 0; w < kWords; ++w) {
        for (quint64 bits = set[w]; bits != 0; bits &= bits - 1)
            out.append(w * 64 + std::countr_zero(bits));
    }
    return out;
}

Network::StopSet Network::changeStops(int r1, int r2, const StopSet &ends) const
{
    return both(m_calls[size_t(r1)], m_calls[size_t(r2)], ends);
}

// More change stops wins first; a tie goes to the first differing leg whose route ranks earlier.
// The same routes compare equal, so the order stays strict and weak.
bool Network::better(const Candidate &x, const Candidate &y, int length) const
{
    // More places to change is the easier journey, while nothing tells the distances.
    if (x.shared != y.shared)
        return x.shared > y.shared;
    for (int i = 0; i < length; ++i) {
        if (x.routes[i] != y.routes[i])
            return m_rank[x.routes[i]] < m_rank[y.routes[i]];
    }
    return false;
}

// The change stops are recomputed for each listed journey, not kept in the candidate.
Journey Network::journeyOf(const Candidate &c, int length, const StopSet &ends) const
{
    Journey j;
    for (int i = 0; i < length; ++i) {
        j.codes.append(m_codes.at(c.routes[i]));
        if (i > 0)
            j.changes.append(stopsOf(both(m_calls[c.routes[i - 1]], m_calls[c.routes[i]], ends)));
    }
    return j;
}

// Tries every pair of a route at a with a route at b and keeps the pairs that meet away from the
// ends.
std::vector<Network::Candidate> Network::oneChange(const std::vector<int> &from, const std::vector<int> &to,
                                                   const StopSet &ends) const
{
    std::vector<Candidate> found;
    for (const int r1 : from) {
        for (const int r2 : to) {
            const int n = stopCount(both(m_calls[r1], m_calls[r2], ends));
            if (n > 0)
                found.push_back({{r1, r2, -1}, n});
        }
    }
    return found;
}

// shared adds both counts, so a stop that is a change place in both changes counts twice.
std::vector<Network::Candidate> Network::twoChanges(const std::vector<int> &from, const std::vector<int> &to,
                                                    const StopSet &ends) const
{
    // Called only when no route of a meets one of b: the middle route calls at neither end, or a
    // single change would have been found.
    std::vector<Candidate> found;
    for (const int r1 : from) {
        for (int r2 = 0; r2 < int(m_codes.size()); ++r2) {
            if (r2 == r1)
                continue;
            const int first = stopCount(both(m_calls[r1], m_calls[r2], ends));
            if (first == 0)
                continue;
            for (const int r3 : to) {
                if (r3 == r2)
                    continue;
                const int second = stopCount(both(m_calls[r2], m_calls[r3], ends));
                if (second > 0)
                    found.push_back({{r1, r2, r3}, first + second});
            }
        }
    }
    return found;
}

// Only two-change lists are cut. With 45 candidates and a limit of 30, partial_sort orders the
// best 30, those 30 are listed, and more is 15. One-change candidates are all sorted and listed.
void Network::listJourneys(std::vector<Candidate> &found, int length, const StopSet &ends, int limit,
                           Journeys &result) const
{
    const auto less = [this, length](const Candidate &x, const Candidate &y) { return better(x, y, length); };
    size_t listed = found.size();
    if (length == 3 && listed > size_t(limit)) {
        listed = size_t(limit);
        std::partial_sort(found.begin(), found.begin() + listed, found.end(), less);
        result.more = int(found.size() - listed);
    } else {
        std::sort(found.begin(), found.end(), less);
    }
    result.outcome = length == 2 ? Outcome::OneChange : Outcome::TwoChanges;
    result.list.reserve(qsizetype(listed));
    for (size_t i = 0; i < listed; ++i)
        result.list.append(journeyOf(found[i], length, ends));
}

// Returns NoStop or Direct with length 0 and found empty. On Direct the ends are not set, since
// nothing reads them.
Outcome Network::candidates(int a, int b, std::vector<Candidate> &found, int &length, StopSet &ends) const
{
    length = 0;
    found.clear();
    if (a < 0 || a >= stops::kMaxStops || b < 0 || b >= stops::kMaxStops)
        return Outcome::NoStop;
    const std::vector<int> &from = m_routesAt[a];
    const std::vector<int> &to = m_routesAt[b];
    if (from.empty() || to.empty())
        return Outcome::NoStop;
    for (const int r : from) {
        if (std::find(to.begin(), to.end(), r) != to.end())
            return Outcome::Direct;
    }

    // The ends go into a set, so a or b never counts as a place to change.
    ends = StopSet{};
    ends[a / 64] |= quint64(1) << (a % 64);
    ends[b / 64] |= quint64(1) << (b % 64);

    found = oneChange(from, to, ends);
    length = 2;
    if (found.empty()) {
        found = twoChanges(from, to, ends);
        length = 3;
    }
    // Two changes found nothing either: length goes back to 0, so journeys() lists nothing.
    if (found.empty()) {
        length = 0;
        return Outcome::Unjoinable;
    }
    return length == 2 ? Outcome::OneChange : Outcome::TwoChanges;
}

// Only OneChange and TwoChanges give a length above 0; every other outcome leaves the list empty
// and more at 0.
Journeys Network::journeys(int a, int b, int limit) const
{
    Journeys result;
    std::vector<Candidate> found;
    int length = 0;
    StopSet ends{};
    result.outcome = candidates(a, b, found, length, ends);
    if (length > 0)
        listJourneys(found, length, ends, limit, result);
    return result;
}

// Builds the whole network again for this one question.
Journeys journeys(const stops::Table &table, int a, int b)
{
    return Network(table).journeys(a, b);
}

// Quotes the first kNamedStops names, joined by «или». With five stops, two are named and «и ещё»
// is followed by the other three, counted. names.value gives an empty name for a position past the
// list.
QString describeStops(const QList<int> &stops, const QStringList &names)
{
    QStringList quoted;
    for (qsizetype i = 0; i < stops.size() && i < kNamedStops; ++i)
        quoted.append(u'«' + names.value(stops.at(i)) + u'»');
    QString text = quoted.join(QStringLiteral(" или "));
    if (stops.size() > kNamedStops)
        text += QStringLiteral(" и ещё ") + wording::counted(int(stops.size() - kNamedStops), wording::Noun::Stop);
    return text;
}

QString describe(const Journey &journey, const QStringList &names)
{
    QString text = journey.codes.value(0);
    for (qsizetype i = 0; i < journey.changes.size(); ++i)
        text += QStringLiteral(" до ") + describeStops(journey.changes.at(i), names) + QStringLiteral(", там ")
                + journey.codes.value(i + 1);
    return text;
}

}  // namespace peresadki
