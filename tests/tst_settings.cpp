/*
 * Checks the INI settings reader and writer on temporary folders: parseInt's number rules,
 * readInteger's lookup through sections, encodings and line endings, Snapshot reading a file once
 * for many keys, and writeIntegers editing a file in place. Most write checks build a file, write
 * the same three values, then compare the exact bytes and read the values back. Failing writes are
 * checked by recording the folder before and after, with the expected error taken from the
 * settingstest.h helpers.
 */
#include "settings.h"
#include "files.h"
#include "settingstest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <optional>

using namespace settingstest;

namespace {

// The text in UTF-16 of the given byte order, after its byte-order mark.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    // For the code unit 0x0441 the little-endian order emits 0x41 then 0x04; big-endian emits 0x04
    // then 0x41.
    const bool little = order == QSysInfo::LittleEndian;
    // The byte-order mark comes first and tells a reader which of the two orders follows.
    QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += char(little ? u & 0xFF : u >> 8);
        out += char(little ? u >> 8 : u & 0xFF);
    }
    return out;
}

QByteArray le(const QString &text)
{
    return utf16(text, QSysInfo::LittleEndian);
}

QByteArray be(const QString &text)
{
    return utf16(text, QSysInfo::BigEndian);
}

// As Windows tools write UTF-16 without a mark.
QByteArray unmarkedLe(const QString &text)
{
    // Dropping the two mark bytes leaves bare units, so a reader must tell the order from the text
    // itself.
    return le(text).mid(2);
}

QByteArray unmarkedBe(const QString &text)
{
    return be(text).mid(2);
}

// Writes the three values over a file of before, rounds times as that many exits would: after
// each, the file holds after and reads them back.
void writeThreeOver(const QByteArray &before, const QByteArray &after, int rounds)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, before);
    // Stops at the first failed round so one wrong write is not reported again; the default -7 is
    // none of the written values 0, 10 and 20, so a missing or unparsed key fails the read-back.
    for (int round = 0; round < rounds && !QTest::currentTestFailed(); ++round) {
        settings::writeIntegers(path, kSection, kThree);
        QCOMPARE(testfiles::readAll(path), after);
        for (const auto &[key, value] : kThree)
            QCOMPARE(settings::readInteger(path, kSection, key, -7), value);
    }
}

}  // namespace

// The text rules, the encodings and the public API, on a temporary folder; the disk's own cases of
// each platform are in tst_settings_unix.cpp and tst_settings_win.cpp.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void parseInt_data();
    void parseInt();
    void readInteger_data();
    void readInteger();
    void readUnopenablePathGivesDefault();
    void hugeFile();
    void oneReadServesEveryKey();
    void writeNewFile();
    void writeExisting_data();
    void writeExisting();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void writeFailure_data();
    void writeFailure();
    void encodingsAndLineEndsKept_data();
    void encodingsAndLineEndsKept();
    void unclearEncodingLeftAlone_data();
    void unclearEncodingLeftAlone();
    void leftoversOfInterruptedWritesRemoved();
    void lastWriterWins();
    void optionsPathOfThisBuild();
};

