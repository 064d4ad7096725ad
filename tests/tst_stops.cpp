#include "stops.h"

#include <QTest>

class TestStops : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data();
    void parseLine();
    void longLinesStayInsideTheRecord();
    void loadBoundsAndReset();
    void shippedTableLoads();
};

void TestStops::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("bar right after the name")
        << u"Бахметьева|12а"_qs << u"Бахметьева"_qs << 2 << QStringList{u"12а"_qs};
    QTest::newRow("repeated code kept twice")
        << u"Мира|12а|8|12а"_qs << u"Мира"_qs << 4 << QStringList{u"12а"_qs, u"8"_qs, u"12а"_qs};
    QTest::newRow("trailing space belongs to the code")
        << u"Волгоградская|41|65 "_qs << u"Волгоградская"_qs << 3 << QStringList{u"41"_qs, u"65 "_qs};
    QTest::newRow("no bar: a stop without routes") << u"Тупик"_qs << u"Тупик"_qs << 1 << QStringList{};
    QTest::newRow("bar at the end: one empty code") << u"Конечная|"_qs << u"Конечная"_qs << 2 << QStringList{u""_qs};
    QTest::newRow("empty fields are codes too") << u"A||x|"_qs << u"A"_qs << 4 << QStringList{u""_qs, u"x"_qs, u""_qs};
    QTest::newRow("empty line") << QString() << QString() << 1 << QStringList{};
    QTest::newRow("name that is only a bar") << u"|5"_qs << QString() << 2 << QStringList{u"5"_qs};
}

void TestStops::parseLine()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QStringList, codes);

    QString parsedName;
    const ostanovka stop = stops::parseLine(line, &parsedName);
    QCOMPARE(parsedName, name);
    QCOMPARE(stop.count, count);
    QCOMPARE(stop.codes(), codes);
    QCOMPARE(stop.slot(0), QString());          // slot 0 is never written
    QCOMPARE(stop.slot(count + 1), QString());  // nor anything past count
}

void TestStops::longLinesStayInsideTheRecord()
{
    // The name is cut at 512 characters, counted as characters: Cyrillic letters
    // take two bytes in UTF-8 and must be cut where Latin letters would be.
    const QString cyrillic600(600, u'ж');
    QString name;
    ostanovka stop = stops::parseLine(cyrillic600 + u"|12а"_qs, &name);
    QCOMPARE(name, QString(512, u'ж'));
    QCOMPARE(stop.count, 2);
    QCOMPARE(stop.slot(1), QString(88, u'ж'));  // the rest of the name field lands in slot 1
    QCOMPARE(stop.slot(2), u"12а"_qs);

    stop = stops::parseLine(cyrillic600, &name);
    QCOMPARE(name.size(), 512);
    QCOMPARE(stop.count, 1);
    QVERIFY(stop.codes().isEmpty());

    // A bar as the 513th character ends the field after a 512-character name.
    stop = stops::parseLine(QString(512, u'a') + u"|x"_qs, &name);
    QCOMPARE(name.size(), 512);
    QCOMPARE(stop.codes(), QStringList{u"x"_qs});

    // 600 bars: slots 1..512 are filled, the rest of the line is dropped.
    QString line = u"Цирк"_qs;
    for (int i = 1; i <= 600; ++i)
        line += u'|' + QString::number(i);
    stop = stops::parseLine(line, &name);
    QCOMPARE(stop.count, stops::kMaxSlot);
    QCOMPARE(stop.codes().size(), stops::kMaxSlot - 1);
    QCOMPARE(stop.slot(2), u"1"_qs);
    QCOMPARE(stop.slot(512), u"511"_qs);

    // Exactly 511 bars still fit whole: the last field is slot 512.
    line = u"Ж"_qs;
    for (int i = 1; i <= 511; ++i)
        line += u'|' + QString::number(i);
    stop = stops::parseLine(line, &name);
    QCOMPARE(stop.count, 512);
    QCOMPARE(stop.slot(512), u"511"_qs);
}

void TestStops::loadBoundsAndReset()
{
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many.append(u"Остановка "_qs + QString::number(i) + u"|"_qs + QString::number(i));
    stops::Table table;
    QStringList names = stops::load(many, table);
    QCOMPARE(names.size(), stops::kMaxStops);
    QCOMPARE(names.constLast(), u"Остановка 512"_qs);
    QCOMPARE(table[512].codes(), QStringList{u"512"_qs});

    // A later, shorter load leaves no record of the earlier one behind.
    names = stops::load({u"A|1"_qs, u"B"_qs}, table);
    QCOMPARE(names, (QStringList{u"A"_qs, u"B"_qs}));
    QCOMPARE(table[0].codes(), QStringList{u"1"_qs});
    QCOMPARE(table[1].count, 1);
    QCOMPARE(table[2].count, 0);
    QVERIFY(table[512].codes().isEmpty());
}

void TestStops::shippedTableLoads()
{
    stops::Table table;
    const QStringList names = stops::load(stops::shippedLines(), table);
    QCOMPARE(names.size(), 290);
    QCOMPARE(names.constFirst(), u"15 квартал (ТЦ Московский проспект)"_qs);
    const qsizetype bakhmeteva = names.indexOf(u"Бахметьева"_qs);
    QCOMPARE(bakhmeteva, 21);
    QCOMPARE(table[bakhmeteva].count, 2);
    QCOMPARE(table[bakhmeteva].slot(2), u"12а"_qs);
    const qsizetype mira = names.indexOf(u"Мира"_qs);
    QCOMPARE(table[mira].count, 9);
    QCOMPARE(table[mira].slot(2), u"12а"_qs);
    QCOMPARE(table[mira].slot(9), u"12а"_qs);
    QCOMPARE(table[names.indexOf(u"Волгоградская"_qs)].codes().constLast(), u"65 "_qs);
    QCOMPARE(table[290].count, 0);

    // The window's own loader shares the embedded text; it must give the very same table.
    stops::Table shared;
    shared[300] = stops::parseLine(u"Лишняя|1"_qs, nullptr);  // a record left from before is cleared
    QCOMPARE(stops::loadShipped(shared), names);
    for (int i = 0; i < stops::kMaxStops; ++i) {
        QCOMPARE(shared[i].count, table[i].count);
        QCOMPARE(shared[i].filled, table[i].filled);
    }
}

QTEST_GUILESS_MAIN(TestStops)
#include "tst_stops.moc"
