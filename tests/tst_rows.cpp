#include "rows.h"

#include "sample.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using peresadki::Journey;
using peresadki::Journeys;
using peresadki::Outcome;
using peresadki::Row;
using peresadki::Rows;

Q_DECLARE_METATYPE(Outcome)

namespace {

constexpr int kAll = std::numeric_limits<int>::max();

QStringList described(const QList<Row> &rows, const QStringList &names)
{
    QStringList lines;
    for (const Row &row : rows)
        lines.append(peresadki::describe(row, names));
    return lines;
}

QList<int> journeyCounts(const QList<Row> &rows)
{
    QList<int> n;
    for (const Row &row : rows)
        n.append(peresadki::journeyCount(row));
    return n;
}

// Every journey of the rows, listed and left, one after another.
QList<Journey> ungrouped(const Rows &rows)
{
    QList<Journey> all;
    for (const QList<Row> *part : {&rows.list, &rows.more}) {
        for (const Row &row : *part)
            all += peresadki::journeysOf(row);
    }
    return all;
}

bool codesLess(const Journey &x, const Journey &y)
{
    return x.codes < y.codes;
}

// The journeys as a set: the same codes and change stops, whatever the order.
bool sameSet(QList<Journey> x, QList<Journey> y)
{
    std::sort(x.begin(), x.end(), codesLess);
    std::sort(y.begin(), y.end(), codesLess);
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x.at(i).codes != y.at(i).codes || x.at(i).changes != y.at(i).changes)
            return false;
    }
    return true;
}

// The value at or below which the share p of the counts lie.
qsizetype percentile(std::vector<qsizetype> counts, double p)
{
    std::sort(counts.begin(), counts.end());
    return counts.at(size_t(std::ceil(p * double(counts.size()))) - 1);
}

}  // namespace

class TestRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixture_data();
    void fixture();
    void rowsKeepEveryJourney_data();
    void rowsKeepEveryJourney();
    void shippedTable();

private:
    int stop(const QString &name) const;

    stops::Table table;
    QStringList names;
};

void TestRows::initTestCase()
{
    names = stops::load(
        {
            // One ride with many first routes; 21 and 89 call at the same stops. Мост is busier than
            // Цирк, which comes first in the table.
            u"Цирк|1|2|3|4|20|21|89"_qs,
            u"Мост|1|2|3|4|20|21|89|5"_qs,
            u"А|1|2|3|4|7"_qs,
            u"Б|20|21|89"_qs,
            u"Х1|1"_qs,
            u"Х2|2"_qs,
            u"Х4|4"_qs,
            u"Х3|20|7"_qs,
            // Two changes: via w 4 + 1 change stops, via v 2 + 2.
            u"P|p"_qs,
            u"K1|p|w"_qs,
            u"K2|p|w"_qs,
            u"K3|p|w"_qs,
            u"K4|p|w"_qs,
            u"L1|p|v"_qs,
            u"L2|p|v"_qs,
            u"Z|w|q"_qs,
            u"L3|v|q"_qs,
            u"L4|v|q"_qs,
            u"Q|q"_qs,
            // Two changes, 40 journeys in two rows of 20, tied but for the middle route's code.
            u"S|a1|a2|a3|a4"_qs,
            u"X1|a1|a2|a3|a4|mA"_qs,
            u"X2|a1|a2|a3|a4|mB"_qs,
            u"Y1|mA|e1|e2|e3|e4|e5"_qs,
            u"Y2|mB|e1|e2|e3|e4|e5"_qs,
            u"E|e1|e2|e3|e4|e5"_qs,
            // One change: one route each way at three stops, or three and two routes at one stop.
            u"Т0|a|c1|c2|c3"_qs,
            u"C1|a|b"_qs,
            u"C2|a|b"_qs,
            u"C3|a|b"_qs,
            u"Ц|c1|c2|c3|d1|d2"_qs,
            u"Свой1|c1"_qs,
            u"Свой2|c2"_qs,
            u"Свой4|d1"_qs,
            u"Т9|b|d1|d2"_qs,
            // One change, the same wait either way: the busier change stop decides, not the codes.
            u"У0|u1|u2"_qs,
            u"Малая|u1|v1"_qs,
            u"Большая|u2|v2|x1|x2"_qs,
            u"У9|v1|v2"_qs,
            // Two changes through twelve middle routes, all alike: the list is cut at its tenth row.
            u"Н|na"_qs,
            u"Вх0|na|nm0"_qs,
            u"Вых0|nm0|nb"_qs,
            u"Вх1|na|nm1"_qs,
            u"Вых1|nm1|nb"_qs,
            u"Вх2|na|nm2"_qs,
            u"Вых2|nm2|nb"_qs,
            u"Вх3|na|nm3"_qs,
            u"Вых3|nm3|nb"_qs,
            u"Вх4|na|nm4"_qs,
            u"Вых4|nm4|nb"_qs,
            u"Вх5|na|nm5"_qs,
            u"Вых5|nm5|nb"_qs,
            u"Вх6|na|nm6"_qs,
            u"Вых6|nm6|nb"_qs,
            u"Вх7|na|nm7"_qs,
            u"Вых7|nm7|nb"_qs,
            u"Вх8|na|nm8"_qs,
            u"Вых8|nm8|nb"_qs,
            u"Вх9|na|nm9"_qs,
            u"Вых9|nm9|nb"_qs,
            u"Вх10|na|nm10"_qs,
            u"Вых10|nm10|nb"_qs,
            u"Вх11|na|nm11"_qs,
            u"Вых11|nm11|nb"_qs,
            u"К|nb"_qs,
            u"Поле"_qs,
        },
        table);
}

