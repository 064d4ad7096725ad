// The settings file's disk cases on a POSIX system: named pipes, devices, sockets, links,
// owners and modes, sparse files, the file size limit, what reaches the disk when.
#include "settings.h"
#include "settingsfile.h"
#include "files.h"
#include "settingstest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <sys/sysmacros.h>
#endif

using namespace settingstest;

namespace {

// Uses lstat, so a link is described as itself rather than as its target. When lstat fails the
// zeroed result has st_mode 0, which matches no S_IS* test, and st_ino 0.
struct stat statusOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Runs fn on a thread of its own; true when it ended within five seconds. A
// call stuck opening a named pipe in folder is set free by opening the pipe
// from the other end, so a fault fails the test instead of hanging it.
template <typename Fn>
bool endsInTime(const QString &folder, Fn fn)
{
    // The worker sets this promise once fn returns; the future lets the caller wait with a time
    // limit instead of joining blindly.
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    // Captures by reference; this is sound only because the join below always runs before fn, done
    // or folder go out of scope.
    std::thread worker([&] {
        fn();
        done.set_value();
    });
    // The verdict is fixed here, but the loop below still waits, so a late fn is freed and
    // finished rather than abandoned.
    const bool inTime = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Every 100 ms, until fn ends, each named pipe in folder is opened from both ends without
    // blocking. A non-blocking read-side open always succeeds and releases a writer stuck in open.
    // A non-blocking write-side open succeeds only while a reader waits, and that releases the
    // reader.
    while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        for (const QFileInfo &entry :
             QDir(folder).entryInfoList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QByteArray pipe = QFile::encodeName(entry.filePath());
            // Links are skipped because lstat does not report them as pipes; the link-to-pipe case
            // still works because its real pipe sits in the same folder.
            if (!S_ISFIFO(statusOf(entry.filePath()).st_mode))
                continue;
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(pipe.constData(), mode | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    // The join always happens, even when fn was late.
    worker.join();
    return inTime;
}
// A file of size bytes whose content is a hole but for tail at its end, so a
// file of any size costs no disk.
bool writeSparse(const QString &path, qint64 size, const QByteArray &tail)
{
    // Mode 0644; O_TRUNC drops any earlier content, so the size comes only from the ftruncate
    // below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // ftruncate makes the whole file a hole, then pwrite puts tail at its last bytes. For example,
    // size 2^40 with a 37-byte tail writes at offset 2^40 - 37. The call needs size >=
    // tail.size(). A file system that cannot hold the size fails here, and the caller then skips.
    const bool ok = ::ftruncate(fd, off_t(size)) == 0
                    && ::pwrite(fd, tail.constData(), size_t(tail.size()), off_t(size - tail.size())) == tail.size();
    ::close(fd);
    return ok;
}

QByteArray tailOf(const QString &path, qsizetype n)
{
    QFile f(path);
    // When n exceeds the file size the seek fails, and the returned marker text never equals file
    // content the tests expect.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(f.size() - n))
        return "<cannot read>";
    return f.read(n);
}
// Caps the size of the files this process writes, as a full disk would; the
// cap holds for root too, unlike permissions.
class FileSizeCap
{
public:
    // The limit takes effect in the constructor and is undone by the destructor, so the object
    // must live exactly as long as the capped calls.
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // With SIGXFSZ ignored, a write beyond the limit returns an error (EFBIG) instead of
        // ending the process.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of killing the test
        rlimit cap = saved_;
        // Only the soft limit changes; the hard limit is kept, so the destructor can raise the
        // soft limit back again.
        cap.rlim_cur = bytes;
        // Stays false when setrlimit refuses, for example when bytes is above the hard limit;
        // callers check it before relying on the cap.
        active_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    // Restores the saved limit and handler even when the cap never took effect.
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    // Copies are deleted so the restore runs exactly once.
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
    bool active_ = false;
};

}  // namespace

#ifdef Q_OS_LINUX
namespace {

// Every fsync the settings code makes while watched: what was synced, and what
// the watched path named at that moment, so the order against the rename shows.
struct SyncSeen {
    // True when the synced descriptor was a directory, such as the folder synced after a rename.
    bool directory = false;
    ino_t inode = 0;
    // What the watched path pointed at during the sync. A sync of the new file before the rename
    // sees the old inode here; after the rename it sees the new one.
    ino_t inodeAtPath = 0;
};

// Is filled only between begin and end; outside that window, note does nothing, so syncs made by
// other tests are not recorded.
struct SyncWatch {
    void begin(const QByteArray &watched, QList<SyncSeen> *into)
    {
        path = watched;
        seen = into;
    }
    void end() { seen = nullptr; }
    // fstat on fd tells what was synced, and lstat on the path tells what the name means at that
    // moment. Both are taken before the real fsync runs.
    void note(int fd) const
    {
        if (!seen)
            return;
        struct stat synced = {};
        struct stat named = {};
        ::fstat(fd, &synced);
        ::lstat(path.constData(), &named);
        seen->append({S_ISDIR(synced.st_mode), synced.st_ino, named.st_ino});
    }

    QByteArray path;
    QList<SyncSeen> *seen = nullptr;
};

// A global because the fsync override below has no other way to reach the test's state.
SyncWatch syncWatch;

}  // namespace

// Stands in for the C library's fsync in this test program, to see the calls.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the next fsync after this program, which is the C library's. The lookup
    // happens once and is cached in the static.
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    // The call is recorded before it is passed on, so the path is observed in the state the caller
    // synced it in.
    syncWatch.note(fd);
    return real(fd);
}
#endif

// Each slot with a _data twin is run once per row added there, with QFETCH reading that row's
// columns.
class TestSettingsUnix : public QObject
{
    Q_OBJECT

private slots:
    void oversizedFileIsNeitherReadNorReplaced_data();
    void oversizedFileIsNeitherReadNorReplaced();
    void writeFailure_data();
    void writeFailure();
    void onlyARegularFileIsReadOrReplaced_data();
    void onlyARegularFileIsReadOrReplaced();
    void writeThroughLinks_data();
    void writeThroughLinks();
    void linksPipesAndLockedFilesAreNoLeftovers();
    void linksInSharedFoldersFollowTheKernelsRule_data();
    void linksInSharedFoldersFollowTheKernelsRule();
    void othersLeftoversInASharedFolderStay();
    void replacementKeepsOwnerGroupAndMode_data();
    void replacementKeepsOwnerGroupAndMode();
    void contentsReachTheDiskBeforeTheRename();
    void concurrentWritersNeverExposeAPartialFile();
    void userConfigFolder_data();
    void userConfigFolder();
};

void TestSettingsUnix::oversizedFileIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");

