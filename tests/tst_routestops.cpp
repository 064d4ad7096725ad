#include "routeinfo.h"
#include "routestops.h"
#include "search.h"

#include <QTest>

#include <algorithm>

using routeinfo::RouteStops;

class TestRouteStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopsOfRoute_data();
    void stopsOfRoute();
    void routeCodesInResultListOrder();
    void shippedTable();

private:
    stops::Table m_fixture;
};

namespace {

// Positions: 0 Мира, 1 Цирк, 2 Вокзал, 3 Пустая, 4 Отрожка, 5 Кольцо.
const QStringList kFixture{
    u"Мира|12а|5|12а"_qs,   // one code twice on a stop
    u"Цирк|65|65 |12а"_qs,  // codes that differ only by a trailing space
    u"Вокзал|65|7"_qs,      // 7 at this stop only
    u"Пустая"_qs,           // no codes; its empty slot 1 is no code either
    u"Отрожка|5|65"_qs,    u"Кольцо|2н|136в"_qs,
};

const RouteStops *findRoute(const QList<RouteStops> &all, const QString &code)
{
    const auto it = std::find_if(all.begin(), all.end(), [&code](const RouteStops &r) { return r.code == code; });
    return it == all.end() ? nullptr : &*it;
}

QStringList codesOf(const QList<RouteStops> &all)
{
    QStringList codes;
    for (const RouteStops &r : all)
        codes.append(r.code);
    return codes;
}

// Asked stop by stop through Find's own reading of a record.
bool someStopHas(const stops::Table &table, const QString &code)
{
    for (int i = 0; i < int(table.size()); ++i) {
        if (search::routesOfStop(table, i).contains(code))
            return true;
    }
    return false;
}

// The first and the last place of a description "A — B — C".
QStringList terminals(const QString &description)
{
    const QStringList places = description.split(u" — "_qs);
    return {places.constFirst(), places.constLast()};
}

}  // namespace

void TestRouteStops::initTestCase()
{
    stops::load(kFixture, m_fixture);
}

void TestRouteStops::stopsOfRoute_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("code twice on a stop: the stop once") << u"12а"_qs << QList<int>{0, 1};
    QTest::newRow("trailing space is a code of its own") << u"65 "_qs << QList<int>{1};
    QTest::newRow("the same code without the space") << u"65"_qs << QList<int>{1, 2, 4};
    QTest::newRow("code at one stop only") << u"7"_qs << QList<int>{2};
    QTest::newRow("later stops keep table order") << u"5"_qs << QList<int>{0, 4};
    QTest::newRow("code no stop has") << u"13"_qs << QList<int>{};
    QTest::newRow("prefix of a code") << u"12"_qs << QList<int>{};
    QTest::newRow("another letter case") << u"12А"_qs << QList<int>{};
    QTest::newRow("empty code, though slot 1 is empty") << QString() << QList<int>{};
}

void TestRouteStops::stopsOfRoute()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, expected);

    const RouteStops one = routeinfo::stopsOfRoute(m_fixture, code);
    QCOMPARE(one.code, code);
    QCOMPARE(one.stops, expected);

    // The one-pass list of every route says the same, and has no entry for a route without stops.
    const QList<RouteStops> all = routeinfo::stopsOfEveryRoute(m_fixture);
    const RouteStops *inAll = findRoute(all, code);
    QCOMPARE(inAll != nullptr, !expected.isEmpty());
    if (inAll)
        QCOMPARE(inAll->stops, expected);
}

void TestRouteStops::routeCodesInResultListOrder()
{
    // Code units, not numbers: "136в" before "2н", "65" before "65 "; each code once.
    const QStringList expected{u"12а"_qs, u"136в"_qs, u"2н"_qs, u"5"_qs, u"65"_qs, u"65 "_qs, u"7"_qs};
    QCOMPARE(routeinfo::routeCodes(m_fixture), expected);
    QCOMPARE(codesOf(routeinfo::stopsOfEveryRoute(m_fixture)), expected);
}

void TestRouteStops::shippedTable()
{
    stops::Table table;
    const QStringList names = stops::loadShipped(table);
    const QList<RouteStops> all = routeinfo::stopsOfEveryRoute(table);
    QCOMPARE(codesOf(all), routeinfo::routeCodes(table));

    for (const RouteStops &route : all) {
        QVERIFY2(!route.stops.isEmpty(), qPrintable(route.code));
        QVERIFY2(std::adjacent_find(route.stops.begin(), route.stops.end(), std::greater_equal<int>())
                     == route.stops.end(),
                 qPrintable(route.code + u": not once each in table order"_qs));
        QCOMPARE(routeinfo::stopsOfRoute(table, route.code).stops, route.stops);
    }

    // Every described route that some stop has gets its list; of the terminals that name a stop
    // of the table, those the route's list lacks are counted: where the two tables disagree.
    int described = 0;
    QStringList terminalsNotAmongStops;
    for (const routeinfo::Entry &entry : routeinfo::shippedTable()) {
        const bool onSomeStop = someStopHas(table, entry.key);
        const RouteStops *route = findRoute(all, entry.key);
        QVERIFY2((route != nullptr) == onSomeStop, qPrintable(entry.key));
        if (!route)
            continue;
        ++described;
        for (const QString &terminal : terminals(entry.description)) {
            const bool named = names.contains(terminal);
            const bool among = std::any_of(route->stops.begin(), route->stops.end(),
                                           [&](int i) { return names.at(i) == terminal; });
            if (named && !among)
                terminalsNotAmongStops.append(entry.key + u": "_qs + terminal);
        }
    }
    QVERIFY(described > 0);
    for (const QString &miss : std::as_const(terminalsNotAmongStops))
        qInfo("terminal not among the route's stops: %s", qPrintable(miss));
    QCOMPARE(terminalsNotAmongStops.size(), 2);
}

QTEST_GUILESS_MAIN(TestRouteStops)
#include "tst_routestops.moc"
