/*
 * Checks wording::counted against every pairing of four nouns with twenty-two numbers. Each row
 * expects the noun's prefix, the number, a space and the noun form that the number's column picks.
 */
#include "wording.h"

#include <QTest>

using wording::Noun;

// Registers Noun with the meta-type system, which addColumn and QFETCH need in order to carry it
// in a row.
Q_DECLARE_METATYPE(Noun)

class TestWording : public QObject
{
    Q_OBJECT

private slots:
    void counted_data();
    void counted();
};

// Each noun the journeys window counts, through every form a number asks for: 1 and 21 and 101
// take the first, 2–4 and 22 the second, 5–20 with 11–14 and 111 the third.
void TestWording::counted_data()
{
    QTest::addColumn<Noun>("noun");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");

    const struct {
        Noun noun;
        const char *name;
        const char *one;
        const char *few;
        const char *many;
        // Goes before the number, so Noun::InRows with 5 expects "в 5 строках" while the other
        // nouns start with the digits.
        const char *prefix;
    } nouns[] = {
        {Noun::Variant, "вариант", "вариант", "варианта", "вариантов", ""},
        {Noun::Route, "маршрут", "маршрут", "маршрута", "маршрутов", ""},
        {Noun::Stop, "остановка", "остановка", "остановки", "остановок", ""},
        {Noun::InRows, "в строке", "строке", "строках", "строках", "в "},
    };
    const struct {
        int n;
        // An index into one, few and many (0, 1 or 2); zero itself takes the third form.
        int form;
    } numbers[] = {
        {1, 0},  {2, 1},  {3, 1},  {4, 1},  {5, 2},  {7, 2},  {10, 2},  {11, 2},  {12, 2},  {13, 2},  {14, 2},
        {15, 2}, {20, 2}, {21, 0}, {22, 1}, {24, 1}, {25, 2}, {101, 0}, {111, 2}, {112, 2}, {122, 1}, {0, 2},
    };
    for (const auto &noun : nouns) {
        // Built for each noun so that number.form can pick the column directly.
        const char *forms[] = {noun.one, noun.few, noun.many};
        for (const auto &number : numbers)
            QTest::addRow("%s, %d", noun.name, number.n) << noun.noun << number.n
                                                         << QString::fromUtf8(noun.prefix) + QString::number(number.n)
                                                                + u' ' + QString::fromUtf8(forms[number.form]);
    }
}

void TestWording::counted()
{
    QFETCH(Noun, noun);
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(wording::counted(n, noun), text);
}

QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"
