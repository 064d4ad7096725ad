/*
 * Tests route helpers on plain strings, with no window: transliteration of route codes, exact
 * lookup of a code's description, parsing of tab-separated table text, and building a route page
 * address. Each _data slot feeds its rows to the slot of the same stem, and the slots share no
 * state.
 */
#include "routeinfo.h"

#include <QTest>

class TestRouteInfo : public QObject
{
    Q_OBJECT

private slots:
    void translit_data();
    void translit();
    void lookupIsExact_data();
    void lookupIsExact();
    void parseTable();
    void pageAddress();
};

void TestRouteInfo::translit_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("latin");

    // Only lowercase letters found in the table change, with ш becoming two Latin letters, so
    // "113кш" gives "113ksh". Uppercase letters, unlisted letters, digits and spaces pass
    // unchanged.
    QTest::newRow("ш is two letters") << u"113кш"_qs << u"113ksh"_qs;
    QTest::newRow("н and в") << u"1нв"_qs << u"1nv"_qs;
    QTest::newRow("а and в") << u"52ав"_qs << u"52av"_qs;
    QTest::newRow("а and с") << u"59ас"_qs << u"59as"_qs;
    QTest::newRow("к and а") << u"9ка"_qs << u"9ka"_qs;
    QTest::newRow("т") << u"12т"_qs << u"12t"_qs;
    QTest::newRow("б, д, м") << u"б д м"_qs << u"b d m"_qs;
    QTest::newRow("digits only") << u"108"_qs << u"108"_qs;
    QTest::newRow("trailing space kept") << u"65 "_qs << u"65 "_qs;
    QTest::newRow("uppercase Cyrillic passes") << u"12А"_qs << u"12А"_qs;
    QTest::newRow("letter outside the table passes") << u"5г"_qs << u"5г"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestRouteInfo::translit()
{
    QFETCH(QString, code);
    QFETCH(QString, latin);
    QCOMPARE(::translit(code), latin);
}

void TestRouteInfo::lookupIsExact_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");  // null: no entry

    QTest::newRow("shared description") << u"1кс"_qs << u"Северный мост — ВОГРЭС — Северный мост"_qs;
    QTest::newRow("14 is not a prefix of 14в") << u"14"_qs << u"ВГУ — Студгородок ВГТУ"_qs;
    QTest::newRow("14в") << u"14в"_qs << u"Отрожка — Машмет"_qs;
    // A null description expects no entry. The whole code must match, so reordered letters, a
    // trailing space or an extra letter find nothing.
    QTest::newRow("letters in another order") << u"113дс"_qs << QString();
    QTest::newRow("trailing space") << u"65 "_qs << QString();
    QTest::newRow("short key among longer ones") << u"1"_qs << u"Владимира Невского (Храм) — Машмет"_qs;
    QTest::newRow("code longer than any key") << u"1нвв"_qs << QString();
    QTest::newRow("last entry") << u"386"_qs << u"Жел. Вокзал — Новая Усмань (Микр. Южный)"_qs;
    QTest::newRow("empty code") << QString() << QString();
}

void TestRouteInfo::lookupIsExact()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    const std::optional<QString> found = routeinfo::lookup(code);
    QCOMPARE(found.has_value(), !description.isNull());
    if (found)
        QCOMPARE(*found, description);
}

void TestRouteInfo::parseTable()
{
    // Of the four lines, the one with no tab and the empty one are dropped, which leaves two
    // entries.
    const auto table = routeinfo::parseTable(u"1\tА — Б\nno tab here\n2 \tВ\tГ\n\n"_qs);
    QCOMPARE(table.size(), 2);
    QCOMPARE(table[0].key, u"1"_qs);
    QCOMPARE(table[0].description, u"А — Б"_qs);
    QCOMPARE(table[1].key, u"2 "_qs);            // the key keeps every character
    QCOMPARE(table[1].description, u"В\tГ"_qs);  // only the first TAB separates
    // Lookup in a parsed table matches exactly too: "2" misses the key "2 ".
    QVERIFY(!routeinfo::lookup(table, u"2"_qs));
}

void TestRouteInfo::pageAddress()
{
    // The transliterated code follows "/list/"; an empty code leaves the address ending in the
    // slash.
    QCOMPARE(routeinfo::routePageAddress(u"https://site.example"_qs, u"113кш"_qs),
             u"https://site.example/list/113ksh"_qs);
    QCOMPARE(routeinfo::routePageAddress(u"https://site.example"_qs, QString()), u"https://site.example/list/"_qs);
}

QTEST_GUILESS_MAIN(TestRouteInfo)
#include "tst_routeinfo.moc"