int TestRows::stop(const QString &name) const
{
    return int(names.indexOf(name));
}

void TestRows::fixture_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("journeys");
    QTest::addColumn<QList<int>>("moreJourneys");

    QTest::newRow("many first routes and twins: one row, the busier stop first, then the single ways")
        << u"А"_qs << u"Б"_qs << Outcome::OneChange
        << QStringList{u"1, 2, 3 и ещё 1 маршрут до «Мост» или «Цирк», там 20, 21 или 89"_qs, u"7 до «Х3», там 20"_qs}
        << QList<int>{12, 1} << QList<int>{};
    QTest::newRow("the way back") << u"Б"_qs << u"А"_qs << Outcome::OneChange
                                  << QStringList{u"20, 21 или 89 до «Мост» или «Цирк», там 1, 2, 3 и ещё 1 маршрут"_qs,
                                                 u"20 до «Х3», там 7"_qs}
                                  << QList<int>{12, 1} << QList<int>{};
    QTest::newRow("less wait before more change stops: 1/3 + 1/2 before 1 + 1")
        << u"Т0"_qs << u"Т9"_qs << Outcome::OneChange
        << QStringList{u"c1, c2, c3 до «Ц», там d1, d2"_qs, u"a до «C1» или «C2» и ещё 1 остановка, там b"_qs}
        << QList<int>{6, 1} << QList<int>{};
    QTest::newRow("the same wait: the busier change stop first")
        << u"У0"_qs << u"У9"_qs << Outcome::OneChange
        << QStringList{u"u2 до «Большая», там v2"_qs, u"u1 до «Малая», там v1"_qs} << QList<int>{1, 1} << QList<int>{};
    QTest::newRow("two changes, the same wait and stops as busy: the weaker change's stops decide, 2 + 2 before 4 + 1")
        << u"P"_qs << u"Q"_qs << Outcome::TwoChanges
        << QStringList{u"p до «L1» или «L2», там v до «L3» или «L4», там q"_qs,
                       u"p до «K1» или «K2» и ещё 2 остановки, там w до «Z», там q"_qs}
        << QList<int>{1, 1} << QList<int>{};
    QTest::newRow("two changes, all tied: the codes decide")
        << u"S"_qs << u"E"_qs << Outcome::TwoChanges
        << QStringList{u"a1 или a2 или a3 или a4 до «X1», там mA до «Y1», там e1 или e2 или e3 или e4 или e5"_qs,
                       u"a1 или a2 или a3 или a4 до «X2», там mB до «Y2», там e1 или e2 или e3 или e4 или e5"_qs}
        << QList<int>{20, 20} << QList<int>{};
    QTest::newRow("two changes cut after the tenth row, the rest kept in order")
        << u"Н"_qs << u"К"_qs << Outcome::TwoChanges
        << QStringList{u"na до «Вх0», там nm0 до «Вых0», там nb"_qs,    u"na до «Вх1», там nm1 до «Вых1», там nb"_qs,
                       u"na до «Вх10», там nm10 до «Вых10», там nb"_qs, u"na до «Вх11», там nm11 до «Вых11», там nb"_qs,
                       u"na до «Вх2», там nm2 до «Вых2», там nb"_qs,    u"na до «Вх3», там nm3 до «Вых3», там nb"_qs,
                       u"na до «Вх4», там nm4 до «Вых4», там nb"_qs,    u"na до «Вх5», там nm5 до «Вых5», там nb"_qs,
                       u"na до «Вх6», там nm6 до «Вых6», там nb"_qs,    u"na до «Вх7», там nm7 до «Вых7», там nb"_qs}
        << QList<int>(10, 1) << QList<int>{1, 1};
    QTest::newRow("a route at both ends: no rows")
        << u"Цирк"_qs << u"Б"_qs << Outcome::Direct << QStringList{} << QList<int>{} << QList<int>{};
    QTest::newRow("no route calls") << u"Поле"_qs << u"А"_qs << Outcome::NoStop << QStringList{} << QList<int>{}
                                    << QList<int>{};
    QTest::newRow("nothing joins") << u"А"_qs << u"Q"_qs << Outcome::Unjoinable << QStringList{} << QList<int>{}
                                   << QList<int>{};
}