    // A file of exactly kMaxFileSize is still read and rewritten; one byte more and it is neither.
    QTest::newRow("at the limit") << qint64(settings::kMaxFileSize) << true;
    QTest::newRow("one byte over the limit") << qint64(settings::kMaxFileSize) + 1 << false;
    // 2^40 bytes; as a sparse file it needs almost no disk space.
    QTest::newRow("sparse 1 TB") << (qint64(1) << 40) << false;
}

void TestSettingsUnix::oversizedFileIsNeitherReadNorReplaced()
{
    QFETCH(qint64, size);
    QFETCH(bool, used);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray tail = "\n[program]\nselect=0\nfirst=5\nsecond=6\n";
    // tail sits at the very end, so the settings are only found if the whole file is taken in.
    if (!writeSparse(path, size, tail))
        QSKIP("this file system takes no sparse file of that size");

    // -7 is the fallback value, returned only when the file is not used.
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), used ? 5 : -7);
    const QString message = writeError(path);
    if (used) {
        QCOMPARE(message, QString());
        // The expected tail shows that the write sets select to 0, first to 10 and second to 20.
        const QByteArray written = "\n[program]\nselect=0\nfirst=10\nsecond=20\n";
        QCOMPARE(tailOf(path, written.size()), written);
        QCOMPARE(QFileInfo(path).size(), size + 2);  // "5" and "6" became "10" and "20"
    } else {
        QCOMPARE(message, unableToWrite(path));
        // An unchanged size and tail show that the oversized file was left in place rather than
        // replaced.
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(tailOf(path, tail.size()), tail);
    }
    // No temporary file remains beside the target in either case.
    QCOMPARE(entriesOf(dir.path()), QStringList{u"options.ini"_qs});
}