void TestSettings::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    // Each row gives the text, whether parseInt accepts it and, when it does, the value; rejected
    // rows carry 0, which is never compared.
    const auto ok = [](const char *name, const QString &text, int value) {
        QTest::newRow(name) << text << true << value;
    };
    const auto none = [](const char *name, const QString &text) { QTest::newRow(name) << text << false << 0; };

    ok("zero", u"0"_qs, 0);
    ok("decimal", u"42"_qs, 42);
    ok("plus sign", u"+42"_qs, 42);
    ok("minus sign", u"-42"_qs, -42);
    ok("minus zero", u"-0"_qs, 0);
    ok("leading zeros", u"007"_qs, 7);
    // Decimal accepts exactly the int range, leading zeros included, and rejects anything one past
    // either end.
    ok("decimal max", u"2147483647"_qs, INT_MAX);
    ok("decimal min", u"-2147483648"_qs, INT_MIN);
    ok("zeros before max", u"000002147483647"_qs, INT_MAX);
    none("decimal overflow", u"2147483648"_qs);
    none("negative decimal overflow", u"-2147483649"_qs);
    none("overflow past 64 bits", u"99999999999999999999999"_qs);

    // Blanks around the number are dropped, but an inner blank, a letter, an extra sign, a point,
    // an exponent or a non-ASCII digit makes the text invalid.
    ok("spaces around", u"  17  "_qs, 17);
    ok("tabs around", u"\t17\t"_qs, 17);
    none("empty", QString());
    none("spaces only", u"   "_qs);
    none("letters", u"abc"_qs);
    none("trailing letters", u"12abc"_qs);
    none("inner space", u"1 2"_qs);
    none("space after sign", u"- 5"_qs);
    none("sign alone", u"-"_qs);
    none("two signs", u"+-5"_qs);
    none("doubled sign", u"--5"_qs);
    none("decimal point", u"1.5"_qs);
    none("exponent", u"1e3"_qs);
    none("fullwidth digits", u"１２"_qs);
    none("arabic-indic digits", u"١٢"_qs);

    // Hex takes 0x, 0X, x, X or $ and at most eight significant digits read as a 32-bit pattern,
    // so 0x80000000 gives INT_MIN and 0xFFFFFFFF gives -1.
    ok("hex 0x prefix", u"0x1F"_qs, 31);
    ok("hex 0X prefix", u"0X1f"_qs, 31);
    ok("hex x prefix", u"x10"_qs, 16);
    ok("hex X prefix", u"X10"_qs, 16);
    ok("hex $ prefix", u"$FF"_qs, 255);
    ok("hex lowercase digits", u"0xabcdef"_qs, 0xabcdef);
    ok("hex with spaces around", u" 0x0A "_qs, 10);
    ok("hex max positive", u"0x7FFFFFFF"_qs, INT_MAX);
    ok("hex high bit is the lowest value", u"0x80000000"_qs, INT_MIN);
    ok("hex eight F is -1", u"0xFFFFFFFF"_qs, -1);
    ok("hex leading zeros do not count", u"0x00000000000A"_qs, 10);
    none("hex nine significant digits", u"0x1FFFFFFFF"_qs);
    none("hex just past 32 bits", u"$100000000"_qs);
    // The sign applies after the 32-bit reading and wraps: -0xFFFFFFFF negates -1 into 1, and
    // negating INT_MIN stays INT_MIN.
    ok("hex minus", u"-0x10"_qs, -16);
    ok("hex plus", u"+$10"_qs, 16);
    ok("hex minus with x prefix", u"-x1"_qs, -1);
    ok("hex minus wraps the 32 bits", u"-0xFFFFFFFF"_qs, 1);
    ok("hex minus high bit stays lowest", u"-0x80000000"_qs, INT_MIN);
    none("hex prefix without digits", u"0x"_qs);
    none("hex $ without digits", u"$"_qs);
    none("hex sign and prefix without digits", u"-$"_qs);
    // The order must be sign, prefix, digits with nothing between, and hex digits without a prefix
    // are not hex.
    none("hex sign after prefix", u"0x-5"_qs);
    none("hex plus after $", u"$+5"_qs);
    none("hex doubled prefix", u"0x0x5"_qs);
    none("hex space after prefix", u"0x 5"_qs);
    none("hex bad digit", u"0x1G"_qs);
    none("hex digits without prefix", u"1F"_qs);
    none("zero before hex prefix", u"00x5"_qs);

    // Only 2047 characters from the first non-blank are read: 2046 zeros then 12 reads the zeros
    // and the 1, giving 1; with 0x instead, the 2047th is 0 and the x is cut, giving 0.
    const QString zeros2046(2046, u'0');
    ok("junk past 2047 characters is cut", u"7"_qs + QString(2046, u' ') + u"x"_qs, 7);
    ok("digits past 2047 characters are cut", zeros2046 + u"12"_qs, 1);
    none("2047th character is read", zeros2046 + u"x"_qs);
    ok("2048th character is cut", zeros2046 + u"0x"_qs, 0);
    ok("number padded far past the cut", u"5"_qs + QString(3000, u' '), 5);
    ok("leading spaces do not count toward the cut", QString(3000, u' ') + u"5"_qs, 5);
    none("3000 digits overflow within the cut", QString(3000, u'9'));
}

