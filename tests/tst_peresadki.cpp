/*
 * Checks the change finder against a small hand-made table and against the shipped one. The
 * fixture cases load twenty numbered stops once in initTestCase and compare each pair's outcome
 * and described lines. The shipped-table sweep rebuilds each code's stops with callsOf, then
 * requires every listed journey to ride routes that call at its ends and to change exactly at the
 * stops meet() computes. Journeys must come in the order of before(). The capped two-change list
 * is finally checked against a brute-force search over every middle route.
 */
#include "peresadki.h"
#include "sample.h"
#include "search.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

using peresadki::Journey;
using peresadki::Journeys;
using peresadki::Outcome;

// Lets Outcome serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Outcome)

namespace {

// The journeys' lines as the window shows them.
QStringList described(const Journeys &found, const QStringList &names)
{
    QStringList lines;
    for (const Journey &j : found.list)
        lines.append(peresadki::describe(j, names));
    return lines;
}

// Stops of each code, built here without the module: the reference the journeys are checked against.
std::map<QString, std::vector<int>> callsOf(const stops::Table &table)
{
    // Stops are visited in rising order, so each code's vector is sorted, which binary_search in
    // callsAt and set_intersection in meet depend on. Codes are kept exactly as written, so "65 "
    // and "65" are separate keys.
    std::map<QString, std::vector<int>> calls;
    for (int stop = 0; stop < stops::kMaxStops; ++stop) {
        for (const QString &code : table[stop].codes()) {
            std::vector<int> &at = calls[code];
            // A code listed twice on one stop, as Север|1|1, is stored once: calls["1"] starts
            // {0}, not {0, 0}.
            if (at.empty() || at.back() != stop)
                at.push_back(stop);
        }
    }
    return calls;
}

bool callsAt(const std::vector<int> &stops, int stop)
{
    return std::binary_search(stops.begin(), stops.end(), stop);
}

// Where both routes call, neither end included, in table order.
QList<int> meet(const std::vector<int> &x, const std::vector<int> &y, int a, int b)
{
    QList<int> out;
    // Example from the fixture table: route 1 calls {0, 1, 2, 5} and route 2 calls {1, 2, 3}; with
    // ends 0 and 3 the result is {1, 2}, Мост and Рынок.
    std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(out));
    out.removeAll(a);
    out.removeAll(b);
    return out;
}

int sharedStops(const Journey &j)
{
    // Total change stops over all changes; a journey with two stops at one change counts 2.
    int n = 0;
    for (const QList<int> &c : j.changes)
        n += int(c.size());
    return n;
}

// The order the list promises: more change stops first, then the codes in the result list's order.
bool before(const Journey &x, const Journey &y)
{
    // Strict ordering used by is_sorted and sort below: more change stops first, ties broken by
    // comparing the code lists with search::routeCodeLess.
    if (sharedStops(x) != sharedStops(y))
        return sharedStops(x) > sharedStops(y);
    return std::lexicographical_compare(x.codes.begin(), x.codes.end(), y.codes.begin(), y.codes.end(),
                                        search::routeCodeLess);
}

}  // namespace

class TestPeresadki : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixture_data();
    void fixture();
    void changeStopsInTableOrder();
    void shippedTable();

private:
    // The hand-made table and its names, loaded once in initTestCase and shared by every test
    // function.
    stops::Table table;
    QStringList names;
    // The shipped table and its names, loaded once in initTestCase as well.
    stops::Table shipped;
    QStringList shippedNames;
};

void TestPeresadki::initTestCase()
{
    // The index of a line is its stop number, as the trailing comments show; fixture_data refers
    // to stops only by these numbers.
    names = stops::load(
        {
            u"Север|1|1"_qs,      // 0: a code twice on a line is one route
            u"Мост|1|2"_qs,       // 1
            u"Рынок|1|2|10"_qs,   // 2
            u"Вокзал|2|3|10"_qs,  // 3
            u"Цирк|3"_qs,         // 4
            u"Школа|1|3"_qs,      // 5
            u"Парк|4|65 "_qs,     // 6
            u"Мостик|65 |65"_qs,  // 7: "65 " and "65" both call, as two routes
            u"Конец|65"_qs,       // 8
            u"Поле"_qs,           // 9: no route calls
            u"Озеро|6"_qs,        // 10
            u"Лес|6|7"_qs,        // 11
            u"Дом|7|8"_qs,        // 12
            u"Луг|8|4"_qs,        // 13
            u"Сад|5"_qs,          // 14
            u"Старт|20"_qs,       // 15
            u"А1|20|21"_qs,       // 16
            u"А2|21|20"_qs,       // 17
            u"А3|20|21"_qs,       // 18
            u"Финиш|21"_qs,       // 19
        },
        table);
    shippedNames = stops::loadShipped(shipped);
}

