/*
 * Checks the stop search against a table loaded once from six lines, each a stop name then route
 * codes split by '|'. commonRoutes is expected to repeat a code once per pairing of its
 * occurrences on the two stops, and routeCodeLess to order codes character by character.
 */
#include "search.h"

#include <QTest>

#include <algorithm>

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commonRoutes_data();
    void commonRoutes();
    void stopOutsideTheTable();
    void order_data();
    void order();

private:
    // Filled by initTestCase, which Qt Test runs before the other slots.
    stops::Table table;
};

void TestSearch::initTestCase()
{
    stops::load(
        {
            u"Один|12а|8"_qs,             // 0
            u"Дважды|12а|76а|12а"_qs,     // 1
            u"Пробел|65 |41"_qs,          // 2
            u"Без пробела|65|41|12а"_qs,  // 3
            u"Пусто"_qs,                  // 4
            u"Двойной|12а|12а|7"_qs,      // 5
        },
        table);
}

void TestSearch::commonRoutes_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QStringList>("expected");

    // Expected lists follow a's codes in order, each repeated once per equal code on b.
    QTest::newRow("once on each") << 0 << 3 << QStringList{u"12а"_qs};
    QTest::newRow("twice on a, once on b: listed twice") << 1 << 0 << QStringList{u"12а"_qs, u"12а"_qs};
    QTest::newRow("twice on both: four times") << 1 << 5 << QStringList(4, u"12а"_qs);
    // Stop 1 holds 12а, 76а, 12а: each 12а meets two, 76а meets one, giving 2 + 1 + 2 entries in
    // a's order.
    QTest::newRow("same stop in both boxes")
        << 1 << 1 << QStringList{u"12а"_qs, u"12а"_qs, u"76а"_qs, u"12а"_qs, u"12а"_qs};
    // Codes match exactly, so 65 with a trailing space never equals 65.
    QTest::newRow("trailing space is another code") << 2 << 3 << QStringList{u"41"_qs};
    QTest::newRow("stop without routes") << 4 << 0 << QStringList{};
    QTest::newRow("record past the last line") << 0 << 100 << QStringList{};
}

void TestSearch::commonRoutes()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QStringList, expected);
    QCOMPARE(search::commonRoutes(table, a, b), expected);
    // The pairing is symmetric up to order.
    QStringList reversed = search::commonRoutes(table, b, a);
    // Swapping the stops may reorder the list but keeps its entries, so both sides are sorted
    // before comparing.
    std::sort(reversed.begin(), reversed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(reversed, expected);
}

void TestSearch::stopOutsideTheTable()
{
    QCOMPARE(search::routesOfStop(table, 1), (QStringList{u"12а"_qs, u"76а"_qs, u"12а"_qs}));
    // Negative, exactly the limit and far past it all count as outside.
    for (int outside : {-1, stops::kMaxStops, 100000}) {
        QVERIFY(search::routesOfStop(table, outside).isEmpty());
        QVERIFY(search::commonRoutes(table, outside, 0).isEmpty());
        QVERIFY(search::commonRoutes(table, 0, outside).isEmpty());
    }
}

void TestSearch::order_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");

    QTest::newRow("by characters, not by value") << u"136в"_qs << u"2н"_qs;
    QTest::newRow("digits before letters") << u"49"_qs << u"4к"_qs;
    QTest::newRow("prefix first") << u"49"_qs << u"49б"_qs;
    QTest::newRow("trailing space after the bare code") << u"65"_qs << u"65 "_qs;
    QTest::newRow("Cyrillic alphabet order") << u"1кв"_qs << u"1кс"_qs;
    QTest::newRow("empty code first") << QString() << u"1"_qs;
}

void TestSearch::order()
{
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    // Each row must hold strictly one way, and no code is less than itself.
    QVERIFY(search::routeCodeLess(lower, higher));
    QVERIFY(!search::routeCodeLess(higher, lower));
    QVERIFY(!search::routeCodeLess(lower, lower));
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
