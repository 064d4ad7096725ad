/*
 * Checks how jokes::parse splits text into jokes, and that the embedded joke file and the
 * jokes::shipped() list keep their rules. The parse_data table fixes each edge case: only a line
 * holding just "%" separates jokes, CR LF reads as LF, and the final newline and empty jokes are
 * dropped. shippedFile checks the raw bytes of the resource, then requires that parsing them gives
 * exactly jokes::shipped(). The other tests check that list's size, repeats, dialogues and the
 * length and lines of each joke.
 */
#include "jokes.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>

namespace {

// Length as the joke window counts it: each line break is CR LF there.
qsizetype lengthWithCrLf(const QString &text)
{
    // Example: "- Да\n- Нет" has 9 characters and 1 break, so it counts as 10.
    return text.size() + text.count(u'\n');
}

// A single line never counts, even when it starts with "- ".
bool isDialogue(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 2)
        return false;
    for (const QString &line : lines) {
        if (!line.startsWith(u"- "_qs))
            return false;
    }
    return true;
}

}  // namespace

class TestJokes : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();

    void shippedFile();
    void shippedCollection();
    void shippedText_data();
    void shippedText();
};

void TestJokes::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one text") << u"Только одна."_qs << QStringList{u"Только одна."_qs};
    QTest::newRow("two texts") << u"Первая\n%\nВторая"_qs << QStringList{u"Первая"_qs, u"Вторая"_qs};
    QTest::newRow("inner line break kept")
        << u"- Куда едем?\n- Домой.\n%\nВторая"_qs << QStringList{u"- Куда едем?\n- Домой."_qs, u"Вторая"_qs};
    QTest::newRow("final newline is not part of the last text")
        << u"Первая\n%\nВторая\n"_qs << QStringList{u"Первая"_qs, u"Вторая"_qs};
    QTest::newRow("empty line inside a text kept") << u"Начало\n\nКонец\n"_qs << QStringList{u"Начало\n\nКонец"_qs};
    QTest::newRow("CRLF input") << u"- Раз\r\n- Два\r\n%\r\nТри\r\n"_qs << QStringList{u"- Раз\n- Два"_qs, u"Три"_qs};
    // Only LF or CR LF ends a line, so a lone CR stays in the text, even as the last character.
    QTest::newRow("a CR without LF is text, also at the very end")
        << u"Раз\rДва\r\n%\r\nТри\r"_qs << QStringList{u"Раз\rДва"_qs, u"Три\r"_qs};
    // " %", "%%" and "% " are not exactly "%", so all four lines stay in the first joke.
    QTest::newRow("percent that is not alone on its line is text")
        << u"Скидка 50%\n %\n%%\n% \n%\nВторая"_qs << QStringList{u"Скидка 50%\n %\n%%\n% "_qs, u"Вторая"_qs};
    QTest::newRow("separator at start, end and twice adds no empty text")
        << u"%\nПервая\n%\n%\nВторая\n%\n"_qs << QStringList{u"Первая"_qs, u"Вторая"_qs};
    QTest::newRow("empty input") << QString() << QStringList();
    QTest::newRow("only a newline") << u"\n"_qs << QStringList();
}

void TestJokes::parse()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(jokes::parse(input), expected);
}

// The embedded file itself keeps to the format; parse() alone would forgive some slips.
void TestJokes::shippedFile()
{
    QFile file(u":/jokes/jokes.txt"_qs);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();

    // With ConvertInitialBom, a leading BOM stays in the text as U+FEFF instead of being skipped,
    // so the check below can see it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    QVERIFY2(!utf8.hasError(), "not valid UTF-8");
    QVERIFY2(!text.startsWith(QChar::ByteOrderMark), "starts with a byte order mark");
    QVERIFY2(!text.contains(u'\r'), "has CR: line ends must be LF");
    QVERIFY2(text.endsWith(u'\n'), "no newline at the end");
    QVERIFY2(!text.endsWith(u"\n\n"_qs), "empty line at the end");

    // The final newline is known to be there, so chopping it leaves no empty last element after
    // the split.
    const QStringList lines = text.chopped(1).split(u'\n');
    QVERIFY2(lines.first() != u"%", "separator before the first text");
    QVERIFY2(lines.last() != u"%", "separator after the last text");
    // Starting at 1 keeps lines[i - 1] valid.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i] == u"%" && lines[i - 1] == u"%")
            QFAIL(qPrintable(u"two separators in a row at line %1"_qs.arg(i + 1)));
    }
    QCOMPARE(jokes::parse(text), jokes::shipped());
}

void TestJokes::shippedCollection()
{
    const QStringList all = jokes::shipped();
    QCOMPARE(all.size(), 31);

    // Only exact duplicates are caught; jokes differing in one space both pass.
    QSet<QString> seen;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (seen.contains(all[i]))
            QFAIL(qPrintable(u"joke %1 repeats an earlier one"_qs.arg(i + 1)));
        seen.insert(all[i]);
    }

    const auto dialogues = std::count_if(all.begin(), all.end(), isDialogue);
    QVERIFY2(dialogues >= 5, qPrintable(u"only %1 dialogues"_qs.arg(dialogues)));
}

void TestJokes::shippedText_data()
{
    QTest::addColumn<QString>("text");
    const QStringList all = jokes::shipped();
    // Rows are numbered from 1, matching the joke numbers in shippedCollection's messages.
    for (qsizetype i = 0; i < all.size(); ++i)
        QTest::addRow("joke %d", int(i + 1)) << all[i];
}

void TestJokes::shippedText()
{
    QFETCH(QString, text);

    const qsizetype length = lengthWithCrLf(text);
    // Both bounds are inclusive and use the CR LF count: a 55-character joke with 2 line breaks
    // counts 57 and passes.
    QVERIFY2(length >= 57 && length <= 300, qPrintable(u"%1 characters"_qs.arg(length)));
    QVERIFY2(text.count(u'\n') <= 5, qPrintable(u"%1 line breaks"_qs.arg(text.count(u'\n'))));

    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // This catches the empty line that "\n\n" inside a joke yields, and a line of only spaces.
        QVERIFY2(!line.trimmed().isEmpty(), "empty line");
        // trimmed() strips both ends, so leading whitespace on a line also fails here.
        QVERIFY2(line == line.trimmed(), qPrintable(u"spaces at a line end: "_qs + line));
    }
}

QTEST_GUILESS_MAIN(TestJokes)
#include "tst_jokes.moc"