void TestSettings::parseInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const std::optional<qint32> result = settings::parseInt(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestSettings::readInteger_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");  // the default is -7

    // Most rows ask for key first in kSection of an existing file; -7 marks that the default came
    // back.
    const auto row = [](const char *name, const QByteArray &content, int expected) {
        QTest::newRow(name) << true << content << kSection << u"first"_qs << expected;
    };

    // A missing file gives the default just as an empty one does.
    QTest::newRow("no file") << false << QByteArray() << kSection << u"first"_qs << -7;
    row("empty file", "", -7);
    row("plain", "[program]\nfirst=5\n", 5);
    row("CR LF endings", "[program]\r\nselect=1\r\nfirst=5\r\n", 5);
    row("CR LF, last line without LF", "[program]\r\nfirst=5\r", 5);
    row("last line without ending", "[program]\nfirst=5", 5);
    row("no section", "[other]\nfirst=5\n", -7);
    // A key counts only inside its own section; keys before the first header or under a later
    // section are not seen.
    row("key above every section", "first=5\n[program]\n", -7);
    row("key only in a later section", "[program]\nselect=1\n[other]\nfirst=5\n", -7);
    row("section name is whole", "[programs]\nfirst=5\n", -7);
    row("key name is whole", "[program]\nfirst2=5\nfirs=6\n", -7);
    // Section and key names match whole and without regard to case, after blanks around them are
    // dropped.
    row("upper case section and key in file", "[PROGRAM]\nFIRST=5\n", 5);
    QTest::newRow("mixed case names asked for")
        << true << QByteArray("[program]\nfirst=5\n") << u"PrOgRaM"_qs << u"First"_qs << 5;
    row("blanks around names and value", "  [ program ]\t\n  first \t=  5 \t\n", 5);
    row("comment after header", "[program] ; remembered state\nfirst=5\n", 5);
    // Lines starting with ';' and lines without '=' are skipped, and text after ';' on a header
    // line is ignored.
    row("comment line is not a key", "[program]\n;first=3\nfirst=4\n", 4);
    row("line without '=' is skipped", "[program]\nfirst\nfirst=4\n", 4);
    // The first matching line decides even when its value is invalid, and only the first matching
    // section is searched.
    row("first duplicate key wins", "[program]\nfirst=1\nFirst=2\n", 1);
    row("invalid first duplicate still wins", "[program]\nfirst=abc\nfirst=2\n", -7);
    row("first duplicate section wins", "[program]\nfirst=1\n[Program]\nfirst=2\n", 1);
    row("later duplicate section is not consulted", "[program]\nselect=1\n[program]\nfirst=2\n", -7);
    row("letters give the default", "[program]\nfirst=abc\n", -7);
    row("empty value gives the default", "[program]\nfirst=\n", -7);
    row("hex value", "[program]\nfirst=0x0A\n", 10);
    row("eight hex F", "[program]\nfirst=0xFFFFFFFF\n", -1);
    row("decimal overflow gives the default", "[program]\nfirst=2147483648\n", -7);
    // Everything after the first '=' is parsed, so a value of =5, or one ending in a NUL or
    // non-ASCII byte, is invalid and gives the default.
    row("'=' inside the value", "[program]\nfirst==5\n", -7);
    // An opening bracket alone starts a new section, so first falls outside program.
    row("unclosed header still opens a section", "[program]\n[other\nfirst=5\n", -7);
    row("binary bytes around the section",
        raw("\x00\xff\xfe[\x01\n\x00=\x00\n\xc0\xc1\r\r\n[program]\n\x00\x7f=\x80\nfirst=5\n\xff\xff"), 5);
    row("binary byte in the value", raw("[program]\nfirst=5\x00\n"), -7);
    row("non-ASCII byte in the value", "[program]\nfirst=5\xa0\n", -7);
    row("NUL inside the key name", raw("[program]\nfir\x00st=5\nfirst=6\n"), 6);
    // Lines of any length are skipped or read whole; only the value is cut to 2047 characters,
    // with its leading blanks not counted, so 2046 zeros then 12 gives 1.
    row("100,000-character line before the key", "[program]\n" + QByteArray(100000, 'q') + "\nfirst=5\n", 5);
    row("100,000-character key line ignored", "[program]\n" + QByteArray(100000, 'k') + "=1\nfirst=5\n", 5);
    row("number followed by 100,000 spaces", "[program]\nfirst=5" + QByteArray(100000, ' ') + "\n", 5);
    row("100,000 spaces before a number", "[program]\nfirst=" + QByteArray(100000, ' ') + "5\n", 5);
    row("100,000-digit value", "[program]\nfirst=" + QByteArray(100000, '1') + "\n", -7);
    row("zeros running past the cut", "[program]\nfirst=" + QByteArray(2046, '0') + "12\n", 1);

    // A UTF-8 mark is skipped only at the very start of the file.
    row("UTF-8 mark before the section", "\xEF\xBB\xBF[program]\nfirst=5\n", 5);
    row("UTF-8 mark later in the file is no mark", "[other]\n\xEF\xBB\xBF[program]\nfirst=5\n", -7);
    // UTF-16 is recognised from its mark or, without one, from its zero bytes, in either order;
    // non-ASCII names around the section do not disturb the lookup.
    row("UTF-16LE", le(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16BE", be(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16 with Cyrillic names around",
        le(u"; настройки\n[остановки]\nfirst=1\n[Program]\nключ=2\nFirst = 0x0A\n"_qs), 10);
    // A marked UTF-16 file with an odd trailing byte is still read, while an unmarked one of odd
    // length is not.
    row("UTF-16 with an odd last byte", be(u"[program]\nfirst=5"_qs) + "\x35", 5);
    row("UTF-16LE without a mark", unmarkedLe(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16BE without a mark", unmarkedBe(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16LE without a mark, Cyrillic mostly", unmarkedLe(u"; настройки остановок\n[program]\nfirst=5\n"_qs), 5);
    row("UTF-16 without a mark of odd length is not read", unmarkedLe(u"[program]\nfirst=5\n"_qs) + "\x35", -7);
    // Non-ASCII digits count as invalid in UTF-16 text too.
    row("UTF-16 fullwidth digit is no digit", le(u"[program]\nfirst=\uFF15\n"_qs), -7);
    // A lone CR ends a line as LF and CR LF do, and files mixing them are still split at each
    // ending.
    row("lone CR line ends", "[program]\rselect=1\rfirst=5\r", 5);
    row("lone CR, last line without ending", "; note\r[program]\rfirst=5", 5);
    row("CR LF after a lone CR", "[program]\r\r\nfirst=5\r\n", 5);
}

void TestSettings::readInteger()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    if (exists)
        testfiles::writeAll(path, content);

    QCOMPARE(settings::readInteger(path, section, key, -7), expected);
    if (exists)
        QCOMPARE(testfiles::readAll(path), content);  // reading never changes the file
}

void TestSettings::readUnopenablePathGivesDefault()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A directory at the path and a path under a regular file both fail to open, and each gives
    // the caller's default 3.
    const QString directory = dir.filePath(u"options.ini"_qs);
    QVERIFY(QDir().mkdir(directory));
    QCOMPARE(settings::readInteger(directory, kSection, u"first"_qs, 3), 3);

    const QString plain = dir.filePath(u"plain"_qs);
    testfiles::writeAll(plain, "[program]\nfirst=5\n");
    QCOMPARE(settings::readInteger(plain + u"/options.ini"_qs, kSection, u"first"_qs, 3), 3);
}