void TestPeresadki::fixture_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("lines");

    // Stop 0 has only route 1 and stop 3 has routes 2, 3 and 10, so no route joins them. The first
    // line shares two change stops, and the other two share one each.
    QTest::newRow("one change: more change stops first, then codes as the list orders them")
        << 0 << 3 << Outcome::OneChange
        << QStringList{u"1 до «Мост» или «Рынок», там 2"_qs, u"1 до «Рынок», там 10"_qs, u"1 до «Школа», там 3"_qs};
    QTest::newRow("the way back") << 3 << 0 << Outcome::OneChange
                                  << QStringList{u"2 до «Мост» или «Рынок», там 1"_qs, u"10 до «Рынок», там 1"_qs,
                                                 u"3 до «Школа», там 1"_qs};
    QTest::newRow("two changes") << 10 << 13 << Outcome::TwoChanges
                                 << QStringList{u"6 до «Лес», там 7 до «Дом», там 8"_qs};
    // Routes 20 and 21 share stops 16, 17 and 18; the line names two and counts the third.
    QTest::newRow("more change stops than named")
        << 15 << 19 << Outcome::OneChange << QStringList{u"20 до «А1» или «А2» и ещё 1 остановка, там 21"_qs};
    // "65 " with its trailing space is a different route from "65", so Парк to Конец changes at
    // Мостик.
    QTest::newRow("trailing space: another route, so a change")
        << 6 << 8 << Outcome::OneChange << QStringList{u"65  до «Мостик», там 65"_qs};
    QTest::newRow("a route at both ends: no change") << 1 << 3 << Outcome::Direct << QStringList{};
    // Routes 1 and 2 meet at Мост and Рынок, the ends themselves: that is a ride without a change.
    QTest::newRow("change stop equal to an end") << 1 << 2 << Outcome::Direct << QStringList{};
    QTest::newRow("the same stop twice") << 2 << 2 << Outcome::Direct << QStringList{};
    QTest::newRow("nothing joins") << 10 << 14 << Outcome::Unjoinable << QStringList{};
    QTest::newRow("no route calls at the first stop") << 9 << 0 << Outcome::NoStop << QStringList{};
    QTest::newRow("no route calls at the second stop") << 0 << 9 << Outcome::NoStop << QStringList{};
    // Stop numbers outside 0 to kMaxStops - 1 give NoStop.
    QTest::newRow("first stop before the table") << -1 << 0 << Outcome::NoStop << QStringList{};
    QTest::newRow("second stop past the table") << 0 << stops::kMaxStops << Outcome::NoStop << QStringList{};
}

void TestPeresadki::fixture()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, lines);
    const Journeys found = peresadki::journeys(table, a, b);
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(described(found, names), lines);
    // No fixture pair has more journeys than its list holds.
    QCOMPARE(found.more, 0);
}

void TestPeresadki::changeStopsInTableOrder()
{
    // А2 lists the routes the other way round; the stops still come in table order.
    const Journeys found = peresadki::journeys(table, 15, 19);
    QCOMPARE(found.list.size(), 1);
    QCOMPARE(found.list.first().codes, (QStringList{u"20"_qs, u"21"_qs}));
    QCOMPARE(found.list.first().changes, (QList<QList<int>>{{16, 17, 18}}));
}

