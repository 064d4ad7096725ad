// The settings file's disk cases on Windows.
#include "settings.h"
#include "files.h"
#include "settingstest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <qt_windows.h>

using namespace settingstest;

namespace {

// The file opened by another program, sharing what share says, for as long as the object lives
// or until release().
class Holder
{
public:
    Holder(const QString &path, DWORD share)
        : h_(::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                           share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~Holder() { release(); }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    bool holds() const { return h_ != INVALID_HANDLE_VALUE; }
    void release()
    {
        if (holds())
            ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

const QByteArray kOld = "; keep me\r\n[program]\r\nselect=0\r\nfirst=177\r\nsecond=248\r\n";
const QByteArray kNew = "; keep me\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n";

}  // namespace

class TestSettingsWin : public QObject
{
    Q_OBJECT

private slots:
    void writeFailure_data();
    void writeFailure();
    void heldAtStartIsUnreadable();
    void heldAtExitLeavesNothingBeside_data();
    void heldAtExitLeavesNothingBeside();
    void leftoverOfAStoppedWrite_data();
    void leftoverOfAStoppedWrite();
    void attributesKept();
    void leftoversRemovedUnlessOpen();
};

// Windows' own "do not change" on a file is its read-only attribute. Access rights would stop
// a write too, but Wine does not model them.
void TestSettingsWin::writeFailure_data()
{
    QTest::addColumn<QByteArray>("old");

    QTest::newRow("read-only file") << QByteArray("; keep me\n[program]\nselect=1\nfirst=3\nsecond=4\n");
}

void TestSettingsWin::writeFailure()
{
    QFETCH(QByteArray, old);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, old);
    const auto before = snapshot(dir.path());

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QString message = writeError(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(message, unableToWrite(path));
    QCOMPARE(snapshot(dir.path()), before);
}

// A sharing violation is a file that cannot be read, not a missing one.
void TestSettingsWin::heldAtStartIsUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, kOld);
    Holder holder(path, 0);
    QVERIFY(holder.holds());
    const settings::Snapshot held(path);
    holder.release();
    QVERIFY(!held.readable());
    QCOMPARE(held.integer(kSection, u"first"_qs), std::nullopt);
    QCOMPARE(settings::Snapshot(path).integer(kSection, u"first"_qs), 177);
}

// Another program holds the file open, sharing reading and writing but not its deletion: the write
// waits for it, and gives up after five seconds, with nothing left beside the file either way.
void TestSettingsWin::heldAtExitLeavesNothingBeside_data()
{
    QTest::addColumn<int>("holdMs");  // -1: for the whole write

    QTest::newRow("held for a moment") << 300;
    QTest::newRow("held throughout") << -1;
}

void TestSettingsWin::heldAtExitLeavesNothingBeside()
{
    QFETCH(int, holdMs);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, kOld);
    auto expected = snapshot(dir.path());
    Holder holder(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    QVERIFY(holder.holds());
    std::thread releaser;
    if (holdMs >= 0) {
        releaser = std::thread([&holder, holdMs] {
            ::Sleep(DWORD(holdMs));
            holder.release();
        });
    }
    const QString message = writeError(path);
    if (releaser.joinable())
        releaser.join();
    holder.release();

    QCOMPARE(message, holdMs >= 0 ? QString() : unableToWrite(path));
    if (holdMs >= 0)
        expected[u"options.ini"_qs] = kNew;
    QCOMPARE(snapshot(dir.path()), expected);
}

// A write stopped after its temporary file was written and before it took the old file's place
// leaves that file: with no options.ini, a whole one is taken at start, anything else left.
void TestSettingsWin::leftoverOfAStoppedWrite_data()
{
    QTest::addColumn<QByteArray>("file");  // empty: none
    QTest::addColumn<QByteArray>("leftover");
    QTest::addColumn<bool>("taken");

    QTest::newRow("whole, no file") << QByteArray() << kOld << true;
    QTest::newRow("whole UTF-16, no file")
        << QByteArray() << QByteArray("\xFF\xFE[\0p\0]\0\r\0\n\0", 12) + QByteArray("f\0=\0\x35\0\r\0\n\0", 10) << true;
    QTest::newRow("cut inside a line, no file") << QByteArray() << kOld.left(kOld.size() - 4) << false;
    QTest::newRow("cut in a line end's place, no file") << QByteArray() << kOld.left(kOld.size() - 1) + '\0' << false;
    QTest::newRow("empty, no file") << QByteArray() << QByteArray() << false;
    QTest::newRow("whole, beside the file") << kNew << kOld << false;
}

void TestSettingsWin::leftoverOfAStoppedWrite()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, leftover);
    QFETCH(bool, taken);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    if (!file.isEmpty())
        testfiles::writeAll(path, file);
    testfiles::writeAll(dir.filePath(u"options.ini.QwErTy"_qs), leftover);
    auto expected = snapshot(dir.path());
    if (taken) {
        expected.remove(u"options.ini.QwErTy"_qs);
        expected[u"options.ini"_qs] = leftover;
    }

    const settings::Snapshot start(path);
    QVERIFY(start.readable());
    QCOMPARE(snapshot(dir.path()), expected);
    if (taken && file.isEmpty() && leftover == kOld)
        QCOMPARE(start.integer(kSection, u"first"_qs), 177);
}

// The replacement keeps what the user set on the file; only read-only stops the write.
void TestSettingsWin::attributesKept()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, kOld);
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    QVERIFY(::SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_HIDDEN));

    QCOMPARE(writeError(path), QString());
    QCOMPARE(testfiles::readAll(path), kNew);
    QVERIFY(::GetFileAttributesW(native.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A write removes what earlier writes left, however fresh, but not a file open in a write under way.
void TestSettingsWin::leftoversRemovedUnlessOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, kOld);
    testfiles::writeAll(dir.filePath(u"options.ini.AbCdEf"_qs), kOld.left(20));
    testfiles::writeAll(dir.filePath(u"options.ini.QwErTy"_qs), kOld.left(30));
    Holder writing(dir.filePath(u"options.ini.QwErTy"_qs), FILE_SHARE_READ | FILE_SHARE_WRITE);
    QVERIFY(writing.holds());

    QCOMPARE(writeError(path), QString());
    writing.release();
    QCOMPARE(entriesOf(dir.path()), (QStringList{u"options.ini"_qs, u"options.ini.QwErTy"_qs}));
}

QTEST_GUILESS_MAIN(TestSettingsWin)
#include "tst_settings_win.moc"
