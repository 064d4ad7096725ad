// The slip count at the lengths the shipped names never reach: names and budgets of any length,
// counted exactly (the sanitizer build also sees that no count reads or writes past its table).
#include "slips.h"
#include "stopfinder.h"

#include <QTest>

class TestSlips : public QObject
{
    Q_OBJECT

private slots:
    void countsForAnyLength_data();
    void countsForAnyLength();
    void finderGuessesALongName();
};

void TestSlips::countsForAnyLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("toPrefix");
    QTest::addColumn<int>("toWhole");

    const QString a60(60, u'а'), a100(100, u'а'), a75(75, u'а');
    const QString b59 = u'б' + QString(59, u'а');
    QTest::newRow("60 letters beginning 100, a budget of 20") << a60 << a100 << 20 << 0 << 21;
    QTest::newRow("one replaced beginning 100") << b59 << a100 << 20 << 1 << 21;
    QTest::newRow("60 letters, a name of 75, budget 20") << a60 << a75 << 20 << 0 << 15;
    QTest::newRow("a budget past every length") << a60 << a75 << 200 << 0 << 15;
    QTest::newRow("a budget past a short name") << u"абвгд"_qs << u"аежзи"_qs << 90 << 4 << 4;
    QTest::newRow("61 letters are never forgiven") << QString(61, u'а') << a100 << 20 << 21 << 21;
    QTest::newRow("short words, a long name") << u"бахметева"_qs << u"бахметьева"_qs + a100 << 2 << 1 << 3;
}

void TestSlips::countsForAnyLength()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, budget);
    QFETCH(int, toPrefix);
    QFETCH(int, toWhole);
    QCOMPARE(stopfinder::slipsToPrefix(typed, name, budget), toPrefix);
    QCOMPARE(stopfinder::slipsToWhole(typed, name, budget), toWhole);
}

void TestSlips::finderGuessesALongName()
{
    // Every word of a long name run together is longer than the table the count began with, and
    // a long typed word is allowed a slip in every three letters.
    const QString words = u"Тридцатилетия Победы Советского Народа Над Фашистской Германией"_qs;
    const stopfinder::Finder finder({u"Мира"_qs, u"Проспект "_qs + words + u' ' + words, u"Бахметьева"_qs});
    QString typed = words.toLower().remove(u' ').left(55);
    typed[10] = u'ы';
    typed[30] = u'ю';
    QCOMPARE(finder.bestGuess(typed), std::optional<int>(1));
    QCOMPARE(finder.bestGuess(u"бахметева"_qs), std::optional<int>(2));
}

QTEST_GUILESS_MAIN(TestSlips)
#include "tst_slips.moc"