// Every ordered pair of the shipped table (a fixed sample of them under the sanitizers): what Find
// cannot answer, one or two changes do, but for the listed pairs; every journey rides routes that
// call where it says.
void TestPeresadki::shippedTable()
{
    const int n = int(shippedNames.size());
    // A changed shipped table fails here before the exact counts below.
    QCOMPARE(n, 290);
    const auto calls = callsOf(shipped);
    // Built once and asked for every pair in the loop.
    const peresadki::Network network(shipped);
    int direct = 0, one = 0, two = 0;
    QStringList unjoinable;
    // Starting at -1 lets the first two-change pair set the record even when its count of journeys
    // left off is 0; the later check most > 0 needs a pair that really left some off.
    int mostA = -1, mostB = -1, most = -1;  // the pair with the most two-change journeys left off
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (a == b || !sample::walks(a, b, n))
                continue;
            const Journeys found = network.journeys(a, b);
            // search::commonRoutes is the reference for Direct, independent of the module's
            // answer.
            const bool hasDirect = !search::commonRoutes(shipped, a, b).isEmpty();
            QCOMPARE(found.outcome == Outcome::Direct, hasDirect);
            if (found.outcome == Outcome::Direct) {
                ++direct;
                continue;
            }
            if (found.outcome == Outcome::Unjoinable) {
                unjoinable.append(shippedNames.at(a) + u" → "_qs + shippedNames.at(b));
                continue;
            }
            QVERIFY2(found.outcome == Outcome::OneChange || found.outcome == Outcome::TwoChanges,
                     qPrintable(shippedNames.at(a) + u" → "_qs + shippedNames.at(b)));
            const int changes = found.outcome == Outcome::OneChange ? 1 : 2;
            (changes == 1 ? one : two) += 1;
            if (changes == 2 && found.more > most) {
                most = found.more;
                mostA = a;
                mostB = b;
            }
            QVERIFY(!found.list.isEmpty());
            // Only two-change lists are capped, and only they count journeys left off in more.
            QVERIFY(changes == 1 || found.list.size() <= peresadki::kMaxTwoChangeJourneys);
            QVERIFY(changes == 2 || found.more == 0);
            QVERIFY(std::is_sorted(found.list.begin(), found.list.end(), before));
            for (const Journey &j : found.list) {
                QCOMPARE(j.codes.size(), changes + 1);
                QCOMPARE(j.changes.size(), changes);
                // The first route must call at the start and the last route at the end, checked
                // against the table itself.
                QVERIFY(callsAt(calls.at(j.codes.first()), a));
                QVERIFY(callsAt(calls.at(j.codes.last()), b));
                for (int i = 0; i < changes; ++i) {
                    QVERIFY(j.codes.at(i) != j.codes.at(i + 1));
                    // Each change lists every stop the two routes share, ends excluded, in table
                    // order, and never an empty list.
                    const QList<int> expected = meet(calls.at(j.codes.at(i)), calls.at(j.codes.at(i + 1)), a, b);
                    QVERIFY(!expected.isEmpty());
                    QCOMPARE(j.changes.at(i), expected);
                }
            }
        }
    }
    const QStringList neverJoined{
        u"Выборгская → Дон-2"_qs,
        u"Выборгская → Турбаза \"Дон\""_qs,
        u"Дон-2 → Выборгская"_qs,
        u"Дон-2 → Одесская"_qs,
        u"Дон-2 → Рижская"_qs,
        u"Одесская → Дон-2"_qs,
        u"Одесская → Турбаза \"Дон\""_qs,
        u"Рижская → Дон-2"_qs,
        u"Рижская → Турбаза \"Дон\""_qs,
        u"Турбаза \"Дон\" → Выборгская"_qs,
        u"Турбаза \"Дон\" → Одесская"_qs,
        u"Турбаза \"Дон\" → Рижская"_qs,
    };
    if (sample::kWholeTable) {
        // With every ordered pair walked, the counts add to 13384 + 57472 + 12942 + 12 = 83810 =
        // 290 × 289, so each pair lands in exactly one outcome.
        QCOMPARE(direct, 13384);
        QCOMPARE(one, 57472);
        QCOMPARE(two, 12942);
        QCOMPARE(unjoinable, neverJoined);
    } else {
        // A sample can only show that each outcome occurs and that every unjoinable pair is one of
        // the known twelve.
        QVERIFY(direct > 0 && one > 0 && two > 0);
        for (const QString &pair : std::as_const(unjoinable))
            QVERIFY2(neverJoined.contains(pair), qPrintable(pair));
    }

    const int from = int(shippedNames.indexOf(u"Бахметьева"_qs));
    const int to = int(shippedNames.indexOf(u"Репное"_qs));
    const Journeys found = network.journeys(from, to);
    QCOMPARE(found.outcome, Outcome::OneChange);
    QCOMPARE(described(found, shippedNames), QStringList{u"12а до «Вокзал Воронеж I», там 16в"_qs});

    // Two-change journeys beyond the list are only counted: the listed ones are the best of all of
    // them, found here by trying every middle route.
    QVERIFY(most > 0);
    std::vector<Journey> all;
    for (const QString &first : shipped[mostA].codes()) {
        for (const auto &[middle, stopsOfMiddle] : calls) {
            for (const QString &last : shipped[mostB].codes()) {
                // Every first code at mostA, every code in the table as the middle and every last
                // code at mostB are tried; a combination is kept when the middle differs from both
                // and meets each at a stop other than the ends.
                const QList<int> x = meet(calls.at(first), stopsOfMiddle, mostA, mostB);
                const QList<int> y = meet(stopsOfMiddle, calls.at(last), mostA, mostB);
                if (middle != first && middle != last && !x.isEmpty() && !y.isEmpty())
                    all.push_back({{first, middle, last}, {x, y}});
            }
        }
    }
    // Sorting places journeys with equal codes next to each other, which std::unique needs to drop
    // them.
    std::sort(all.begin(), all.end(), before);
    // A code twice on a line is one route.
    all.erase(
        std::unique(all.begin(), all.end(), [](const Journey &x, const Journey &y) { return x.codes == y.codes; }),
        all.end());
    const Journeys worst = network.journeys(mostA, mostB);
    // The listed journeys plus those left off must equal every distinct two-change journey, and
    // the list must be the first kMaxTwoChangeJourneys of them in before() order.
    QCOMPARE(worst.list.size() + worst.more, qsizetype(all.size()));
    QCOMPARE(worst.list.size(), peresadki::kMaxTwoChangeJourneys);
    for (int i = 0; i < peresadki::kMaxTwoChangeJourneys; ++i) {
        QCOMPARE(worst.list.at(i).codes, all.at(i).codes);
        QCOMPARE(worst.list.at(i).changes, all.at(i).changes);
    }
}

QTEST_GUILESS_MAIN(TestPeresadki)
#include "tst_peresadki.moc"
