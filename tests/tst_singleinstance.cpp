// One running copy per settings file: the name, the claim, and the requests of a later start
// reaching the running copy and its real window. The later start runs on a thread of its own,
// as it would in a process of its own, while this one serves.
#include "cooltrayicon.h"
#include "handover.h"
#include "singleinstance.h"

#include "files.h"
#include "windowfixture.h"

#include <QDir>
#include <QPointer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Runs request as a later start would, serving this copy's events until it returns.
bool askedFromElsewhere(const std::function<bool()> &request)
{
    // The flag is atomic because the client thread sets it while this thread polls it; the plain
    // result is read only after join, which orders it after the client's write.
    std::atomic<bool> done{false};
    bool result = false;
    // The thread captures done and result by reference, which holds because join runs before the
    // function returns.
    std::thread client([&] {
        result = request();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    // Polling with qWait every 10 ms keeps this copy's events served, so its answer can reach the
    // client; after 30 s the polling stops, but join still waits for request to return.
    while (!done && waited.elapsed() < 30000)
        QTest::qWait(10);
    client.join();
    return result;
}

}  // namespace

class TestSingleInstance : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void nameIsTheCopys_data();
    void nameIsTheCopys();
    void onlyTheFirstClaimOfACopyHolds();
    void endedCopyLetsTheNameGo();
    void showReachesTheRunningCopy_data();
    void showReachesTheRunningCopy();
    void showWithNoCopyRunningFails();
    void quitWaitsUntilTheCopyHasEnded();
    void quitWhenNothingEnds_data();
    void quitWhenNothingEnds();
    void showBringsBackTheWindow_data();
    void showBringsBackTheWindow();
    void quitClosesTheWindowAsExitDoes();

private:
    QString path(const QString &relative) const { return folders.filePath(relative); }

    QTemporaryDir runtime;  // the names of this test only, never a running program's
    QTemporaryDir folders;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(runtime.isValid());
    QVERIFY(folders.isValid());
    // Set in initTestCase, so it is in place before any test function creates a SingleInstance.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Making a/sub also makes a; the folders exist so the dotted path a/sub/../options.ini names a
    // real folder, though no settings file is ever written in them.
    QVERIFY(QDir(folders.path()).mkpath(u"a/sub"_qs));
    QVERIFY(QDir(folders.path()).mkpath(u"b"_qs));
}

void TestSingleInstance::nameIsTheCopys_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("the same file") << u"a/options.ini"_qs << u"a/options.ini"_qs << true;
    QTest::newRow("the same file through dots") << u"a/options.ini"_qs << u"a/sub/../options.ini"_qs << true;
    QTest::newRow("another folder") << u"a/options.ini"_qs << u"b/options.ini"_qs << false;
    QTest::newRow("a folder inside") << u"a/options.ini"_qs << u"a/sub/options.ini"_qs << false;
    QTest::newRow("another file") << u"a/options.ini"_qs << u"a/other.ini"_qs << false;
}

void TestSingleInstance::nameIsTheCopys()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const QString name = SingleInstance::nameFor(path(first));
    QVERIFY2(name.startsWith(u"zelta-voronezh-"_qs), qPrintable(name));
    // 15 is the length of the prefix checked above; the 32 characters after it must follow for
    // every path.
    QCOMPARE(name.size(), 15 + 32);
    // The dotted row expects the same name as the plain path, so only where the file is counts,
    // not how its path is spelled.
    QCOMPARE(name == SingleInstance::nameFor(path(second)), same);
}

void TestSingleInstance::onlyTheFirstClaimOfACopyHolds()
{
    SingleInstance first(path(u"a/options.ini"_qs));
    SingleInstance again(path(u"a/options.ini"_qs));
    SingleInstance other(path(u"b/options.ini"_qs));
    QVERIFY(first.claim());
    QVERIFY(first.claimed());
    // While first holds the name, a second claim on the same file fails and claimed() stays false,
    // yet another file's claim succeeds.
    QVERIFY(!again.claim());
    QVERIFY(!again.claimed());
    QVERIFY(other.claim());
}

void TestSingleInstance::endedCopyLetsTheNameGo()
{
    auto first = std::make_unique<SingleInstance>(path(u"a/options.ini"_qs));
    QVERIFY(first->claim());
    // Destroying the holder gives the name up, so the next claim on the same file succeeds.
    first.reset();
    SingleInstance next(path(u"a/options.ini"_qs));
    QVERIFY(next.claim());
}

void TestSingleInstance::showReachesTheRunningCopy_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("no token") << QByteArray();
    QTest::newRow("a compositor's token") << QByteArray("kwin-8f1c2_TIME123:seat0");
    QTest::newRow("spaces and a line break") << QByteArray("one two\nthree");
}

void TestSingleInstance::showReachesTheRunningCopy()
{
    QFETCH(QByteArray, token);
    SingleInstance running(path(u"a/options.ini"_qs));
    QVERIFY(running.claim());
    // The spies exist before the request is made, so a signal delivered while askedFromElsewhere
    // serves events is counted.
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    QSignalSpy quit(&running, &SingleInstance::quitRequested);
    SingleInstance later(path(u"a/options.ini"_qs));
    QVERIFY(!later.claim());
    QVERIFY(askedFromElsewhere([&] { return later.askToShow(token); }));
    // QTRY_COMPARE keeps serving events, since the signal may arrive after the client call has
    // returned.
    QTRY_COMPARE(shown.count(), 1);
    // The token must arrive byte for byte, spaces and line break included.
    QCOMPARE(shown[0][0].toByteArray(), token);
    QCOMPARE(quit.count(), 0);
}