// Permissions and the file size limit; a Unix editor replaces a file of mode 444, so a
// read-only file is no refusal here.
enum class Blocker { ReadOnlyDirectory, UnreadableFile, FileSizeLimit };

void TestSettingsUnix::writeFailure_data()
{
    QTest::addColumn<Blocker>("blocker");

    QTest::newRow("read-only directory") << Blocker::ReadOnlyDirectory;
    QTest::newRow("file that cannot be read") << Blocker::UnreadableFile;
    QTest::newRow("file size limit hit while writing") << Blocker::FileSizeLimit;
}

void TestSettingsUnix::writeFailure()
{
    QFETCH(Blocker, blocker);
    // The file size cap applies to root too, so only the permission cases are skipped for root.
    if (blocker != Blocker::FileSizeLimit && ::geteuid() == 0)
        QSKIP("permissions do not stop root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray old = "; keep me\n[program]\nselect=1\nfirst=3\nsecond=4\n";
    // With the cap, the new file is as large as the old one, so the cap stops it partway.
    testfiles::writeAll(path, blocker == Blocker::FileSizeLimit ? old + "; " + QByteArray(64 * 1024, 'p') + "\n" : old);
    // Taken before the blocker is set, so the comparison below demands that nothing changed and no
    // temporary file remains.
    const auto before = snapshot(dir.path());

    QString message;
    switch (blocker) {
    case Blocker::ReadOnlyDirectory:
        // Read and search only: a new file cannot be created, and no rename can happen in the
        // folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        message = writeError(path);
        // Write access is restored so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        break;
    case Blocker::UnreadableFile:
        // Writable but not readable: rewriting it would throw its content away.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        message = writeError(path);
        // Read access is restored so the snapshot below can read the file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        break;
    case Blocker::FileSizeLimit: {
        // The cap is 16 KiB, while the old file written above is over 64 KiB. The cap ends with
        // this block, so the comparisons below run without it.
        const FileSizeCap cap(16 * 1024);
        QVERIFY(cap.active());
        message = writeError(path);
        break;
    }
    }
    // All three blockers produce the same message.
    QCOMPARE(message, unableToWrite(path));
    QCOMPARE(snapshot(dir.path()), before);
}

enum class Special { Fifo, LinkToFifo, LinkToCharDevice, Socket, Directory, LinkLoop };

void TestSettingsUnix::onlyARegularFileIsReadOrReplaced_data()
{
    QTest::addColumn<Special>("special");

    QTest::newRow("named pipe") << Special::Fifo;
    QTest::newRow("link to a named pipe") << Special::LinkToFifo;
    QTest::newRow("link to a character device") << Special::LinkToCharDevice;
    QTest::newRow("socket") << Special::Socket;
    QTest::newRow("directory") << Special::Directory;
    QTest::newRow("link to itself") << Special::LinkLoop;
}

void TestSettingsUnix::onlyARegularFileIsReadOrReplaced()
{
    QFETCH(Special, special);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray native = QFile::encodeName(path);
    const QByteArray pipe = QFile::encodeName(dir.filePath(u"pipe"_qs));
    // Used by the link case and by the last check; every row verifies that this device is still a
    // character device at the end.
    QString device = u"/dev/null"_qs;
    int socketFd = -1;
    switch (special) {
    case Special::Fifo:
        // The pipe is created at the settings path itself.
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        break;
    case Special::LinkToFifo:
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        // A relative link target, resolved inside the folder, so it names the pipe created just
        // above.
        QVERIFY(QFile::link(u"pipe"_qs, path));
        break;
    case Special::LinkToCharDevice:
        // Root gets a null device of its own, so a fault replaces that one, not the system's.
        if (::mknod(QFile::encodeName(dir.filePath(u"null"_qs)).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
            device = dir.filePath(u"null"_qs);
        QVERIFY(QFile::link(device, path));
        break;
    case Special::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socketFd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path needs room for a terminating NUL, which the zeroed address supplies; a longer
        // temporary path fails the test here.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        // bind creates the socket file at the settings path.
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        break;
    }
    case Special::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Special::LinkLoop:
        // The link names itself, so resolving it fails with a loop error instead of reaching any
        // file.
        QVERIFY(QFile::link(u"options.ini"_qs, path));
        break;
    }
    // A leftover of an interrupted write stays too: a refused write changes nothing.
    testfiles::writeAll(dir.filePath(u"options.ini.AbCdEf"_qs), "[program]\nfirst=5\n");
    const auto before = snapshot(dir.path());

    int read = 0;
    // Wrapped because opening a named pipe for reading blocks until a writer appears.
    QVERIFY2(endsInTime(dir.path(), [&] { read = settings::readInteger(path, kSection, u"first"_qs, -7); }),
             "reading did not end");
    // Only the fallback comes back; nothing was read through the special file.
    QCOMPARE(read, -7);

    QString message;
    QVERIFY2(endsInTime(dir.path(), [&] { message = writeError(path); }), "writing did not end");
    // The socket is closed only after both calls, so it stays bound while the code runs. Closing
    // does not remove the socket file, which the snapshot still expects.
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(message, unableToWrite(path));
    QCOMPARE(snapshot(dir.path()), before);
    // A character device here means the link's target was not swapped for a regular file.
    QVERIFY(S_ISCHR(statusOf(device).st_mode));
}

void TestSettingsUnix::writeThroughLinks_data()
{
    QTest::addColumn<QStringList>("links");  // each "name -> target", options.ini first
    QTest::addColumn<QString>("target");     // the file the write replaces
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative link") << QStringList{u"options.ini -> real/target.ini"_qs} << u"real/target.ini"_qs
                                   << true;
    QTest::newRow("chain of two links") << QStringList{u"options.ini -> middle.ini"_qs,
                                                       u"middle.ini -> real/target.ini"_qs}
                                        << u"real/target.ini"_qs << true;
    // The second link's text is relative to real/, where it lives, so the chain ends at
    // real/target.ini, not at a top-level target.ini.
    QTest::newRow("link relative to its own folder")
        << QStringList{u"options.ini -> real/link.ini"_qs, u"real/link.ini -> target.ini"_qs} << u"real/target.ini"_qs
        << true;
    // A dangling link; the write has to create real/target.ini through it.
    QTest::newRow("link to a file not there yet")
        << QStringList{u"options.ini -> real/target.ini"_qs} << u"real/target.ini"_qs << false;
}

void TestSettingsUnix::writeThroughLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"real"_qs));
    if (targetExists)
        testfiles::writeAll(dir.filePath(target), "; kept\n[program]\nselect=1\n");
    QMap<QString, QByteArray> expected;
    for (const QString &link : links) {
        const QStringList parts = link.split(u" -> "_qs);
        QVERIFY(QFile::link(parts.at(1), dir.filePath(parts.at(0))));
        // Each link is described before the write, so the expectation requires the links to stay
        // links with their text unchanged.
        expected.insert(parts.at(0), describe(dir.filePath(parts.at(0))));
    }
    expected.insert(u"real"_qs, "<dir>");
    // The comment line survives, select is rewritten to 0, and the two missing keys are added.
    expected.insert(target, QByteArray(targetExists ? "; kept\n[program]\nselect=0\nfirst=10\nsecond=20\n"
                                                    : "[program]\nselect=0\nfirst=10\nsecond=20\n"));

    settings::writeIntegers(dir.filePath(u"options.ini"_qs), kSection, kThree);
    // Equality also rules out any temporary file left beside the links or the target.
    QCOMPARE(snapshot(dir.path()), expected);
    // Reading back through the link chain now finds the new value.
    QCOMPARE(settings::readInteger(dir.filePath(u"options.ini"_qs), kSection, u"first"_qs, -7), 10);
}

