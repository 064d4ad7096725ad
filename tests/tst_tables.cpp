// Guards the shipped stop and route tables: the data is edited by hand, and a
// slip (a lost code, a renamed stop, a terminal the route no longer reaches)
// would otherwise only show up as a wrong answer in the window.
#include "routeinfo.h"
#include "search.h"
#include "stops.h"

#include <QHash>
#include <QSet>
#include <QTest>

namespace {

// Routes with a description that no stop lists.
const QStringList kUnlistedRoutes = u"101 102 102а 111а 113сд 120т 124 14 14н 22в 28 301 "
                                    u"302 303 306в 310 312а 312д 322 361а 366 366в 371 382 "
                                    u"386 41а 59б 60с 61 65а 68т 78а 99"_qs.split(u' ');

// Codes on stop lines that have no description; the last two end in a space.
const QStringList kUndescribedCodes = {u"2"_qs,   u"7"_qs,     u"59"_qs,  u"14а"_qs, u"5ас"_qs,
                                       u"80н"_qs, u"113дс"_qs, u"65 "_qs, u"80 "_qs};

// Lines kept exactly as they came to us, repeats and stray spaces included.
// They win over the descriptions where the two disagree.
const QList<QPair<QString, QString>> kFixedLines = {
    {u"15 квартал (ТЦ Московский проспект)"_qs, u"49|9ка|47|16в|49б|36|85|50а|80|95"_qs},
    {u"17 квартал"_qs, u"59а|1к|15|30|30а|71|37а|40|85|13|27|37|55|75а|108а|41"_qs},
    {u"Бахметьева"_qs, u"12а"_qs},
    {u"Мира"_qs, u"12а|76а|49б|49м|67|8|68|12а"_qs},
    {u"Волгоградская"_qs, u"2т|3в|13т|74а|75а|91|2н|136в|3б|6|6м|7|41|65 "_qs},
    {u"Магазин \"Курский\""_qs, u"38н|50а|80 "_qs},
    {u"Машмет"_qs, u"26а|26т|65|14в|11|26н|14в|1к|1в|25а|26н|29н|7с|59ас|48|1|121|91|122|51|39"_qs},
    {u"Цирк"_qs, u"1|105|11н|120в|125|136в|13т|1в|1к|1кв|1кс|1нв|1нс|20|20м|21|22н|25|25а|26а|26н|26т|27|27в|27к|"
                 u"27н|3|35|35к|37|39|42|49|5|50|50а|52|52а|52ав|55|56|59а|5а|69т|70|75б|77|77в|7с|7т|80|88|88а|"
                 u"89|8н|93|96|4к"_qs},
};

// Descriptions that came with the table; keys in one row share their text.
const QList<QPair<QString, QString>> kGivenDescriptions = {
    {u"1нв 1нс 1кв 1кс"_qs, u"Северный мост — ВОГРЭС — Северный мост"_qs},
    {u"2н 41а"_qs, u"Кинотеатр Спартак — Колледж Минюста"_qs},
    {u"14н 14 22в"_qs, u"ВГУ — Студгородок ВГТУ"_qs},
    {u"9ка 9кс"_qs, u"К. Спартак — Автовокзал — К. Спартак"_qs},
    {u"11 14в"_qs, u"Отрожка — Машмет"_qs},
    {u"15 15а"_qs, u"Магазин Садовод — 17-й квартал"_qs},
    {u"20б 27к"_qs, u"Перхоровича — Железнодорожный Вокзал"_qs},
    {u"21 37"_qs, u"Перхоровича — Авторынок"_qs},
    {u"25а 49 121"_qs, u"Машмет — Студгородок ВГТУ"_qs},
    {u"40 57в 81 89"_qs, u"Авторынок — Перхоровича"_qs},
    {u"47 85"_qs, u"Авторынок — Остужева"_qs},
    {u"49б 49м"_qs, u"Вокзал — Подгорное"_qs},
    {u"65 65а"_qs, u"Колледж Минюста — Машмет"_qs},
    {u"71 75"_qs, u"Вокзал — Студгородок ВГТУ"_qs},
    {u"77 77в"_qs, u"ДК Кирова — Петр. сквер — ДК Кирова"_qs},
    {u"113кш 113кт"_qs, u"Вокзал — Перхоровича — Вокзал"_qs},
    {u"1"_qs, u"Владимира Невского (Храм) — Машмет"_qs},
    {u"1к"_qs, u"Универсам Молодежный — Машмет"_qs},
    {u"4к"_qs, u"Отрожка — Цирк — Отрожка (кольцевой)"_qs},
    {u"7т"_qs, u"Машмет — Юго—западный рынок"_qs},
    {u"12а"_qs, u"Жел. Вокзал — Пирогова — Комарова"_qs},
    {u"105"_qs, u"Антонова—Овсеенко — Авиазавод"_qs},
    {u"113сд"_qs, u"Железнодорожный Вокзал — Дальние Сады"_qs},
    {u"120в"_qs, u"Юго-западный рынк — Больн. Электроника"_qs},
    {u"125"_qs, u"Молодежный — ДК Кирова:"_qs},
    {u"301"_qs, u"Воронеж — Новая Усмань — Углянец"_qs},
    {u"386"_qs, u"Жел. Вокзал — Новая Усмань (Микр. Южный)"_qs},
};

// Short forms that descriptions use for stops of the table.
const QHash<QString, QString> kPlaceAliases = {
    {u"Вокзал"_qs, u"Вокзал Воронеж I"_qs},
    {u"Жел. Вокзал"_qs, u"Вокзал Воронеж I"_qs},
    {u"Железнодорожный Вокзал"_qs, u"Вокзал Воронеж I"_qs},
    {u"Кинотеатр Спартак"_qs, u"Кинотеатр \"Спартак\""_qs},
    {u"К. Спартак"_qs, u"Кинотеатр \"Спартак\""_qs},
    {u"Отрожка"_qs, u"Станция Отрожка"_qs},
    {u"Отрожка (кольцевой)"_qs, u"Станция Отрожка"_qs},
    {u"Магазин Садовод"_qs, u"Магазин \"Садовод\""_qs},
    {u"Магазин Интерьер"_qs, u"Магазин \"Интерьер\""_qs},
    {u"17-й квартал"_qs, u"17 квартал"_qs},
    {u"15 квартал"_qs, u"15 квартал (ТЦ Московский проспект)"_qs},
    {u"Петр. сквер"_qs, u"Петровский сквер"_qs},
    {u"Владимира Невского (Храм)"_qs, u"Храм"_qs},
    {u"Универсам Молодежный"_qs, u"У-м \"Молодежный\""_qs},
    {u"Молодежный"_qs, u"У-м \"Молодежный\""_qs},
    {u"ДК Кирова:"_qs, u"ДК Кирова"_qs},
    {u"Юго—западный рынок"_qs, u"Юго-западный рынок"_qs},
    {u"Юго-западный рынк"_qs, u"Юго-западный рынок"_qs},
    {u"Антонова—Овсеенко"_qs, u"Антонова-Овсеенко"_qs},
    {u"Больн. Электроника"_qs, u"Больница \"Электроника\""_qs},
    {u"Больница № 8"_qs, u"Больница 8"_qs},
};

// Places that descriptions of served routes name but that are no stop of the table.
const QSet<QString> kPlacesOffTheTable = {u"Северный мост"_qs};

const QString kTerminalSeparator = u" — "_qs;  // space, em dash, space

}  // namespace

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void stopNames();
    void fixedLines_data();
    void fixedLines();
    void codesBelongToTheCity();
    void repeatsAndLengths();
    void twoStopSearches_data();
    void twoStopSearches();

    void routeKeys();
    void givenDescriptions_data();
    void givenDescriptions();
    void descriptionTexts();
    void terminalsAreServed();