void TestSettings::hugeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);

    // About 30 MB of random bytes (with a fixed seed), then the section.
    QList<quint32> noise(30 * 1024 * 1024 / sizeof(quint32));
    // A fixed seed makes the same bytes on every run, so a failure can be repeated.
    QRandomGenerator(20240601).fillRange(noise.data(), noise.size());
    // The random block comes after a comment line, so the file's first line ending is LF.
    const QByteArray head = "; generated\n"
                            + QByteArray(reinterpret_cast<const char *>(noise.constData()),
                                         noise.size() * sizeof(quint32))
                            + "\n";
    testfiles::writeAll(path, head + "[Program]\r\nFirst = 0x1F\r\n");

    // Lookup finds the section after 30 MB of noise, matching [Program] and First without regard
    // to case.
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), 31);
    QCOMPARE(settings::readInteger(path, kSection, u"second"_qs, -7), -7);

    settings::writeIntegers(path, kSection, {{u"first"_qs, 7}, {u"second"_qs, 8}});
    // The write keeps the header's and key's own case and spacing, replaces only the value, and
    // adds second with LF, the file's first line ending, although the section uses CR LF.
    QVERIFY(testfiles::readAll(path) == head + "[Program]\r\nFirst = 7\r\nsecond=8\n");
}

void TestSettings::oneReadServesEveryKey()
{
    // The three keys of the start come from one version of the file, even when
    // a second copy rewrites it between them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=0\nfirst=11\nsecond=12\n");

    // Snapshot reads the file once when built; each integer call looks in that copy, so the
    // rewrite and the removal below change nothing it answers.
    const settings::Snapshot file(path);
    QCOMPARE(file.integer(kSection, u"select"_qs), std::optional<qint32>(0));
    testfiles::writeAll(path, "[program]\nselect=1\nfirst=21\nsecond=22\n");
    QCOMPARE(file.integer(kSection, u"first"_qs), std::optional<qint32>(11));
    QVERIFY(QFile::remove(path));
    QCOMPARE(file.integer(u"PROGRAM"_qs, u"Second"_qs), std::optional<qint32>(12));
    // A key absent from the copy gives no value rather than a default.
    QCOMPARE(file.integer(kSection, u"third"_qs), std::nullopt);

    // A new Snapshot of the removed path finds no value.
    QCOMPARE(settings::Snapshot(path).integer(kSection, u"first"_qs), std::nullopt);
}

