// The real program started twice, as a desktop starts it: a second start of one copy hands over
// and ends, other copies run their own, a copy killed outright stands in nobody's way, and
// `--quit` ends the running copy as "Выход" does. The guard holds whatever the environment says,
// whatever stands at its places, under a flood of peers and against another user; a start with
// no display says so.
#include "handover.h"
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000;

// Where this user's copies keep their names: the user's private runtime folder, else a folder in
// the home (as docs/single-instance.md gives the rule).
QString guardFolder(uid_t uid, const QString &home)
{
    const QString runtime = u"/run/user/"_qs + QString::number(uid);
    struct stat status = {};
    if (::lstat(QFile::encodeName(runtime).constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == uid
        && (status.st_mode & 0777) == 0700)
        return runtime;
    return home + u"/.cache/zelta-voronezh-run"_qs;
}

// The name of the copy on settingsPath as the user uid runs it (the rule installers read too).
QString nameFor(const QString &settingsPath, uid_t uid)
{
    const QByteArray key = QFile::encodeName(settingsPath) + '\n' + QByteArray::number(uid);
    return u"zelta-voronezh-"_qs
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

QString ownGuardFolder()
{
    return guardFolder(::geteuid(), QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_dir));
}

// Whether some process holds a lock (shared or not) on the file at path.
bool anyLockOn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// A raw peer of the socket at path, as a process of the user's that is not a start would be.
int connectRaw(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    qstrncpy(where.sun_path, path.constData(), sizeof where.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(
        QDir(u"/proc/%1/fd"_qs.arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Pending connections on the listening socket at path, as the kernel counts them.
int pendingOn(const QString &path)
{
    QProcess ss;
    ss.start(u"ss"_qs, {u"-xlH"_qs, u"src"_qs, path});
    if (!ss.waitForFinished(kWaitMs))
        return -1;
    const QList<QByteArray> fields = ss.readAllStandardOutput().simplified().split(' ');
    return fields.size() > 2 ? fields[2].toInt() : 0;
}

// A user of this machine made for one test and removed after it; the test runs as root.
struct OtherUser {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;

    bool make(const QString &homeFolder)
    {
        name = u"zeltaguard%1"_qs.arg(::getpid());
        home = homeFolder;
        if (QProcess::execute(u"useradd"_qs, {u"-M"_qs, u"-d"_qs, home, u"-s"_qs, u"/usr/sbin/nologin"_qs, name}) != 0)
            return false;
        const struct passwd *entry = ::getpwnam(name.toLocal8Bit().constData());
        if (!entry)
            return false;
        uid = entry->pw_uid;
        gid = entry->pw_gid;
        return true;
    }
    ~OtherUser()
    {
        if (!name.isEmpty())
            QProcess::execute(u"userdel"_qs, {name});
    }
    // Makes process run as this user.
    void runs(QProcess &process) const
    {
        const uid_t u = uid;
        const gid_t g = gid;
        process.setChildProcessModifier([u, g] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(g) != 0 || ::setuid(u) != 0)
                ::_exit(126);
        });
    }
};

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
    void placeIsTheSameWhateverTheEnvironment_data();
    void placeIsTheSameWhateverTheEnvironment();
    void failedHandOverTakesTheNameLater_data();
    void failedHandOverTakesTheNameLater();
    void oddFilesAtTheGuardsPlaces_data();
    void oddFilesAtTheGuardsPlaces();
    void idlePeersNeverTakeTheSocketDown();
    void peerMessagesAreBounded_data();
    void peerMessagesAreBounded();
    void silentPeerIsDropped();
    void anotherUserNeverReachesTheCopy();
    void userWithoutARuntimeFolder_data();
    void userWithoutARuntimeFolder();
    void startWithoutADisplaySaysSo_data();
    void startWithoutADisplaySaysSo();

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
    QProcess *startCopy(const QString &folder, bool listening = true,
                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                        const OtherUser *as = nullptr);
    QString socketOf(const QString &folder) const
    {
        return ownGuardFolder() + u'/' + SingleInstance::nameFor(settings(folder));
    }
    bool listens(const QString &folder) const;
    int quit(const QString &folder, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
             const OtherUser *as = nullptr, QByteArray *said = nullptr);
    // Runs the start in folder to its end: its status, -1 when it did not end by itself in time.
    int startAndEnd(const QString &folder, QProcessEnvironment env, QByteArray *said = nullptr);

    QTemporaryDir runtime;
    QTemporaryDir copies;
    std::vector<std::unique_ptr<QProcess>> started;
    std::unique_ptr<OtherUser> user;  // removed once its processes have ended
};

void TestInstanceUnix::initTestCase()
{
    QVERIFY(runtime.isValid());
    QVERIFY(copies.isValid());
    // The names are this test's own, as its copies' folders are; the runtime folder is only what
    // a desktop's session would give the program.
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
    user.reset();
    // The lock files of this test's copies, left as every copy leaves its own.
    for (const QString &folder : {u"a"_qs, u"b"_qs})
        QFile::remove(socketOf(folder) + u".lock"_qs);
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

QProcess *TestInstanceUnix::startCopy(const QString &folder, bool listening, QProcessEnvironment env,
                                      const OtherUser *as)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environmentOf(folder, env));
    if (as)
        as->runs(*process);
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
    socket.connectToServer(socketOf(folder));
    return socket.waitForConnected(1000);
}

int TestInstanceUnix::quit(const QString &folder, QProcessEnvironment env, const OtherUser *as, QByteArray *said)
{
    QProcess process;
    process.setProcessEnvironment(environmentOf(folder, env));
    if (as)
        as->runs(process);
    process.start(program(folder), {u"--quit"_qs});
    const bool ended = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit;
    if (said)
        *said = process.readAllStandardError();
    return ended ? process.exitCode() : -1;
}

int TestInstanceUnix::startAndEnd(const QString &folder, QProcessEnvironment env, QByteArray *said)
{
    QProcess process;
    process.setProcessEnvironment(environmentOf(folder, env));
    process.start(program(folder), {});
    const bool ended = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit;
    if (!ended)
        process.kill();
    process.waitForFinished(kWaitMs);
    if (said)
        *said = process.readAllStandardError();
    return ended ? process.exitCode() : -1;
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
    QVERIFY(QFile::exists(socketOf(u"a"_qs)));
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
    // Nothing runs any more: 0 again, writing nothing.
    QFile::remove(settings(u"a"_qs));
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(quit(u"a"_qs), 0);
    // Without waiting for an answer: a wait would last the quit's whole limit, however fast the machine.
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

void TestInstanceUnix::placeIsTheSameWhateverTheEnvironment_data()
{
    QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR of the second start and of --quit; empty: unset
    QTest::addColumn<int>("mode");         // the rights of that folder, made for the row; 0: not made

    QTest::newRow("no runtime folder in the environment (su, sudo -u)") << QString() << 0;
    QTest::newRow("a runtime folder too long for a socket's path") << QString(70, u'r') << 0700;
    QTest::newRow("a runtime folder of mode 0500") << u"readonly"_qs << 0500;
    QTest::newRow("a runtime folder that is not there") << u"missing"_qs << 0;
}

void TestInstanceUnix::placeIsTheSameWhateverTheEnvironment()
{
    QFETCH(QString, runtime);
    QFETCH(int, mode);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"XDG_RUNTIME_DIR"_qs);
    const QString folder = runtime.isEmpty() ? QString() : this->runtime.filePath(runtime);
    if (!folder.isEmpty()) {
        env.insert(u"XDG_RUNTIME_DIR"_qs, folder);
        if (mode) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
        }
    }
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    QByteArray said;
    QCOMPARE(startAndEnd(u"a"_qs, env, &said), 0);
    QVERIFY2(!said.contains("without the one-copy guard"), said.constData());
    QVERIFY(runs(running));
    QCOMPARE(quit(u"a"_qs, env), 0);
    QVERIFY(hasEnded(running));
    QCOMPARE(running->exitCode(), 0);
}