// Beside a real leftover, which goes, names of the leftovers' form that are no leftovers of
// this user's interrupted writes: a link (its target stays too), a pipe, the temporary file of
// a second copy writing at this moment (it holds it locked), a name in other letters' case.
void TestSettingsUnix::linksPipesAndLockedFilesAreNoLeftovers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=1\n");
    // The only real leftover here; it is the one entry expected to disappear.
    writeOldFile(dir.filePath(u"options.ini.AbCdEf"_qs), "[program]\nfirst=");
    // Differs from the settings name only in letter case, so it must stay.
    testfiles::writeAll(dir.filePath(u"OPTIONS.INI.AbCdEf"_qs), "user's own");
    testfiles::writeAll(elsewhere.filePath(u"target"_qs), "linked");
    QVERIFY(QFile::link(elsewhere.filePath(u"target"_qs), dir.filePath(u"options.ini.LinkLk"_qs)));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"options.ini.PipePp"_qs)).constData(), 0644), 0);
    testfiles::writeAll(dir.filePath(u"options.ini.Locked"_qs), "being written");
    // An exclusive flock on this descriptor makes the file look like the temporary file of another
    // writer that is still running.
    const int busy = ::open(QFile::encodeName(dir.filePath(u"options.ini.Locked"_qs)).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(busy >= 0);
    QCOMPARE(::flock(busy, LOCK_EX), 0);
    // Everything present is expected to remain, except the real leftover, while options.ini
    // receives the new content.
    auto expected = snapshot(dir.path());
    expected.remove(u"options.ini.AbCdEf"_qs);
    expected[u"options.ini"_qs] = "[program]\nselect=0\nfirst=10\nsecond=20\n";

    settings::writeIntegers(path, kSection, kThree);
    ::close(busy);
    QCOMPARE(snapshot(dir.path()), expected);
    QCOMPARE(testfiles::readAll(elsewhere.filePath(u"target"_qs)), QByteArray("linked"));
}