void TestSettings::writeNewFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);

    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 0}, {u"second"_qs, 0}});
    QCOMPARE(testfiles::readAll(path), QByteArray("[program]\nselect=1\nfirst=0\nsecond=0\n"));
    // Only options.ini is left in the folder, so the write leaves no other file behind.
    QCOMPARE(entriesOf(dir.path()), QStringList{u"options.ini"_qs});
}

void TestSettings::writeExisting_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // after writing select=0, first=10, second=20

    QTest::newRow("empty file") << QByteArray("") << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n");
    // Other sections, comments, blank lines and unknown keys stay byte for byte; only the three
    // values change.
    QTest::newRow("only values change")
        << QByteArray("; state of the window\n[view]\nzoom=3\n\n[program]\nselect=1\n; stops\nfirst=0\n"
                      "second=1\nother=9\n\n[tail]\nk=v\n")
        << QByteArray("; state of the window\n[view]\nzoom=3\n\n[program]\nselect=0\n; stops\nfirst=10\n"
                      "second=20\nother=9\n\n[tail]\nk=v\n");
    QTest::newRow("CR LF kept") << QByteArray("[program]\r\nselect=1\r\nfirst=0\r\nsecond=1\r\n")
                                << QByteArray("[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n");
    QTest::newRow("mixed endings kept per line") << QByteArray("[program]\nselect=1\r\nfirst=0\nsecond=1\r\n")
                                                 << QByteArray("[program]\nselect=0\r\nfirst=10\nsecond=20\r\n");
    // Text before the value and blanks after it are kept: SELECT = 1 followed by a tab becomes
    // SELECT = 0 with the tab, and the empty value after second = is filled.
    QTest::newRow("names keep their case and spacing")
        << QByteArray("  [ PROGRAM ] ;x\nSELECT = 1 \t\n\tFirst=\t0x0A\nsecond =\n")
        << QByteArray("  [ PROGRAM ] ;x\nSELECT = 0 \t\n\tFirst=\t10\nsecond =20\n");
    // Missing keys go in written order after the section's last non-blank line, so blank lines
    // before the next header stay after them.
    QTest::newRow("missing keys go after the section's last line, in order")
        << QByteArray("[program]\nfirst=3\n; note\n\n\n[other]\nselect=5\n")
        << QByteArray("[program]\nfirst=10\n; note\nselect=0\nsecond=20\n\n\n[other]\nselect=5\n");
    QTest::newRow("missing keys after a bare header")
        << QByteArray("[program]\n[other]\nx=1\n")
        << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n[other]\nx=1\n");
    QTest::newRow("added keys use CR LF in a CR LF file")
        << QByteArray("[program]\r\nfirst=3\r\n\r\n[other]\r\n")
        << QByteArray("[program]\r\nfirst=10\r\nselect=0\r\nsecond=20\r\n\r\n[other]\r\n");
    // When the section's last line ends the file without an ending, added lines are joined with LF
    // and the file still ends without one.
    QTest::newRow("section ends the file without a line ending")
        << QByteArray("[program]\nselect=1") << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20");
    // A missing section is appended at the end, after an ending is added to an unterminated last
    // line, using that file's ending.
    QTest::newRow("missing section appended")
        << QByteArray("[other]\nfirst=1\n")
        << QByteArray("[other]\nfirst=1\n[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("missing section after a last line without ending")
        << QByteArray("[other]\r\nfirst=1")
        << QByteArray("[other]\r\nfirst=1\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n");
    // Only the first matching key and section are rewritten, and missing keys are judged against
    // that first section alone.
    QTest::newRow("only the first duplicate key changes")
        << QByteArray("[program]\nselect=1\nfirst=1\nfirst=2\nsecond=1\n")
        << QByteArray("[program]\nselect=0\nfirst=10\nfirst=2\nsecond=20\n");
    QTest::newRow("only the first matching section changes")
        << QByteArray("[program]\nselect=1\n[Program]\nfirst=1\nsecond=1\n")
        << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n[Program]\nfirst=1\nsecond=1\n");
    // Its first line ends in a lone CR, so the added line does too.
    QTest::newRow("binary bytes elsewhere kept")
        << raw("\x00\xff\r[\x01\n[program]\nselect=\x01\x02\nfirst=0\n\xfe\x00second=1\n")
        << raw("\x00\xff\r[\x01\n[program]\nselect=0\nfirst=10\n\xfe\x00second=1\nsecond=20\r");
}

