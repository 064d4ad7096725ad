// The real program started twice, as a desktop starts it: a second start of one copy hands over
// and ends, other copies run their own, a copy killed outright stands in nobody's way, and
// `--quit` ends the running copy as "Выход" does.
#include "handover.h"
#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

constexpr int kWaitMs = 20000;

// The process has ended by now (its end only has to be collected).
bool hasEnded(QProcess *process)
{
    return process->waitForFinished(200);
}

bool runs(QProcess *process)
{
    return !process->waitForFinished(300);
}

}  // namespace

class TestInstanceUnix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondStartHandsOverAndEnds();
    void copiesInOtherFoldersRunTheirOwn();
    void killedCopyLeavesNothingInTheWay();
    void quitEndsTheRunningCopyAsExitDoes();
    void quitLeavesOtherCopiesAlone();
    void quitNeedsNoDisplay();

private:
    // The portable copy in folder (a or b): its executable and settings file.
    QString program(const QString &folder) const { return copies.filePath(folder + u"/zelta-voronezh"_qs); }
    QString settings(const QString &folder) const;
    // An installed build keeps options.ini in the configuration folder: each copy is given its own,
    // so two folders are still two copies.
    QString configHome(const QString &folder) const { return copies.filePath(folder + u"/config"_qs); }
    QProcessEnvironment environmentOf(const QString &folder,
                                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const;
    // Starts the copy in folder; with listening, waits until it takes requests.
    QProcess *startCopy(const QString &folder, bool listening = true);
    bool listens(const QString &folder) const;
    int quit(const QString &folder, QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

    QTemporaryDir runtime;
    QTemporaryDir copies;
    std::vector<std::unique_ptr<QProcess>> started;
};

void TestInstanceUnix::initTestCase()
{
    QVERIFY(runtime.isValid());
    QVERIFY(copies.isValid());
    // Names of this test only, never those of a program running on the desktop.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    for (const QString &folder : {u"a"_qs, u"b"_qs}) {
        QVERIFY(QDir(copies.path()).mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(ZELTA_PROGRAM), program(folder)));
    }
}

void TestInstanceUnix::cleanup()
{
    for (const auto &process : started) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kWaitMs);
        }
    }
    started.clear();
    QFile::remove(settings(u"a"_qs));
    QFile::remove(settings(u"b"_qs));
}

QString TestInstanceUnix::settings(const QString &folder) const
{
#ifdef ZELTA_SETTINGS_IN_CONFIG_DIR
    return configHome(folder) + u"/ЗЕЛТА Воронеж/options.ini"_qs;
#else
    return copies.filePath(folder + u"/options.ini"_qs);
#endif
}

QProcessEnvironment TestInstanceUnix::environmentOf(const QString &folder, QProcessEnvironment env) const
{
    env.insert(u"XDG_CONFIG_HOME"_qs, configHome(folder));
    return env;
}

QProcess *TestInstanceUnix::startCopy(const QString &folder, bool listening)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environmentOf(folder));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program(folder), {});
    QProcess *result = process.get();
    started.push_back(std::move(process));
    if (!result->waitForStarted(kWaitMs))
        return nullptr;
    QElapsedTimer waited;
    waited.start();
    while (listening && !listens(folder) && waited.elapsed() < kWaitMs && result->state() == QProcess::Running)
        QTest::qWait(20);
    return result;
}

bool TestInstanceUnix::listens(const QString &folder) const
{
    QLocalSocket socket;
    socket.connectToServer(runtime.filePath(SingleInstance::nameFor(settings(folder))));
    return socket.waitForConnected(1000);
}

int TestInstanceUnix::quit(const QString &folder, QProcessEnvironment env)
{
    QProcess process;
    process.setProcessEnvironment(environmentOf(folder, env));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program(folder), {u"--quit"_qs});
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void TestInstanceUnix::secondStartHandsOverAndEnds()
{
    QProcess *first = startCopy(u"a"_qs);
    QVERIFY(first && listens(u"a"_qs));
    QProcess *second = startCopy(u"a"_qs, false);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(runs(first));
    QVERIFY2(!QFile::exists(settings(u"a"_qs)), "a start that handed over wrote the settings");
}

void TestInstanceUnix::copiesInOtherFoldersRunTheirOwn()
{
    QProcess *a = startCopy(u"a"_qs);
    QProcess *b = startCopy(u"b"_qs);
    QVERIFY(a && b);
    QVERIFY(listens(u"a"_qs));
    QVERIFY(listens(u"b"_qs));
    QVERIFY(runs(a));
    QVERIFY(runs(b));
}

void TestInstanceUnix::killedCopyLeavesNothingInTheWay()
{
    QProcess *killed = startCopy(u"a"_qs);
    QVERIFY(killed && listens(u"a"_qs));
    ::kill(pid_t(killed->processId()), SIGKILL);
    QVERIFY(killed->waitForFinished(kWaitMs));
    // Its socket is still there, and its lock file: neither must count.
    QVERIFY(QFile::exists(runtime.filePath(SingleInstance::nameFor(settings(u"a"_qs)))));
    QProcess *next = startCopy(u"a"_qs);
    QVERIFY(next && listens(u"a"_qs));
    QVERIFY(runs(next));
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(next->waitForFinished(kWaitMs));
    QCOMPARE(next->exitCode(), 0);
}

void TestInstanceUnix::quitEndsTheRunningCopyAsExitDoes()
{
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    QCOMPARE(quit(u"a"_qs), 0);
    // Ended, not only asked to: --quit came back once the copy had gone.
    QVERIFY(hasEnded(running));
    QCOMPARE(running->exitStatus(), QProcess::NormalExit);
    QCOMPARE(running->exitCode(), 0);
    QVERIFY(QFile(settings(u"a"_qs)).size() > 0);
    // Nothing runs any more: 0 again without waiting for an answer (a wait would last the quit's
    // whole limit, however fast the machine), writing nothing.
    QFile::remove(settings(u"a"_qs));
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(quit(u"a"_qs), 0);
    QCOMPARE_LT(waited.elapsed(), qint64(handover::kQuitWaitMs));
    QVERIFY(!QFile::exists(settings(u"a"_qs)));
}

void TestInstanceUnix::quitLeavesOtherCopiesAlone()
{
    QProcess *a = startCopy(u"a"_qs);
    QProcess *b = startCopy(u"b"_qs);
    QVERIFY(a && b && listens(u"b"_qs));
    QCOMPARE(quit(u"b"_qs), 0);
    QVERIFY(hasEnded(b));
    QVERIFY(runs(a));
    QVERIFY(!QFile::exists(settings(u"a"_qs)));
}

void TestInstanceUnix::quitNeedsNoDisplay()
{
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
        bare.remove(name);
    QCOMPARE(quit(u"a"_qs, bare), 0);
    QVERIFY(hasEnded(running));
}

QTEST_GUILESS_MAIN(TestInstanceUnix)
#include "tst_instance_unix.moc"
