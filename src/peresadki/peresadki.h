#pragma once

#include "stops.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <array>
#include <vector>

namespace peresadki {

// Two-change journeys beyond this many are counted, not listed.
inline constexpr int kMaxTwoChangeJourneys = 30;

// Ride codes[0], change to codes[1] at one of changes[0], and so on. Change stops are
// positions in the stop table, in table order.
struct Journey {
    QStringList codes;
    QList<QList<int>> changes;
};

enum class Outcome {
    NoStop,  // a or b is no record of the table, or no route calls there
    Direct,  // a route calls at both: Find lists it, no change is needed
    OneChange,
    TwoChanges,
    Unjoinable,  // two changes do not suffice
};

struct Journeys {
    Outcome outcome = Outcome::NoStop;
    QList<Journey> list;  // best first
    int more = 0;         // two-change journeys left off the list
};

// Which route calls where, taken from one stop table: cheap enough to build for each question.
class Network
{
public:
    explicit Network(const stops::Table &table);

    // The journeys from stop a to stop b with the fewest changes, one or two; two-change journeys
    // past limit are counted, not listed.
    Journeys journeys(int a, int b, int limit = kMaxTwoChangeJourneys) const;

private:
    friend class RowMaker;  // groups the same candidates into rows, without a text per journey

    static constexpr int kWords = (stops::kMaxStops + 63) / 64;
    using StopSet = std::array<quint64, kWords>;

    struct Candidate {
        int routes[3];
        int shared;  // change stops of all its changes together
    };

    QList<int> stopsOf(const StopSet &set) const;
    // Where routes r1 and r2 both call, the ends left out.
    StopSet changeStops(int r1, int r2, const StopSet &ends) const;
    bool better(const Candidate &x, const Candidate &y, int length) const;
    Journey journeyOf(const Candidate &c, int length, const StopSet &ends) const;
    // Candidates with one change (routes a, b) and with two (a, any, b); the ends never count as changes.
    std::vector<Candidate> oneChange(const std::vector<int> &from, const std::vector<int> &to,
                                     const StopSet &ends) const;
    std::vector<Candidate> twoChanges(const std::vector<int> &from, const std::vector<int> &to,
                                      const StopSet &ends) const;
    // The candidates of the pair with the fewest changes, unordered, with how many routes each rides
    // (0 when there is none) and the ends as a set; the outcome says what was found.
    Outcome candidates(int a, int b, std::vector<Candidate> &found, int &length, StopSet &ends) const;
    // Orders the candidates and fills result with the listed journeys and how many more there are.
    void listJourneys(std::vector<Candidate> &found, int length, const StopSet &ends, int limit,
                      Journeys &result) const;

    QStringList m_codes;           // route id -> code
    std::vector<int> m_rank;       // route id -> place of its code in the result list's order
    std::vector<StopSet> m_calls;  // route id -> stops it calls at
    std::array<std::vector<int>, stops::kMaxStops> m_routesAt;  // stop -> route ids, once each, in slot order
};

// The place of each code in the result list's order: 0 for the code it lists first.
std::vector<int> ranks(const QStringList &codes);

// The same as Network(table).journeys(a, b).
Journeys journeys(const stops::Table &table, int a, int b);

// A journey as a rider reads it: "12а до «Вокзал Воронеж I», там 16в"; names are the stop names in table order.
QString describe(const Journey &journey, const QStringList &names);
// The change stops of one change as the journey's line names them: «A», «A» или «B», «A» или «B» и ещё N.
QString describeStops(const QList<int> &stops, const QStringList &names);

}  // namespace peresadki
