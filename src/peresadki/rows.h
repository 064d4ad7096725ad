#pragma once

#include "peresadki.h"

#include <QList>
#include <QStringList>

#include <array>
#include <vector>

namespace peresadki {

// One way to ride: board any choice of legs[0], change at any stop of changes[0] to any choice of
// legs[1], and so on. Every route of a leg meets every route of the next leg at each of the stops.
struct Row {
    // The choices of each leg in the result list's order. A choice is the routes that call at the
    // same stops, so one choice to a rider ("21 или 89"), also in the result list's order.
    QList<QList<QStringList>> legs;
    // The change stops of each change: where more routes call first, then table order.
    QList<QList<int>> changes;
};

struct Rows {
    Outcome outcome = Outcome::NoStop;
    QList<Row> list;  // best first
    QList<Row> more;  // rows past the cut, best first: shown when the rider asks, nothing is lost
};

// Two-change rows listed at first; the rest are counted, and shown when asked for.
inline constexpr int kListedTwoChangeRows = 10;

// What rows need of one stop table: which route calls where, which routes are twins, their order,
// how busy each stop is. Rows are grouped by route ids, and a row's text is made once per row.
class RowMaker
{
public:
    explicit RowMaker(const stops::Table &table);

    // The rows of the pair a → b (positions in the table), made from the same journeys as
    // Network::journeys gives, two-change ones uncut: grouped, ordered, cut at a whole row.
    Rows rows(int a, int b) const;

private:
    struct Group;
    class Sets;
    using Changes = std::array<Network::StopSet, 2>;  // the change stops of each change

    std::vector<Group> journeysAlone(const std::vector<Network::Candidate> &found, int length,
                                     const Network::StopSet &ends, std::vector<Changes> &changes) const;
    static void merge(std::vector<Group> &groups, int leg, Sets &sets);
    QList<QStringList> choicesOf(std::vector<int> leg) const;
    Row rowOf(const Group &g, const Sets &sets, const Changes &changes) const;
    std::vector<Row> ordered(std::vector<Group> groups, const Sets &sets, const std::vector<Changes> &changes) const;

    Network m_network;
    std::vector<int> m_twin;  // route id -> the first route id calling at the same stops
    std::vector<int> m_busy;  // stop -> how many routes call there
};

// The rows of the pair a → b: every journey with the fewest changes, in rows, the list cut at a whole row.
Rows rows(const stops::Table &table, int a, int b);

// The journeys of a row: every route of a leg with every route of the next, in the result list's order.
QList<Journey> journeysOf(const Row &row);
// Journeys the row gathers: the product of its legs' route counts.
int journeyCount(const Row &row);
// Journeys the rows gather together.
int journeyCount(const QList<Row> &rows);

// Choices a row's leg names before it counts the routes left.
inline constexpr int kNamedChoices = 3;
// Codes of a row, leg by leg, in the order the row names them.
QStringList codesOf(const Row &row);
// A row's parts as its columns show them: the first leg, then for each change "до" its stops and
// "там" the next leg: {"105, 1в, 21 или 89 и ещё 4 маршрута", "до «Цирк» или «Автовокзал»", "там 20м"}.
// A leg names its first kNamedChoices choices and counts the routes left; names are the stop names.
QStringList columnsOf(const Row &row, const QStringList &names);
// A row as a rider reads it, its columns in order: "105, 1в, 21 или 89 и ещё 4 маршрута до «Цирк»
// или «Автовокзал», там 20м".
QString describe(const Row &row, const QStringList &names);

}  // namespace peresadki