private:
    QStringList codesOf(const QString &stop) const;
    QStringList routeKeyList() const;

    stops::Table m_table;
    QStringList m_names;
    QStringList m_lines;
    QHash<QString, QStringList> m_stopsOfCode;  // a stop appears once per occurrence
    QHash<QString, QString> m_descriptions;
};

void TestTables::initTestCase()
{
    m_lines = stops::shippedLines();
    m_names = stops::load(m_lines, m_table);
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        for (const QString &code : m_table[i].codes())
            m_stopsOfCode[code].append(m_names[i]);
    }
    for (const routeinfo::Entry &entry : routeinfo::shippedTable())
        m_descriptions.insert(entry.key, entry.description);
}

QStringList TestTables::codesOf(const QString &stop) const
{
    const qsizetype i = m_names.indexOf(stop);
    return i < 0 ? QStringList{} : m_table[i].codes();
}

QStringList TestTables::routeKeyList() const
{
    QStringList keys;
    for (const routeinfo::Entry &entry : routeinfo::shippedTable())
        keys << entry.key;
    return keys;
}

void TestTables::stopNames()
{
    QCOMPARE(m_names.size(), 290);
    QCOMPARE(m_names.constFirst(), u"15 квартал (ТЦ Московский проспект)"_qs);
    QCOMPARE(m_names.constLast(), u"Ярмарка стройматериалов"_qs);

    QStringList problems;
    QSet<QString> seen;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        const QString &name = m_names[i];
        if (name.isEmpty() || name.trimmed() != name)
            problems << u"\""_qs + name + u"\": empty or with spaces at an end"_qs;
        // Typing completes without regard to case: two names alike but for it are one stop twice.
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            problems << name + u": twice"_qs;
        seen.insert(folded);
        // Typing selects the first name that begins with the typed text, so a name
        // after a longer one it begins could never be typed.
        for (qsizetype k = 0; k < i; ++k) {
            if (m_names[k].startsWith(name, Qt::CaseInsensitive))
                problems << name + u": after "_qs + m_names[k] + u", which it begins"_qs;
        }
    }
    QVERIFY2(problems.isEmpty(), qUtf8Printable(problems.join(u"; "_qs)));
}