void TestSettingsUnix::linksInSharedFoldersFollowTheKernelsRule_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("othersFolder");  // the folder belongs to the other user
    QTest::addColumn<bool>("othersLink");    // the link belongs to the other user
    QTest::addColumn<bool>("followed");

    // Only this row should refuse the link: the folder is sticky and writable by all, and the link
    // belongs neither to the follower nor to the folder's owner. Each later row removes one of
    // those conditions.
    QTest::newRow("another user's link in a sticky shared folder") << 01777 << false << true << false;
    QTest::newRow("this user's link in a sticky shared folder") << 01777 << false << false << true;
    QTest::newRow("the folder owner's link in a sticky shared folder") << 01777 << true << true << true;
    QTest::newRow("another user's link, shared folder without the sticky bit") << 0777 << false << true << true;
    QTest::newRow("another user's link, sticky folder not writable by all") << 01775 << false << true << true;
}

// As root, another user can plant a link at options.ini in a folder like /tmp;
// followed, it would make root rewrite whatever file the link names.
void TestSettingsUnix::linksInSharedFoldersFollowTheKernelsRule()
{
    QFETCH(int, folderMode);
    QFETCH(bool, othersFolder);
    QFETCH(bool, othersLink);
    QFETCH(bool, followed);
    // Changing the owner of a folder or a link needs root.
    if (::geteuid() != 0)
        QSKIP("only root gives a folder and a link to another user");
    // A user id other than root's; no account with it needs to exist.
    const uid_t other = 65534;

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString shared = top.filePath(u"shared"_qs);
    const QString victims = top.filePath(u"victims"_qs);
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(QDir().mkdir(victims));
    const QByteArray nativeShared = QFile::encodeName(shared);
    // The group is root's in every row; only the owner and the mode vary.
    QCOMPARE(::chown(nativeShared.constData(), othersFolder ? other : 0, 0), 0);
    QCOMPARE(::chmod(nativeShared.constData(), mode_t(folderMode)), 0);

    const QString victim = QDir(victims).filePath(u"victim.ini"_qs);
    const QByteArray victimContent = "[program]\nselect=0\nfirst=5\nsecond=6\n";
    testfiles::writeAll(victim, victimContent);
    // Root's own file of the form the clean-up of interrupted writes takes away.
    testfiles::writeAll(victim + u".AbCdEf"_qs, "root's own");
    const QString path = QDir(shared).filePath(u"options.ini"_qs);
    // An absolute link from the shared folder to root's file in another folder.
    QVERIFY(QFile::link(victim, path));
    // lchown changes the owner of the link itself; the victim stays root's.
    QCOMPARE(::lchown(QFile::encodeName(path).constData(), othersLink ? other : 0, 0), 0);

    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), followed ? 5 : -7);
    const QString message = writeError(path);

    // In both cases the link itself stays in place; a followed write replaces the target, not the
    // link.
    QVERIFY(QFileInfo(path).isSymLink());
    if (followed) {
        QCOMPARE(message, QString());
        QCOMPARE(testfiles::readAll(victim), QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n"));
        // The clean-up of leftovers works beside the resolved target, so root's own file of that
        // form is removed there.
        QVERIFY(!QFile::exists(victim + u".AbCdEf"_qs));
    } else {
        QCOMPARE(message, unableToWrite(path));
        QCOMPARE(testfiles::readAll(victim), victimContent);
        // A refused write touches nothing beside the victim either.
        QCOMPARE(testfiles::readAll(victim + u".AbCdEf"_qs), QByteArray("root's own"));
    }
}