void TestInstanceUnix::failedHandOverTakesTheNameLater_data()
{
    QTest::addColumn<bool>("killed");  // the stopped copy is killed while the start waits; else resumed after

    QTest::newRow("the stopped copy killed while a start waits for it") << true;
    QTest::newRow("the stopped copy resumed after the start opened its window") << false;
}

void TestInstanceUnix::failedHandOverTakesTheNameLater()
{
    QFETCH(bool, killed);
    QProcess *stopped = startCopy(u"a"_qs);
    QVERIFY(stopped && listens(u"a"_qs));
    QVERIFY(::kill(pid_t(stopped->processId()), SIGSTOP) == 0);
    QProcess *second = startCopy(u"a"_qs, false);
    QVERIFY(second);
    const QString mark = socketOf(u"a"_qs) + u".wait"_qs;
    if (killed) {
        // The second start has connected and waits for an answer that never comes.
        QTRY_VERIFY_WITH_TIMEOUT(pendingOn(socketOf(u"a"_qs)) >= 1, kWaitMs);
        QVERIFY(::kill(pid_t(stopped->processId()), SIGKILL) == 0);
        QVERIFY(stopped->waitForFinished(kWaitMs));
        // It opens its window and takes the free name.
        QTRY_VERIFY_WITH_TIMEOUT(listens(u"a"_qs) && !anyLockOn(mark), kWaitMs);
    } else {
        // Given up on the stopped copy, it runs with its own window, waiting for the name.
        QTRY_VERIFY_WITH_TIMEOUT(anyLockOn(mark), kWaitMs);
        QVERIFY(::kill(pid_t(stopped->processId()), SIGCONT) == 0);
    }
    QVERIFY(runs(second));
    // A third start finds a copy that answers, and ends.
    QCOMPARE(startAndEnd(u"a"_qs, QProcessEnvironment::systemEnvironment()), 0);
    // --quit ends every copy of the settings file, the one that took the name last too.
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(hasEnded(second));
    QCOMPARE(second->exitCode(), 0);
    if (!killed) {
        QVERIFY(hasEnded(stopped));
        QCOMPARE(stopped->exitCode(), 0);
    }
    QCOMPARE(quit(u"a"_qs), 0);
}