void TestTables::fixedLines_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QStringList>("codes");
    for (const auto &[stop, codes] : kFixedLines)
        QTest::addRow("%s", qUtf8Printable(stop)) << stop << codes.split(u'|');
}

void TestTables::fixedLines()
{
    QFETCH(QString, stop);
    QFETCH(QStringList, codes);
    QVERIFY2(m_names.contains(stop), "stop missing from the table");
    QCOMPARE(codesOf(stop), codes);
}

void TestTables::codesBelongToTheCity()
{
    const QStringList keys = routeKeyList();
    QSet<QString> allowed(kUndescribedCodes.cbegin(), kUndescribedCodes.cend());
    for (const QString &key : keys) {
        if (!kUnlistedRoutes.contains(key))
            allowed.insert(key);
    }
    QCOMPARE(allowed.size(), 151);

    QStringList problems;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        const QStringList codes = m_table[i].codes();
        if (codes.isEmpty())
            problems << m_names[i] + u": no route"_qs;
        for (const QString &code : codes) {
            if (!allowed.contains(code))
                problems << m_names[i] + u": unknown code \""_qs + code + u'"';
        }
    }
    for (const QString &code : allowed) {
        const QStringList stopsOfCode = m_stopsOfCode.value(code);
        const qsizetype stopCount = QSet<QString>(stopsOfCode.cbegin(), stopsOfCode.cend()).size();
        if (stopCount == 0)
            problems << u"\""_qs + code + u"\" is on no line"_qs;
        // A described route runs between places: one stop is no route.
        else if (stopCount == 1 && keys.contains(code))
            problems << u"route "_qs + code + u" calls at one stop only"_qs;
    }
    QVERIFY2(problems.isEmpty(), qUtf8Printable(problems.join(u"; "_qs)));

    // The trailing-space codes are slips of two single lines and must not spread.
    QCOMPARE(m_stopsOfCode.value(u"65 "_qs), QStringList{u"Волгоградская"_qs});
    QCOMPARE(m_stopsOfCode.value(u"80 "_qs), QStringList{u"Магазин \"Курский\""_qs});
    // Keeps the Волгоградская/Баррикадная search a near miss: "65 " there, "65" here.
    QVERIFY(codesOf(u"Баррикадная"_qs).contains(u"65"_qs));
}

void TestTables::repeatsAndLengths()
{
    int linesWithRepeat = 0;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        const QStringList codes = m_table[i].codes();
        bool repeated = false;
        for (const QString &code : codes) {
            const qsizetype n = codes.count(code);
            QVERIFY2(n <= 2, qUtf8Printable(m_names[i] + u": a code three times"_qs));
            repeated = repeated || n == 2;
        }
        linesWithRepeat += repeated ? 1 : 0;
    }
    QCOMPARE(linesWithRepeat, 23);

    const qsizetype circus = m_names.indexOf(u"Цирк"_qs);
    QCOMPARE(m_table[circus].codes().size(), 58);
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (i != circus)
            QVERIFY2(m_table[i].codes().size() < 58, qUtf8Printable(m_names[i] + u": as many codes as Цирк"_qs));
        QVERIFY2(m_lines[i].size() <= 206, qUtf8Printable(m_names[i] + u": line too long"_qs));
        QVERIFY2(m_names[i].size() <= 47, qUtf8Printable(m_names[i] + u": name too long"_qs));
    }
}

