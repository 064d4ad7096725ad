#include "rows.h"
#include "sample.h"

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

    QTest::newRow("many first routes and twins: one row, the busier stop first, then more change stops first")
        << u"А"_qs << u"Б"_qs << Outcome::OneChange
        << QStringList{u"1, 2, 3 … до «Мост» или «Цирк», там 20, 21 или 89"_qs, u"7 до «Х3», там 20"_qs}
        << QList<int>{12, 1} << QList<int>{};
    QTest::newRow("the way back") << u"Б"_qs << u"А"_qs << Outcome::OneChange
                                  << QStringList{u"20, 21 или 89 до «Мост» или «Цирк», там 1, 2, 3 …"_qs,
                                                 u"20 до «Х3», там 7"_qs}
                                  << QList<int>{12, 1} << QList<int>{};
    QTest::newRow("two changes: the weaker change decides, 2 + 2 before 4 + 1")
        << u"P"_qs << u"Q"_qs << Outcome::TwoChanges
        << QStringList{u"p до «L1» или «L2», там v до «L3» или «L4», там q"_qs,
                       u"p до «K1» или «K2» и ещё 2, там w до «Z», там q"_qs}
        << QList<int>{1, 1} << QList<int>{};
    QTest::newRow("a cut inside a tie falls at a whole row")
        << u"S"_qs << u"E"_qs << Outcome::TwoChanges
        << QStringList{u"a1 или a2 или a3 или a4 до «X1», там mA до «Y1», там e1 или e2 или e3 или e4 или e5"_qs}
        << QList<int>{20} << QList<int>{20};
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
}

void TestRows::rowsKeepEveryJourney_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("one change") << u"А"_qs << u"Б"_qs;
    QTest::newRow("two changes") << u"P"_qs << u"Q"_qs;
    QTest::newRow("two changes, the list cut") << u"S"_qs << u"E"_qs;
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

// Over every ordered pair of the shipped table (a fixed sample of them under the sanitizers): each
// journey in exactly one row, and as few rows as a rider takes in at a glance for most one-change pairs.
void TestRows::shippedTable()
{
    stops::Table shipped;
    const int n = int(stops::loadShipped(shipped).size());
    const peresadki::Network network(shipped);
    const peresadki::RowMaker maker(shipped);
    std::vector<qsizetype> oneChangeRows;
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (!sample::walks(a, b, n))
                continue;
            const Journeys all = network.journeys(a, b, kAll);
            const Rows rows = maker.rows(a, b);
            QCOMPARE(rows.outcome, all.outcome);
            const QList<Journey> kept = ungrouped(rows);
            QVERIFY2(kept.size() == all.list.size() && sameSet(kept, all.list),
                     qPrintable(u"%1 → %2"_qs.arg(a).arg(b)));
            if (all.outcome == Outcome::OneChange) {
                QVERIFY(rows.more.isEmpty());
                oneChangeRows.push_back(rows.list.size());
            }
            if (all.outcome == Outcome::TwoChanges && rows.list.size() > 1)
                QVERIFY(peresadki::journeyCount(rows.list) <= peresadki::kMaxTwoChangeRowJourneys);
        }
    }
    if (sample::kWholeTable)
        QCOMPARE(oneChangeRows.size(), size_t(57472));
    QVERIFY(!oneChangeRows.empty());
    QCOMPARE_LE(percentile(oneChangeRows, 0.5), 3);
    QCOMPARE_LE(percentile(oneChangeRows, 0.9), 15);
}

QTEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"
