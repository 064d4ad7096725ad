// The settings file's disk cases on Windows.
#include "settings.h"
#include "files.h"
#include "settingstest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace settingstest;

class TestSettingsWin : public QObject
{
    Q_OBJECT

private slots:
    void writeFailure_data();
    void writeFailure();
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

QTEST_GUILESS_MAIN(TestSettingsWin)
#include "tst_settings_win.moc"