void TestSettings::writeExisting()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    writeThreeOver(before, after, 1);
}

void TestSettings::writeRoundTrip_data()
{
    QTest::addColumn<int>("value");

    // Written values come out in plain decimal, so INT_MIN and -1 read back through the decimal
    // range rather than as hex.
    QTest::newRow("no selection") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("max") << INT_MAX;
    QTest::newRow("min") << INT_MIN;
}

void TestSettings::writeRoundTrip()
{
    QFETCH(int, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);

    settings::writeIntegers(path, kSection, {{u"first"_qs, value}});
    QCOMPARE(testfiles::readAll(path), "[program]\nfirst=" + QByteArray::number(value) + "\n");
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, 12345), value);
}

// The two ways a path can be unusable: a directory stands at it, or one of its parents is a
// regular file.
enum class Blocker { DirectoryAtPath, PathUnderFile };

void TestSettings::writeFailure_data()
{
    QTest::addColumn<Blocker>("blocker");

    QTest::newRow("directory where the file should be") << Blocker::DirectoryAtPath;
    QTest::newRow("path under a regular file") << Blocker::PathUnderFile;
}

void TestSettings::writeFailure()
{
    QFETCH(Blocker, blocker);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "; keep me\n[program]\nselect=1\nfirst=3\nsecond=4\n";
    QString path = dir.filePath(u"options.ini"_qs);
    switch (blocker) {
    case Blocker::DirectoryAtPath:
        QVERIFY(QDir().mkdir(path));
        testfiles::writeAll(path + u"/inside"_qs, old);
        break;
    case Blocker::PathUnderFile:
        testfiles::writeAll(dir.filePath(u"plain"_qs), old);
        path = dir.filePath(u"plain/options.ini"_qs);
        break;
    }
    // The folder is recorded before the write, so any entry created, changed or removed by the
    // failed write shows in the comparison.
    const auto before = snapshot(dir.path());

    // The error writeError reports for this path must equal the one unableToWrite builds for it.
    QCOMPARE(writeError(path), unableToWrite(path));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestSettings::encodingsAndLineEndsKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // after writing select=0, first=10, second=20

    // The tail of an appended section, before each row's encoding is applied.
    const QString three = u"select=0\nfirst=10\nsecond=20\n"_qs;
    QTest::newRow("UTF-8 mark kept, its section found")
        << QByteArray("\xEF\xBB\xBF[program]\nselect=1\nfirst=0\n")
        << QByteArray("\xEF\xBB\xBF[program]\nselect=0\nfirst=10\nsecond=20\n");
    // A mark alone is kept, with the new section after it.
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF")
                                      << QByteArray("\xEF\xBB\xBF[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("UTF-16LE with CR LF") << le(u"; ёлка\r\n[program]\r\nselect=1\r\n"_qs)
                                         << le(u"; ёлка\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n"_qs);
    QTest::newRow("UTF-16BE, section appended")
        << be(u"[другое]\nключ=1\n"_qs) << be(u"[другое]\nключ=1\n[program]\n"_qs + three);
    QTest::newRow("UTF-16 mark alone") << le(QString()) << le(u"[program]\n"_qs + three);
    // An odd trailing byte stays at the end, with first rewritten and the missing keys inserted
    // before it.
    QTest::newRow("UTF-16 keeps an odd last byte")
        << le(u"[program]\nfirst=3\n"_qs) + "\x07" << le(u"[program]\nfirst=10\nselect=0\nsecond=20\n"_qs) + "\x07";
    // An unpaired surrogate in a comment survives the write unchanged.
    QTest::newRow("UTF-16 keeps a lone surrogate")
        << le(u"[program]\n;"_qs + QChar(0xD800) + u"\n"_qs)
        << le(u"[program]\n;"_qs + QChar(0xD800) + u"\nselect=0\nfirst=10\nsecond=20\n"_qs);
    QTest::newRow("UTF-16LE without a mark stays without")
        << unmarkedLe(u"; ёлка\r\n[program]\r\nselect=1\r\n"_qs)
        << unmarkedLe(u"; ёлка\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n"_qs);
    QTest::newRow("UTF-16BE without a mark, section appended")
        << unmarkedBe(u"[other]\r\nключ=1\r\n"_qs)
        << unmarkedBe(u"[other]\r\nключ=1\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n"_qs);
    // A file with lone CR keeps it on its own lines and uses it for every added line.
    QTest::newRow("lone CR kept and used")
        << QByteArray("[program]\rselect=1\rfirst=0\r") << QByteArray("[program]\rselect=0\rfirst=10\rsecond=20\r");
    QTest::newRow("lone CR, section appended after a last line without ending")
        << QByteArray("[other]\rk=v") << QByteArray("[other]\rk=v\r[program]\rselect=0\rfirst=10\rsecond=20\r");
    // Added lines take the ending of the file's first line, here a lone CR, whatever later lines
    // use.
    QTest::newRow("the first line ending decides")
        << QByteArray("; a\r[other]\nk=v\r\n")
        << QByteArray("; a\r[other]\nk=v\r\n[program]\rselect=0\rfirst=10\rsecond=20\r");
    // first keeps its lone CR, while the added lines take CR LF from the header line.
    QTest::newRow("a line keeps its own ending, added lines take the first")
        << QByteArray("[program]\r\nfirst=1\r") << QByteArray("[program]\r\nfirst=10\rselect=0\r\nsecond=20\r\n");
}

void TestSettings::encodingsAndLineEndsKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    // The next exit finds what this one wrote: no second section, nothing added.
    writeThreeOver(before, after, 2);
}