void TestSingleInstance::showWithNoCopyRunningFails()
{
    SingleInstance other(path(u"b/options.ini"_qs));
    QVERIFY(other.claim());
    QSignalSpy shown(&other, &SingleInstance::showRequested);
    SingleInstance later(path(u"a/options.ini"_qs));
    // Only b's copy runs, so the request for a fails and b's copy sees no show request.
    QVERIFY(!askedFromElsewhere([&] { return later.askToShow({}); }));
    QCOMPARE(shown.count(), 0);
}

void TestSingleInstance::quitWaitsUntilTheCopyHasEnded()
{
    // Made on the heap because deleteLater deletes it; the QPointer turns null once it is gone.
    auto *running = new SingleInstance(path(u"a/options.ini"_qs));
    QVERIFY(running->claim());
    QPointer<SingleInstance> alive(running);
    // It takes a while to write its settings and end.
    connect(running, &SingleInstance::quitRequested, running,
            [running] { QTimer::singleShot(300, running, &QObject::deleteLater); });
    SingleInstance later(path(u"a/options.ini"_qs));
    // The quit request is answered yes only after the copy has ended, about 300 ms later and
    // within the 10000 ms allowed; afterwards the pointer is null and the name can be claimed
    // again.
    QVERIFY(askedFromElsewhere([&] { return later.askToQuit(10000); }));
    QVERIFY(!alive);
    QVERIFY(later.claim());
}

void TestSingleInstance::quitWhenNothingEnds_data()
{
    QTest::addColumn<QString>("holder");  // the settings file of the copy that runs and never ends
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("noneRuns");
    QTest::addColumn<int>("asked");
    // A copy of a that never ends: the answer is no, only after 500 ms, and it was asked once.
    QTest::newRow("the copy stays: no, after the time") << u"a/options.ini"_qs << 500 << false << 1;
    // No copy of a runs: the answer is yes at once, and b's copy is never asked to quit.
    QTest::newRow("only another copy runs: yes, at once") << u"b/options.ini"_qs << 10000 << true << 0;
}

void TestSingleInstance::quitWhenNothingEnds()
{
    QFETCH(QString, holder);
    QFETCH(int, timeoutMs);
    QFETCH(bool, noneRuns);
    QFETCH(int, asked);
    SingleInstance running(path(holder));
    QVERIFY(running.claim());
    QSignalSpy quit(&running, &SingleInstance::quitRequested);
    SingleInstance later(path(u"a/options.ini"_qs));
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(askedFromElsewhere([&] { return later.askToQuit(timeoutMs); }), noneRuns);
    // With no copy running the answer must come well inside the 10000 ms allowed; otherwise not
    // before the time allowed has passed.
    QVERIFY(noneRuns ? waited.elapsed() < 5000 : waited.elapsed() >= timeoutMs);
    QCOMPARE(quit.count(), asked);
    // Whatever the answer, the running copy keeps its claim.
    QVERIFY(running.claimed());
}

void TestSingleInstance::showBringsBackTheWindow_data()
{
    QTest::addColumn<bool>("inTray");
    QTest::newRow("hidden in the tray") << true;
    QTest::newRow("minimized") << false;
}

void TestSingleInstance::showBringsBackTheWindow()
{
    QFETCH(bool, inTray);
    // The probe sets whether a tray is there: with one, minimizing hides the window; without, it
    // only minimizes, as the check below expects.
    CoolTrayIcon::setAvailabilityProbe([inTray] { return inTray; });
    start();
    SingleInstance running(settingsPath());
    QVERIFY(running.claim());
    handover::serve(running, *form);
    form->showMinimized();
    QTRY_VERIFY(inTray ? !form->isVisible() : form->isMinimized());
    SingleInstance later(settingsPath());
    QVERIFY(askedFromElsewhere([&] { return later.askToShow({}); }));
    // Once serve has joined the copy to the form, a show request from a later start must restore
    // the window from either state.
    QTRY_VERIFY(form->isVisible() && !form->isMinimized());
    QVERIFY(!form->isClosing());
    // Showing the window again writes no settings file.
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestSingleInstance::quitClosesTheWindowAsExitDoes()
{
    start();
    auto running = std::make_unique<SingleInstance>(settingsPath());
    QVERIFY(running->claim());
    handover::serve(*running, *form);
    // The program ends once the window has finished: so does the copy's hold on the name.
    connect(form.get(), &TMainForm::finished, this, [&running] { running.reset(); });
    SingleInstance later(settingsPath());
    QVERIFY(askedFromElsewhere([&] { return later.askToQuit(10000); }));
    QVERIFY(form->isClosing());
    QVERIFY(form->settingsWritten());
    QVERIFY(!form->isVisible());
    // The quit closes the form as exit does: settings are written, with their [program] section,
    // and the window is hidden.
    QVERIFY(testfiles::readAll(settingsPath()).contains("[program]"));
    expectNoError();
}

// QTEST_MAIN, not the GUI-less form, because these tests show real windows.
QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