void TestInstanceUnix::oddFilesAtTheGuardsPlaces_data()
{
    QTest::addColumn<QString>("suffix");  // of the name: the lock, the socket or the waiting mark
    QTest::addColumn<QString>("what");

    for (const QString &suffix : {u".lock"_qs, QString(), u".wait"_qs}) {
        const QString place = suffix.isEmpty() ? u"the socket"_qs : suffix;
        for (const QString &what : {u"fifo"_qs, u"folder"_qs, u"link"_qs, u"mode 000"_qs, u"another's file"_qs})
            QTest::addRow("%s at %s", qPrintable(what), qPrintable(place)) << suffix << what;
    }
}

void TestInstanceUnix::oddFilesAtTheGuardsPlaces()
{
    QFETCH(QString, suffix);
    QFETCH(QString, what);
    const QByteArray path = QFile::encodeName(socketOf(u"a"_qs) + suffix);
    QVERIFY(QDir().mkpath(ownGuardFolder()));
    // What an earlier copy left there goes first.
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, QFile::decodeName(path)});
    if (what == u"fifo")
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    else if (what == u"folder")
        QVERIFY(QDir().mkpath(QFile::decodeName(path) + u"/inside"_qs));
    else if (what == u"link")
        QVERIFY(::symlink(QFile::encodeName(copies.filePath(u"elsewhere"_qs)).constData(), path.constData()) == 0);
    else
        QVERIFY(QFile(QFile::decodeName(path)).open(QIODevice::WriteOnly));
    if (what == u"mode 000")
        QVERIFY(::chmod(path.constData(), 0) == 0);
    if (what == u"another's file")
        QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
    // Nothing runs: --quit says so at once, however the thing there opens.
    QCOMPARE(quit(u"a"_qs), 0);
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    QCOMPARE(startAndEnd(u"a"_qs, QProcessEnvironment::systemEnvironment()), 0);
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(hasEnded(running));
    QVERIFY(!QFile::exists(copies.filePath(u"elsewhere"_qs)));
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, QFile::decodeName(path)});
    for (const QString &aside :
         QDir(ownGuardFolder()).entryList({SingleInstance::nameFor(settings(u"a"_qs)) + u"*.aside-*"_qs}))
        QProcess::execute(u"rm"_qs, {u"-rf"_qs, ownGuardFolder() + u'/' + aside});
}