// Zero bytes that tell no UTF-16 order, or a write that would change the order they tell: the
// file is not read for values and stays byte for byte.
void TestSettings::unclearEncodingLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");

    // Each row makes a file that writeIntegers refuses; readable says whether Snapshot still reads
    // values from it.
    QTest::newRow("UTF-16 without a mark, odd length") << unmarkedLe(u"[program]\r\nfirst=5\r\n"_qs) + "\x35" << false;
    QTest::newRow("UTF-16 without a mark, a zero unit")
        << unmarkedLe(u"[program]\r\nfirst=5\r\n"_qs) + raw("\x00\x00") + unmarkedLe(u"; x\r\n"_qs) << false;
    // As many zero bytes at even offsets as at odd ones, so neither order wins.
    QTest::newRow("as much of either order") << raw("a\x00\x00b") << false;
    // Bytes now; "first=10" would make its length odd, and its zeros tell a UTF-16 order then.
    QTest::newRow("a write would make it read otherwise")
        << QByteArray("\0x", 2).repeated(40) + "\n[program]\nfirst=3\n;" + QByteArray("x\0", 2).repeated(40) << true;
}

void TestSettings::unclearEncodingLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, content);
    const auto before = snapshot(dir.path());

    // Reading and the refused write are checked on the same file, and the folder must match its
    // earlier record afterward.
    const settings::Snapshot file(path);
    QCOMPARE(file.readable(), readable);
    QCOMPARE(file.integer(kSection, u"first"_qs), readable ? std::optional(3) : std::nullopt);
    QCOMPARE(writeError(path), unableToWrite(path));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestSettings::leftoversOfInterruptedWritesRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=1\n");
    // Names made of options.ini, a dot and exactly six letters of any case are taken as leftovers
    // of an interrupted write and removed.
    const QStringList leftovers = {u"options.ini.AbCdEf"_qs, u"options.ini.qwerty"_qs, u"options.ini.ZZZZZZ"_qs};
    for (const QString &name : leftovers)
        writeOldFile(dir.filePath(name), "[program]\nfirst=");
    // Another suffix length, digits or a hyphen in the suffix, another base name or a missing dot
    // each keeps the file.
    const QStringList kept = {u"options.ini.abc"_qs,    u"options.ini.abcdefg"_qs, u"options.ini.abc12d"_qs,
                              u"options.ini.ab-cde"_qs, u"options.ini.bak"_qs,     u"other.ini.AbCdEf"_qs,
                              u"options.iniXAbCdEf"_qs};
    for (const QString &name : kept)
        writeOldFile(dir.filePath(name), "user's own");
    // Not a regular file.
    QVERIFY(QDir(dir.path()).mkdir(u"options.ini.Folder"_qs));
    // Expected: every entry as recorded, minus the leftovers, with options.ini holding the written
    // values.
    auto expected = snapshot(dir.path());
    for (const QString &name : leftovers)
        expected.remove(name);
    expected[u"options.ini"_qs] = "[program]\nselect=0\nfirst=10\nsecond=20\n";

    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(snapshot(dir.path()), expected);
}