void TestRows::fixture()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, journeys);
    QFETCH(QList<int>, moreJourneys);
    const Rows found = peresadki::rows(table, stop(from), stop(to));
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(described(found.list, names), lines);
    QCOMPARE(journeyCounts(found.list), journeys);
    QCOMPARE(journeyCounts(found.more), moreJourneys);
    if (from == u"Н"_qs)
        QCOMPARE(described(found.more, names), (QStringList{u"na до «Вх8», там nm8 до «Вых8», там nb"_qs,
                                                            u"na до «Вх9», там nm9 до «Вых9», там nb"_qs}));
}

void TestRows::rowsKeepEveryJourney_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("one change") << u"А"_qs << u"Б"_qs;
    QTest::newRow("two changes") << u"P"_qs << u"Q"_qs;
    QTest::newRow("two changes, tied") << u"S"_qs << u"E"_qs;
    QTest::newRow("two changes, the list cut") << u"Н"_qs << u"К"_qs;
}

void TestRows::rowsKeepEveryJourney()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const Journeys all = peresadki::Network(table).journeys(stop(from), stop(to), kAll);
    const QList<Journey> kept = ungrouped(peresadki::rows(table, stop(from), stop(to)));
    QVERIFY(sameSet(kept, all.list));
    QCOMPARE(kept.size(), all.list.size());
}

// What a rider weighs a row by, best least: the wait (a leg's as 1 / its choices, here in floating
// point), then the busiest stop of each change, then how many stops each change has, the weaker
// change first. busy: how many routes call at each stop.
struct Weight {
    double wait = 0;
    std::vector<int> busiest;
    std::vector<qsizetype> stops;
};

Weight weightOf(const Row &row, const std::vector<int> &busy)
{
    Weight w;
    for (const QList<QStringList> &leg : row.legs)
        w.wait += 1.0 / double(leg.size());
    for (const QList<int> &change : row.changes) {
        int most = 0;
        for (const int stop : change)
            most = std::max(most, busy[size_t(stop)]);
        w.busiest.push_back(-most);
        w.stops.push_back(-change.size());
    }
    std::sort(w.busiest.begin(), w.busiest.end(), std::greater<>());
    std::sort(w.stops.begin(), w.stops.end(), std::greater<>());
    return w;
}

// Whether x is a better row than y; waits closer than rounding are equal.
bool better(const Weight &x, const Weight &y)
{
    if (std::abs(x.wait - y.wait) > 1e-9)
        return x.wait < y.wait;
    return std::tie(x.busiest, x.stops) < std::tie(y.busiest, y.stops);
}

// Over every ordered pair of the shipped table (a sample in the sanitizer build): each journey in
// exactly one row; the rows best first by what a rider weighs, so the first is the least wait and
// the cut hides no better row; as few rows as a rider takes in at a glance for most one-change pairs.
void TestRows::shippedTable()
{
    stops::Table shipped;
    const int n = int(stops::loadShipped(shipped).size());
    std::vector<int> busy(stops::kMaxStops);
    for (int stop = 0; stop < n; ++stop) {
        const QStringList codes = shipped[size_t(stop)].codes();
        busy[size_t(stop)] = int(QSet<QString>(codes.begin(), codes.end()).size());
    }
    const peresadki::Network network(shipped);
    const peresadki::RowMaker maker(shipped);
    std::vector<qsizetype> oneChangeRows;
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (!sample::walks(a, b, n))
                continue;
            const Journeys all = network.journeys(a, b, kAll);
            const Rows rows = maker.rows(a, b);
            const QString pair = u"%1 → %2"_qs.arg(a).arg(b);
            QCOMPARE(rows.outcome, all.outcome);
            const QList<Journey> kept = ungrouped(rows);
            QVERIFY2(kept.size() == all.list.size() && sameSet(kept, all.list), qPrintable(pair));
            if (all.outcome == Outcome::OneChange) {
                QVERIFY(rows.more.isEmpty());
                oneChangeRows.push_back(rows.list.size());
            }
            if (all.outcome == Outcome::TwoChanges)
                QCOMPARE(rows.list.size(),
                         std::min<qsizetype>(rows.list.size() + rows.more.size(), peresadki::kListedTwoChangeRows));
            // No row better than the one before it: the first is the least wait, and none past the cut is better.
            const QList<Row> ordered = rows.list + rows.more;
            for (qsizetype i = 1; i < ordered.size(); ++i)
                QVERIFY2(!better(weightOf(ordered.at(i), busy), weightOf(ordered.at(i - 1), busy)),
                         qPrintable(pair + u", row %1"_qs.arg(i)));
        }
    }
    // Figures of the whole table: a sample's median may fall either side.
    if (sample::kWholeTable) {
        QCOMPARE(oneChangeRows.size(), size_t(57472));
        QCOMPARE_LE(percentile(oneChangeRows, 0.5), 3);
        QCOMPARE_LE(percentile(oneChangeRows, 0.9), 15);
    }
}

QTEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"