void TestSettingsUnix::othersLeftoversInASharedFolderStay()
{
    if (::geteuid() != 0)
        QSKIP("only root gives a file to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Sticky and writable by all, like a shared temporary folder.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=1\n");
    // This process's own leftover, which the write is expected to remove.
    testfiles::writeAll(dir.filePath(u"options.ini.OwnOne"_qs), "[program]\nfirst=");
    const QString others = dir.filePath(u"options.ini.Theirs"_qs);
    testfiles::writeAll(others, "another user's file");
    // Owned by another user id, so the clean-up must leave it alone even though its name has the
    // leftover form.
    QCOMPARE(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);

    settings::writeIntegers(path, kSection, kThree);

    // The process's own leftover is gone, and only the other user's file remains beside the
    // settings file.
    QCOMPARE(entriesOf(dir.path()), (QStringList{u"options.ini"_qs, u"options.ini.Theirs"_qs}));
    QCOMPARE(testfiles::readAll(others), QByteArray("another user's file"));
}

void TestSettingsUnix::replacementKeepsOwnerGroupAndMode_data()
{
    QTest::addColumn<int>("mode");
    // A value of -1 keeps the id of this process, so the row needs no root privileges.
    QTest::addColumn<int>("owner");  // -1: this process's own
    QTest::addColumn<int>("group");

    QTest::newRow("mode 640") << 0640 << -1 << -1;
    QTest::newRow("mode 604") << 0604 << -1 << -1;
    QTest::newRow("mode 600") << 0600 << -1 << -1;
    QTest::newRow("mode 000") << 0000 << -1 << -1;
    QTest::newRow("another user's file") << 0640 << 65534 << 65534;
    QTest::newRow("another group") << 0664 << -1 << 65534;
}