void TestInstanceUnix::idlePeersNeverTakeTheSocketDown()
{
    // The copy at the usual limit of open files, under more idle peers than it may open.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environmentOf(u"a"_qs));
    process->setChildProcessModifier([] {
        const struct rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    process->start(program(u"a"_qs), {});
    QProcess *running = process.get();
    started.push_back(std::move(process));
    QTRY_VERIFY_WITH_TIMEOUT(listens(u"a"_qs), kWaitMs);
    const QByteArray path = QFile::encodeName(socketOf(u"a"_qs));
    struct stat before = {};
    QVERIFY(::stat(path.constData(), &before) == 0);
    std::vector<int> idle;
    QElapsedTimer flooding;
    flooding.start();
    while (idle.size() < 1500 && flooding.elapsed() < kWaitMs) {
        if (const int fd = connectRaw(path); fd >= 0)
            idle.push_back(fd);
        else
            QTest::qWait(1);  // the queue is full: the copy takes them in its time
    }
    QCOMPARE(idle.size(), size_t(1500));
    QVERIFY2(openDescriptors(running->processId()) < 500,
             qPrintable(u"%1 files open"_qs.arg(openDescriptors(running->processId()))));
    // The socket is the copy's own still, and it answers a start and --quit.
    struct stat after = {};
    QVERIFY(::stat(path.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(startAndEnd(u"a"_qs, QProcessEnvironment::systemEnvironment()), 0);
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(hasEnded(running));
    for (const int fd : idle)
        ::close(fd);
}

void TestInstanceUnix::peerMessagesAreBounded_data()
{
    QTest::addColumn<QByteArray>("piece");  // sent over and over

    QTest::newRow("short complete lines") << QByteArray("hello\n");
    QTest::newRow("one line that never ends") << QByteArray(1000, 'x');
    QTest::newRow("show requests") << QByteArray("show\n");
}

void TestInstanceUnix::peerMessagesAreBounded()
{
    QFETCH(QByteArray, piece);
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    const int fd = connectRaw(QFile::encodeName(socketOf(u"a"_qs)));
    QVERIFY(fd >= 0);
    // The copy takes one message and lets the peer go: sending soon fails, long before 64 MB.
    qint64 sent = 0;
    bool cut = false;
    QElapsedTimer clock;
    clock.start();
    while (!cut && sent < (qint64(64) << 20) && clock.elapsed() < kWaitMs) {
        const ssize_t n = ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += n;
        else if (errno == EAGAIN)
            QTest::qWait(1);
        else
            cut = true;
    }
    ::close(fd);
    QVERIFY2(cut, qPrintable(u"%1 bytes taken"_qs.arg(sent)));
    QVERIFY(runs(running));
    QCOMPARE(startAndEnd(u"a"_qs, QProcessEnvironment::systemEnvironment()), 0);
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(hasEnded(running));
}

void TestInstanceUnix::silentPeerIsDropped()
{
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    const int fd = connectRaw(QFile::encodeName(socketOf(u"a"_qs)));
    QVERIFY(fd >= 0);
    // Sending nothing, it is let go a second on (the ceiling is far longer), never answered.
    QByteArray answer;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < kWaitMs) {
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            answer.append(buffer, n);
        else if (n == 0 || errno != EAGAIN)
            ended = true;
        else
            QTest::qWait(20);
    }
    ::close(fd);
    QVERIFY(ended);
    QCOMPARE(answer, QByteArray());
    QVERIFY(runs(running));
}

void TestInstanceUnix::anotherUserNeverReachesTheCopy()
{
    if (::geteuid() != 0)
        QSKIP("needs root to make a second user for the test");
    user = std::make_unique<OtherUser>();
    OtherUser &other = *user;
    QVERIFY(other.make(u"/nonexistent-zeltaguard"_qs));
    QProcess *running = startCopy(u"a"_qs);
    QVERIFY(running && listens(u"a"_qs));
    // What another user may plant where a copy without a runtime folder once kept its names.
    const QString planted = u"/tmp/zelta-voronezh-"_qs + QString::number(::geteuid());
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, planted});
    QVERIFY(QDir().mkpath(planted));
    QVERIFY(::chown(QFile::encodeName(planted).constData(), other.uid, other.gid) == 0);
    // Neither its connection nor its --quit reaches the copy.
    QProcess probe;
    other.runs(probe);
    probe.start(u"/usr/bin/python3"_qs,
                {u"-c"_qs, u"import socket; socket.socket(socket.AF_UNIX).connect('%1')"_qs.arg(socketOf(u"a"_qs))});
    QVERIFY(probe.waitForFinished(kWaitMs));
    QVERIFY2(probe.exitCode() != 0 && probe.readAllStandardError().contains("Permission denied"),
             "another user connected");
    QVERIFY(QDir(copies.path()).mkpath(u"a"_qs));
    QVERIFY(::chmod(QFile::encodeName(copies.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(copies.filePath(u"a"_qs)).constData(), 0755) == 0);
    QByteArray said;
    const int status = quit(u"a"_qs, QProcessEnvironment::systemEnvironment(), &other, &said);
    QVERIFY2(status == 0 || status == 2, said.constData());
    QVERIFY(runs(running));
    // The rider's own starts still meet their copy.
    QCOMPARE(startAndEnd(u"a"_qs, QProcessEnvironment::systemEnvironment()), 0);
    QCOMPARE(quit(u"a"_qs), 0);
    QVERIFY(hasEnded(running));
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, planted});
    QVERIFY(::chmod(QFile::encodeName(copies.path()).constData(), 0700) == 0);
}