void TestSettings::lastWriterWins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[view]\nzoom=2\n");

    // The first write appends the section and the next rewrites its values in place, so the
    // section appears once and the latest values win.
    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 5}, {u"second"_qs, 5}});
    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(testfiles::readAll(path), QByteArray("[view]\nzoom=2\n[program]\nselect=0\nfirst=10\nsecond=20\n"));

    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 5}, {u"second"_qs, 5}});
    QCOMPARE(testfiles::readAll(path), QByteArray("[view]\nzoom=2\n[program]\nselect=1\nfirst=5\nsecond=5\n"));
}

// The default build keeps options.ini beside the executable; the installed build, in the
// user's configuration folder, which it creates unless asked not to.
void TestSettings::optionsPathOfThisBuild()
{
#ifdef ZELTA_SETTINGS_IN_CONFIG_DIR
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // The EnvironmentValue lives inside the lambda, so it exists only while optionsPath runs.
    const QFileInfo options = [&] {
        const EnvironmentValue xdg("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        return QFileInfo(settings::optionsPath());
    }();
    QCOMPARE(options.fileName(), u"options.ini"_qs);
    // The file sits in a folder named after the application under the configuration folder, and
    // that folder now exists.
    QCOMPARE(options.absolutePath(), QDir(config.path()).filePath(QCoreApplication::applicationName()));
    QVERIFY(options.dir().exists());
    // Asked not to, it names the same place and makes nothing.
    QTemporaryDir untouched;
    QVERIFY(untouched.isValid());
    const QFileInfo named = [&] {
        const EnvironmentValue xdg("XDG_CONFIG_HOME", QFile::encodeName(untouched.path()));
        // Passing false asks optionsPath to name the path without creating its folder.
        return QFileInfo(settings::optionsPath(false));
    }();
    QCOMPARE(named.absoluteFilePath(),
             QDir(untouched.path()).filePath(QCoreApplication::applicationName()) + u"/options.ini"_qs);
    QVERIFY(QDir(untouched.path()).isEmpty());
#else
    const QFileInfo options(settings::optionsPath());
    QCOMPARE(options.fileName(), u"options.ini"_qs);
    QVERIFY(options.isAbsolute());
    // The running program's file name, looked up in the folder of options.ini, must be an
    // executable, so the file sits beside the program.
    QVERIFY(QFileInfo(options.dir(), QFileInfo(QCoreApplication::applicationFilePath()).fileName()).isExecutable());
#endif
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