void TestSettingsUnix::replacementKeepsOwnerGroupAndMode()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(int, group);

    const bool root = ::geteuid() == 0;
    // Without root, a mode-000 file cannot be read, so the test would not reach the replacement.
    if (mode == 0 && !root)
        QSKIP("only root reads a file of mode 000");
    if (owner >= 0 && !root)
        QSKIP("only root gives a file to another user");
    if (group >= 0 && !root)
        QSKIP("only root gives a file to a group not its own here");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=1\n");
    const QByteArray native = QFile::encodeName(path);
    const uid_t uid = owner < 0 ? ::geteuid() : uid_t(owner);
    const gid_t gid = group < 0 ? ::getegid() : gid_t(group);
    QCOMPARE(::chown(native.constData(), uid, gid), 0);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    // With umask 022 a newly created file cannot get group write, so the 0664 row can pass only if
    // the mode is copied from the old file. The old mask is put back right after the write.
    const mode_t oldMask = ::umask(022);
    // The inode is recorded before the write; a new inode afterwards proves the file was replaced.
    const ino_t oldInode = statusOf(path).st_ino;

    settings::writeIntegers(path, kSection, kThree);
    ::umask(oldMask);

    const struct stat after = statusOf(path);
    QVERIFY(after.st_ino != oldInode);  // replaced, not written in place
    // 07777 keeps the setuid, setgid and sticky bits in the comparison as well as the permission
    // bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, uid);
    QCOMPARE(after.st_gid, gid);
    QCOMPARE(testfiles::readAll(path), QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n"));
}

void TestSettingsUnix::contentsReachTheDiskBeforeTheRename()
{
#ifndef Q_OS_LINUX
    // The fsync override exists only in the Linux build.
    QSKIP("watches fsync through symbol interposition");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    testfiles::writeAll(path, "[program]\nselect=1\n");
    const ino_t oldInode = statusOf(path).st_ino;

    QList<SyncSeen> seen;
    // Watching starts just before the write and ends right after it, so only syncs made by the
    // settings code are recorded.
    syncWatch.begin(QFile::encodeName(path), &seen);
    settings::writeIntegers(path, kSection, kThree);
    syncWatch.end();

    const ino_t newInode = statusOf(path).st_ino;
    QVERIFY(newInode != oldInode);
    // Looks for a sync of the new file made while the path still named the old inode, which means
    // it came before the rename.
    const auto file = std::find_if(seen.begin(), seen.end(), [&](const SyncSeen &s) {
        return !s.directory && s.inode == newInode && s.inodeAtPath == oldInode;
    });
    QVERIFY2(file != seen.end(), "the new contents were not synced before the rename");
    const ino_t folderInode = statusOf(dir.path()).st_ino;
    // The search starts at that file sync, so the folder sync must come after it, at a point where
    // the path already names the new inode.
    QVERIFY2(std::any_of(
                 file, seen.end(),
                 [&](const SyncSeen &s) { return s.directory && s.inode == folderInode && s.inodeAtPath == newInode; }),
             "the folder was not synced after the rename");
#endif
}