void TestInstanceUnix::userWithoutARuntimeFolder_data()
{
    QTest::addColumn<int>("homeLength");   // of the user's home folder's path; 0: the home is not there
    QTest::addColumn<int>("runtimeMode");  // of /run/user/UID, made for the row; 0: none
    QTest::addColumn<bool>("guarded");

    QTest::newRow("a home, no runtime folder") << 30 << 0 << true;
    QTest::newRow("a home too long for a socket's path") << 150 << 0 << true;
    QTest::newRow("a runtime folder of mode 0500") << 30 << 0500 << true;
    QTest::newRow("its own runtime folder") << 30 << 0700 << true;
    QTest::newRow("neither a home nor a runtime folder") << 0 << 0 << false;
}

void TestInstanceUnix::userWithoutARuntimeFolder()
{
    QFETCH(int, homeLength);
    QFETCH(int, runtimeMode);
    QFETCH(bool, guarded);
    if (::geteuid() != 0)
        QSKIP("needs root to make a user of the test's own");
    QTemporaryDir homes;
    QVERIFY(homes.isValid());
    QVERIFY(::chmod(QFile::encodeName(homes.path()).constData(), 0755) == 0);
    QString home = homes.path() + u"/h"_qs;
    while (home.size() < homeLength)
        home += u"/home-of-the-test-user"_qs.left(std::max<qsizetype>(2, homeLength - home.size()));
    user = std::make_unique<OtherUser>();
    QVERIFY(user->make(homeLength ? home : u"/nonexistent-zeltaguard"_qs));
    if (homeLength) {
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), user->uid, user->gid) == 0);
    }
    const QString runtimeFolder = u"/run/user/"_qs + QString::number(user->uid);
    if (runtimeMode) {
        QVERIFY(QDir().mkpath(runtimeFolder));
        QVERIFY(::chown(QFile::encodeName(runtimeFolder).constData(), user->uid, user->gid) == 0);
        QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), mode_t(runtimeMode)) == 0);
    }
    // The user's portable copy in a folder of its own.
    const QString folder = u"u"_qs;
    QVERIFY(QDir(copies.path()).mkpath(folder));
    QFile::remove(program(folder));
    QVERIFY(QFile::copy(QStringLiteral(ZELTA_PROGRAM), program(folder)));
    QVERIFY(::chmod(QFile::encodeName(copies.path()).constData(), 0755) == 0);
    QVERIFY(::chown(QFile::encodeName(copies.filePath(folder)).constData(), user->uid, user->gid) == 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"XDG_RUNTIME_DIR"_qs);
    env.insert(u"HOME"_qs, homes.path());
    QProcess *running = startCopy(folder, false, env, user.get());
    QVERIFY(running);
    QByteArray said;
    if (guarded) {
        const QString socket = guardFolder(user->uid, home) + u'/' + nameFor(settings(folder), user->uid);
        // Its name's lock is taken (as root the test sees into the user's folders).
        QTRY_VERIFY_WITH_TIMEOUT(anyLockOn(socket + u".lock"_qs), kWaitMs);
        QProcess second;
        second.setProcessEnvironment(environmentOf(folder, env));
        user->runs(second);
        second.start(program(folder), {});
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(quit(folder, env, user.get(), &said), 0);
        QVERIFY(hasEnded(running));
        QCOMPARE(running->exitCode(), 0);
    } else {
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT((told += running->readAllStandardError()).contains("runs without the one-copy guard"),
                                 kWaitMs);
        QVERIFY(runs(running));
        QCOMPARE(quit(folder, env, user.get(), &said), 2);
        QVERIFY2(said.contains("cannot tell whether a copy runs"), said.constData());
        QVERIFY(runs(running));
    }
    running->kill();
    running->waitForFinished(kWaitMs);
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, runtimeFolder, copies.filePath(folder)});
    QVERIFY(::chmod(QFile::encodeName(copies.path()).constData(), 0700) == 0);
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, homes.path()});
}

void TestInstanceUnix::startWithoutADisplaySaysSo_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");

    QTest::newRow("neither DISPLAY nor WAYLAND_DISPLAY") << QString() << QString();
    QTest::newRow("DISPLAY names no server") << u":97"_qs << QString();
    QTest::newRow("WAYLAND_DISPLAY names no socket") << QString() << u"wayland-97"_qs;
    QTest::newRow("both name nothing") << u"unix:97.0"_qs << u"/nonexistent/wayland-0"_qs;
}

void TestInstanceUnix::startWithoutADisplaySaysSo()
{
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_qs);
    env.remove(u"DISPLAY"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    if (!display.isEmpty())
        env.insert(u"DISPLAY"_qs, display);
    if (!wayland.isEmpty())
        env.insert(u"WAYLAND_DISPLAY"_qs, wayland);
    QByteArray said;
    QCOMPARE(startAndEnd(u"a"_qs, env, &said), 1);
    QVERIFY2(said.contains("ЗЕЛТА Воронеж: no display"), said.constData());
    QVERIFY2(!said.contains("memory"), said.constData());
    QVERIFY(!QFile::exists(settings(u"a"_qs)));
}

QTEST_GUILESS_MAIN(TestInstanceUnix)
#include "tst_instance_unix.moc"
