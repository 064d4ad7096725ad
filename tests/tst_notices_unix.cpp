// Where the Linux program finds its notices: the system's Qt record and the licence texts it
// points to, as Debian installs them beside the Qt the program runs with.
#include "notices.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNoticesUnix : public QObject
{
    Q_OBJECT

private slots:
    void systemQtRecordAndItsLicences();
};

void TestNoticesUnix::systemQtRecordAndItsLicences()
{
    const QList<notices::Notice> found = notices::installed();
    QStringList titles;
    for (const notices::Notice &n : found) {
        titles.append(n.title);
        QVERIFY2(QFileInfo(n.path).isFile(), qPrintable(n.path));
    }
    QCOMPARE(titles, (QStringList{u"Qt "_s + QLibraryInfo::version().toString() + u": авторы и лицензии"_s,
                                  u"GNU Lesser General Public License, версия 3"_s,
                                  u"GNU General Public License, версия 3"_s}));
    QVERIFY(found[0].path.startsWith(u"/usr/share/doc/libqt6core6"_s));
    // Debian's record of qtbase, and the licence it names.
    QVERIFY(notices::text(found[0]).contains(u"Upstream-Name: qtbase"_s));
    QVERIFY(notices::text(found[1]).contains(u"GNU LESSER GENERAL PUBLIC LICENSE"_s));
    QVERIFY(notices::text(found[2]).contains(u"GNU GENERAL PUBLIC LICENSE"_s));
}

QTEST_GUILESS_MAIN(TestNoticesUnix)
#include "tst_notices_unix.moc"