void TestSettingsUnix::concurrentWritersNeverExposeAPartialFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    // The [other] section and the 8192-byte padding are shared by all three versions; only the
    // three values differ between them.
    const QByteArray start = "; shared\n[program]\nselect=1\nfirst=0\nsecond=0\n[other]\nx=1\n" + QByteArray(8192, ';')
                             + "\n";
    const QByteArray byA = "; shared\n[program]\nselect=1\nfirst=111\nsecond=111\n[other]\nx=1\n"
                           + QByteArray(8192, ';') + "\n";
    const QByteArray byB = "; shared\n[program]\nselect=0\nfirst=222\nsecond=222\n[other]\nx=1\n"
                           + QByteArray(8192, ';') + "\n";
    testfiles::writeAll(path, start);

    // The reading loop below stops once both writers have finished or a torn read has been seen.
    std::atomic<int> writersLeft{2};
    std::atomic<int> writeErrors{0};
    const auto writer = [&](const Values &values) {
        for (int i = 0; i < 100; ++i) {
            // Any non-empty message counts as a failed write.
            if (!writeError(path, values).isEmpty())
                ++writeErrors;
        }
        --writersLeft;
    };

    QByteArray torn;
    int reads = 0;
    std::thread a(writer, Values{{u"select"_qs, 1}, {u"first"_qs, 111}, {u"second"_qs, 111}});
    std::thread b(writer, Values{{u"select"_qs, 0}, {u"first"_qs, 222}, {u"second"_qs, 222}});
    // The main thread reads the file continuously while both threads write 100 times each.
    while (writersLeft > 0 && torn.isNull()) {
        const QByteArray seen = testfiles::readAll(path);
        ++reads;
        // Any content other than one of the three whole versions counts as torn.
        if (seen != start && seen != byA && seen != byB)
            torn = seen;
    }
    a.join();
    b.join();

    QCOMPARE(writeErrors.load(), 0);
    // The failure message shows the first 200 bytes of the torn content.
    QVERIFY2(torn.isNull(), torn.left(200).constData());
    const QByteArray last = testfiles::readAll(path);
    // Each writer wrote at least once, so the start content cannot be what remains.
    QVERIFY(last == byA || last == byB);
    // Fails when both writers finished before the first read.
    QVERIFY(reads > 0);
    // No temporary file is left by either writer.
    QCOMPARE(entriesOf(dir.path()), QStringList{u"options.ini"_qs});
}

void TestSettingsUnix::userConfigFolder_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");  // null: unset
    QTest::addColumn<QByteArray>("home");           // null: unset
    QTest::addColumn<QString>("expected");          // "<account>": the account's home from the password database

    // An absolute value is used as it is, without its trailing slash.
    QTest::newRow("XDG_CONFIG_HOME absolute") << QByteArray("/srv/cfg/") << QByteArray("/home/u") << u"/srv/cfg"_qs;
    QTest::newRow("XDG_CONFIG_HOME relative is ignored")
        << QByteArray("rel/cfg") << QByteArray("/home/u") << u"/home/u/.config"_qs;
    QTest::newRow("XDG_CONFIG_HOME empty") << QByteArray("") << QByteArray("/home/u") << u"/home/u/.config"_qs;
    QTest::newRow("only HOME") << QByteArray() << QByteArray("/home/u") << u"/home/u/.config"_qs;
    // With HOME unset, empty or relative, the folder comes from the password database entry of the
    // effective user.
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << u"<account>/.config"_qs;
    QTest::newRow("HOME empty") << QByteArray() << QByteArray("") << u"<account>/.config"_qs;
    QTest::newRow("HOME relative") << QByteArray() << QByteArray("somewhere") << u"<account>/.config"_qs;
}

void TestSettingsUnix::userConfigFolder()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);

    // Looked up for the effective uid, the same user whose home the expected value names.
    const passwd *account = ::getpwuid(::geteuid());
    QVERIFY(account && account->pw_dir);
    // Cleaned so the expected path has the same form as the returned one.
    expected.replace(u"<account>"_qs, QDir::cleanPath(QFile::decodeName(account->pw_dir)));
    // A null value means the variable is unset for the call below.
    const EnvironmentValue xdg("XDG_CONFIG_HOME", xdgConfigHome);
    const EnvironmentValue homeValue("HOME", home);
    QCOMPARE(settings::file::userConfigFolder(), expected);
}

// A test main that needs no GUI application object.
QTEST_GUILESS_MAIN(TestSettingsUnix)
#include "tst_settings_unix.moc"
