// Where the Windows program finds its notices: licenses/ beside it, as the downloads lay it out.
#include "notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

// Only the Windows notices are checked here: a licenses folder beside the test program, read
// through notices::installed(), text() and place().
class TestNoticesWin : public QObject
{
    Q_OBJECT

private slots:
    void licencesFolderBesideTheProgram();
};

void TestNoticesWin::licencesFolderBesideTheProgram()
{
    QDir beside(QCoreApplication::applicationDirPath());
    // The run must start with no licenses folder, and with none installed() finds nothing.
    QVERIFY(!beside.exists(u"licenses"_s));
    QVERIFY(notices::installed().isEmpty());
    QVERIFY(beside.mkdir(u"licenses"_s));
    // The guard deletes the folder on every way out of this method, a failed check included, so
    // the next run again starts without it.
    const auto removed = qScopeGuard([&] { QDir(beside.filePath(u"licenses"_s)).removeRecursively(); });
    QFile file(beside.filePath(u"licenses/qt.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Qt 6.4.2\r\n\r\nGNU LESSER GENERAL PUBLIC LICENSE\r\n");
    file.close();

    const QList<notices::Notice> found = notices::installed();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].title, u"Qt 6.4.2"_s);
    // The file is written with CRLF endings and text() is expected to return them as LF; the title
    // here equals the file's first line.
    QCOMPARE(notices::text(found[0]), u"Qt 6.4.2\n\nGNU LESSER GENERAL PUBLIC LICENSE\n"_s);
    QCOMPARE(QDir::fromNativeSeparators(notices::place()), beside.filePath(u"licenses"_s));
}

QTEST_GUILESS_MAIN(TestNoticesWin)
#include "tst_notices_win.moc"