void TestTables::twoStopSearches_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("common");  // sorted, one entry per matching pair

    QTest::newRow("trailing space keeps 65 apart")
        << u"Волгоградская"_qs << u"Баррикадная"_qs
        << QStringList{u"136в"_qs, u"2н"_qs, u"3б"_qs, u"41"_qs, u"6"_qs, u"6м"_qs, u"91"_qs};
    QTest::newRow("no direct route") << u"Бахметьева"_qs << u"Репное"_qs << QStringList{};
    QTest::newRow("repeat counts twice") << u"Бахметьева"_qs << u"Мира"_qs << QStringList{u"12а"_qs, u"12а"_qs};
}

void TestTables::twoStopSearches()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, common);

    QStringList found = search::commonRoutes(m_table, int(m_names.indexOf(first)), int(m_names.indexOf(second)));
    found.sort();
    QCOMPARE(found, common);
}

void TestTables::routeKeys()
{
    const QStringList keys = routeKeyList();
    QCOMPARE(keys.size(), 175);
    QCOMPARE(keys.constFirst(), u"1нв"_qs);
    QCOMPARE(keys.constLast(), u"386"_qs);
    QSet<QString> seen;
    for (const QString &key : keys) {
        // A route's page address is made of its key, and a stop line lists it as a code.
        QVERIFY2(!key.isEmpty() && !key.contains(u' ') && !key.contains(u'|'), qUtf8Printable(u'"' + key + u'"'));
        QVERIFY2(!seen.contains(key), qUtf8Printable(key + u": twice"_qs));
        seen.insert(key);
    }
}

void TestTables::givenDescriptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("description");
    for (const auto &[keys, description] : kGivenDescriptions) {
        for (const QString &key : keys.split(u' '))
            QTest::addRow("%s", qUtf8Printable(key)) << key << description;
    }
}

void TestTables::givenDescriptions()
{
    QFETCH(QString, key);
    QFETCH(QString, description);
    QCOMPARE(m_descriptions.value(key), description);
}

void TestTables::descriptionTexts()
{
    QHash<QString, QStringList> keysOfText;
    for (const routeinfo::Entry &entry : routeinfo::shippedTable()) {
        keysOfText[entry.description].append(entry.key);
        const QStringList parts = entry.description.split(kTerminalSeparator);
        QVERIFY2(parts.size() >= 2, qUtf8Printable(entry.key + u": no \" — \" between terminals"_qs));
        for (const QString &part : parts) {
            QVERIFY2(!part.isEmpty() && part.trimmed() == part,
                     qUtf8Printable(entry.key + u": stray space around a terminal"_qs));
        }
    }
    QCOMPARE(keysOfText.size(), 153);

    // Only the keys given as sharing a text may share one; any other coincidence
    // is a copy-and-paste slip.
    QSet<QString> sharedGroups;
    for (const auto &[keys, description] : kGivenDescriptions) {
        if (keys.contains(u' '))
            sharedGroups.insert(keys);
    }
    for (auto it = keysOfText.cbegin(); it != keysOfText.cend(); ++it) {
        if (it.value().size() > 1)
            QVERIFY2(sharedGroups.contains(it.value().join(u' ')), qUtf8Printable(it.value().join(u", "_qs)));
    }
}

void TestTables::terminalsAreServed()
{
    QSet<QString> fixedStops;
    for (const auto &line : kFixedLines)
        fixedStops.insert(line.first);

    QStringList problems;
    for (const routeinfo::Entry &entry : routeinfo::shippedTable()) {
        if (!m_stopsOfCode.contains(entry.key))
            continue;  // a route no stop lists calls nowhere, whatever it names
        for (const QString &part : entry.description.split(kTerminalSeparator)) {
            if (kPlacesOffTheTable.contains(part))
                continue;
            const QString stop = m_names.contains(part) ? part : kPlaceAliases.value(part);
            if (!m_names.contains(stop)) {
                problems << entry.key + u": \""_qs + part + u"\" is no stop"_qs;
                continue;
            }
            if (fixedStops.contains(stop))
                continue;  // those lines are as given, missing routes and all
            if (!codesOf(stop).contains(entry.key))
                problems << entry.key + u": "_qs + stop + u" does not list it"_qs;
        }
    }
    QVERIFY2(problems.isEmpty(), qUtf8Printable(problems.join(u"; "_qs)));
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
