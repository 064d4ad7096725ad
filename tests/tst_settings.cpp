#include "settings.h"
#include "settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <dlfcn.h>
#include <sys/resource.h>
#endif

using Values = QList<std::pair<QString, qint32>>;

namespace {

const QString kSection = u"program"_qs;
const Values kThree = {{u"select"_qs, 0}, {u"first"_qs, 10}, {u"second"_qs, 20}};

// Byte string literal that may hold NUL bytes.
template <qsizetype N>
QByteArray raw(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return file.readAll();
}

// What stands at path, not following a symbolic link: the content of a
// regular file, the kind of anything else (never opened: a pipe would block).
QByteArray describe(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "<missing>";
    if (S_ISLNK(st.st_mode))
        return "<link to " + QFile::encodeName(QFile::symLinkTarget(path)) + ">";
    if (S_ISFIFO(st.st_mode))
        return "<fifo>";
    if (S_ISCHR(st.st_mode))
        return "<char device>";
    if (S_ISSOCK(st.st_mode))
        return "<socket>";
#endif
    return QFileInfo(path).isDir() ? QByteArray("<dir>") : readFile(path);
}

// Every entry below root with its content, so a comparison shows both a
// changed file and a temporary file left behind.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(root).relativeFilePath(path), describe(path));
    }
    return entries;
}

// The text in UTF-16 of the given byte order, after its byte-order mark.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    const bool little = order == QSysInfo::LittleEndian;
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

#ifdef Q_OS_UNIX
struct stat statusOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Runs fn on a thread of its own; true when it ended within five seconds. A
// call stuck opening a named pipe in folder is set free by opening the pipe
// from the other end, so a fault fails the test instead of hanging it.
template <typename Fn>
bool endsInTime(const QString &folder, Fn fn)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread worker([&] {
        fn();
        done.set_value();
    });
    const bool inTime = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QByteArray pipe = QFile::encodeName(entry.filePath());
            if (!S_ISFIFO(statusOf(entry.filePath()).st_mode))
                continue;
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(pipe.constData(), mode | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    worker.join();
    return inTime;
}
#endif

// Sets an environment variable (or unsets it, for a null value) for the length of a scope.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name))
    {
        set(value.isNull(), value);
    }
    ~EnvironmentValue() { set(!wasSet_, saved_); }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    void set(bool unset, const QByteArray &value)
    {
        if (unset)
            qunsetenv(name_);
        else
            qputenv(name_, value);
    }

    const char *name_;
    QByteArray saved_;
    bool wasSet_;
};

#ifdef Q_OS_UNIX
// A file of size bytes whose content is a hole but for tail at its end, so a
// file of any size costs no disk.
bool writeSparse(const QString &path, qint64 size, const QByteArray &tail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, off_t(size)) == 0
        && ::pwrite(fd, tail.constData(), size_t(tail.size()), off_t(size - tail.size())) == tail.size();
    ::close(fd);
    return ok;
}

QByteArray tailOf(const QString &path, qsizetype n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(f.size() - n))
        return "<cannot read>";
    return f.read(n);
}
#endif

#ifdef Q_OS_LINUX
// Caps the size of the files this process writes, as a full disk would; the
// cap holds for root too, unlike permissions.
class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of killing the test
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
    bool active_ = false;
};
#endif

#ifdef Q_OS_LINUX
// Every fsync the settings code makes while watched: what was synced, and what
// the watched path named at that moment, so the order against the rename shows.
struct SyncSeen {
    bool directory = false;
    ino_t inode = 0;
    ino_t inodeAtPath = 0;
};

struct SyncWatch {
    void begin(const QByteArray &watched, QList<SyncSeen> *into)
    {
        path = watched;
        seen = into;
    }
    void end() { seen = nullptr; }
    void note(int fd) const
    {
        if (!seen)
            return;
        struct stat synced {};
        struct stat named {};
        ::fstat(fd, &synced);
        ::lstat(path.constData(), &named);
        seen->append({S_ISDIR(synced.st_mode), synced.st_ino, named.st_ino});
    }

    QByteArray path;
    QList<SyncSeen> *seen = nullptr;
};

SyncWatch syncWatch;
#endif

}  // namespace

#ifdef Q_OS_LINUX
// Stands in for the C library's fsync in this test program, to see the calls.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    syncWatch.note(fd);
    return real(fd);
}
#endif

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
    void oversizedFileIsNeitherReadNorReplaced_data();
    void oversizedFileIsNeitherReadNorReplaced();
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
    void onlyARegularFileIsReadOrReplaced_data();
    void onlyARegularFileIsReadOrReplaced();
    void writeThroughLinks_data();
    void writeThroughLinks();
    void leftoversOfInterruptedWritesRemoved();
    void linksInSharedFoldersFollowTheKernelsRule_data();
    void linksInSharedFoldersFollowTheKernelsRule();
    void othersLeftoversInASharedFolderStay();
    void replacementKeepsOwnerGroupAndMode_data();
    void replacementKeepsOwnerGroupAndMode();
    void contentsReachTheDiskBeforeTheRename();
    void lastWriterWins();
    void concurrentWritersNeverExposeAPartialFile();
    void optionsPathOfThisBuild();
    void userConfigFolder_data();
    void userConfigFolder();
};

void TestSettings::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    const auto ok = [](const char *name, const QString &text, int value) {
        QTest::newRow(name) << text << true << value;
    };
    const auto none = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << false << 0;
    };

    ok("zero", u"0"_qs, 0);
    ok("decimal", u"42"_qs, 42);
    ok("plus sign", u"+42"_qs, 42);
    ok("minus sign", u"-42"_qs, -42);
    ok("minus zero", u"-0"_qs, 0);
    ok("leading zeros", u"007"_qs, 7);
    ok("decimal max", u"2147483647"_qs, INT_MAX);
    ok("decimal min", u"-2147483648"_qs, INT_MIN);
    ok("zeros before max", u"000002147483647"_qs, INT_MAX);
    none("decimal overflow", u"2147483648"_qs);
    none("negative decimal overflow", u"-2147483649"_qs);
    none("overflow past 64 bits", u"99999999999999999999999"_qs);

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
    ok("hex minus", u"-0x10"_qs, -16);
    ok("hex plus", u"+$10"_qs, 16);
    ok("hex minus with x prefix", u"-x1"_qs, -1);
    ok("hex minus wraps the 32 bits", u"-0xFFFFFFFF"_qs, 1);
    ok("hex minus high bit stays lowest", u"-0x80000000"_qs, INT_MIN);
    none("hex prefix without digits", u"0x"_qs);
    none("hex $ without digits", u"$"_qs);
    none("hex sign and prefix without digits", u"-$"_qs);
    none("hex sign after prefix", u"0x-5"_qs);
    none("hex plus after $", u"$+5"_qs);
    none("hex doubled prefix", u"0x0x5"_qs);
    none("hex space after prefix", u"0x 5"_qs);
    none("hex bad digit", u"0x1G"_qs);
    none("hex digits without prefix", u"1F"_qs);
    none("zero before hex prefix", u"00x5"_qs);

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

    const auto row = [](const char *name, const QByteArray &content, int expected) {
        QTest::newRow(name) << true << content << kSection << u"first"_qs << expected;
    };

    QTest::newRow("no file") << false << QByteArray() << kSection << u"first"_qs << -7;
    row("empty file", "", -7);
    row("plain", "[program]\nfirst=5\n", 5);
    row("CR LF endings", "[program]\r\nselect=1\r\nfirst=5\r\n", 5);
    row("CR LF, last line without LF", "[program]\r\nfirst=5\r", 5);
    row("last line without ending", "[program]\nfirst=5", 5);
    row("no section", "[other]\nfirst=5\n", -7);
    row("key above every section", "first=5\n[program]\n", -7);
    row("key only in a later section", "[program]\nselect=1\n[other]\nfirst=5\n", -7);
    row("section name is whole", "[programs]\nfirst=5\n", -7);
    row("key name is whole", "[program]\nfirst2=5\nfirs=6\n", -7);
    row("upper case section and key in file", "[PROGRAM]\nFIRST=5\n", 5);
    QTest::newRow("mixed case names asked for") << true << QByteArray("[program]\nfirst=5\n")
                                                << u"PrOgRaM"_qs << u"First"_qs << 5;
    row("blanks around names and value", "  [ program ]\t\n  first \t=  5 \t\n", 5);
    row("comment after header", "[program] ; remembered state\nfirst=5\n", 5);
    row("comment line is not a key", "[program]\n;first=3\nfirst=4\n", 4);
    row("line without '=' is skipped", "[program]\nfirst\nfirst=4\n", 4);
    row("first duplicate key wins", "[program]\nfirst=1\nFirst=2\n", 1);
    row("invalid first duplicate still wins", "[program]\nfirst=abc\nfirst=2\n", -7);
    row("first duplicate section wins", "[program]\nfirst=1\n[Program]\nfirst=2\n", 1);
    row("later duplicate section is not consulted", "[program]\nselect=1\n[program]\nfirst=2\n", -7);
    row("letters give the default", "[program]\nfirst=abc\n", -7);
    row("empty value gives the default", "[program]\nfirst=\n", -7);
    row("hex value", "[program]\nfirst=0x0A\n", 10);
    row("eight hex F", "[program]\nfirst=0xFFFFFFFF\n", -1);
    row("decimal overflow gives the default", "[program]\nfirst=2147483648\n", -7);
    row("'=' inside the value", "[program]\nfirst==5\n", -7);
    row("unclosed header still opens a section", "[program]\n[other\nfirst=5\n", -7);
    row("binary bytes around the section",
        raw("\x00\xff\xfe[\x01\n\x00=\x00\n\xc0\xc1\r\r\n[program]\n\x00\x7f=\x80\nfirst=5\n\xff\xff"), 5);
    row("binary byte in the value", raw("[program]\nfirst=5\x00\n"), -7);
    row("non-ASCII byte in the value", "[program]\nfirst=5\xa0\n", -7);
    row("NUL inside the key name", raw("[program]\nfir\x00st=5\nfirst=6\n"), 6);
    row("100,000-character line before the key",
        "[program]\n" + QByteArray(100000, 'q') + "\nfirst=5\n", 5);
    row("100,000-character key line ignored", "[program]\n" + QByteArray(100000, 'k') + "=1\nfirst=5\n", 5);
    row("number followed by 100,000 spaces", "[program]\nfirst=5" + QByteArray(100000, ' ') + "\n", 5);
    row("100,000 spaces before a number", "[program]\nfirst=" + QByteArray(100000, ' ') + "5\n", 5);
    row("100,000-digit value", "[program]\nfirst=" + QByteArray(100000, '1') + "\n", -7);
    row("zeros running past the cut", "[program]\nfirst=" + QByteArray(2046, '0') + "12\n", 1);

    row("UTF-8 mark before the section", "\xEF\xBB\xBF[program]\nfirst=5\n", 5);
    row("UTF-8 mark later in the file is no mark", "[other]\n\xEF\xBB\xBF[program]\nfirst=5\n", -7);
    row("UTF-16LE", le(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16BE", be(u"[program]\r\nfirst=5\r\n"_qs), 5);
    row("UTF-16 with Cyrillic names around", le(u"; настройки\n[остановки]\nfirst=1\n[Program]\nключ=2\nFirst = 0x0A\n"_qs), 10);
    row("UTF-16 with an odd last byte", be(u"[program]\nfirst=5"_qs) + "\x35", 5);
    row("UTF-16 fullwidth digit is no digit", le(u"[program]\nfirst=\uFF15\n"_qs), -7);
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
        writeFile(path, content);

    QCOMPARE(settings::readInteger(path, section, key, -7), expected);
    if (exists)
        QCOMPARE(readFile(path), content);  // reading never changes the file
}

void TestSettings::readUnopenablePathGivesDefault()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QString directory = dir.filePath(u"options.ini"_qs);
    QVERIFY(QDir().mkdir(directory));
    QCOMPARE(settings::readInteger(directory, kSection, u"first"_qs, 3), 3);

    const QString plain = dir.filePath(u"plain"_qs);
    writeFile(plain, "[program]\nfirst=5\n");
    QCOMPARE(settings::readInteger(plain + u"/options.ini"_qs, kSection, u"first"_qs, 3), 3);
}

void TestSettings::hugeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);

    // About 30 MB of random bytes (with a fixed seed), then the section.
    QList<quint32> noise(30 * 1024 * 1024 / sizeof(quint32));
    QRandomGenerator(20240601).fillRange(noise.data(), noise.size());
    const QByteArray head = "; generated\n"
        + QByteArray(reinterpret_cast<const char *>(noise.constData()), noise.size() * sizeof(quint32))
        + "\n";
    writeFile(path, head + "[Program]\r\nFirst = 0x1F\r\n");

    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), 31);
    QCOMPARE(settings::readInteger(path, kSection, u"second"_qs, -7), -7);

    settings::writeIntegers(path, kSection, {{u"first"_qs, 7}, {u"second"_qs, 8}});
    QVERIFY(readFile(path) == head + "[Program]\r\nFirst = 7\r\nsecond=8\n");
}

void TestSettings::oversizedFileIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");

    QTest::newRow("at the limit") << qint64(settings::kMaxFileSize) << true;
    QTest::newRow("one byte over the limit") << qint64(settings::kMaxFileSize) + 1 << false;
    QTest::newRow("sparse 1 TB") << (qint64(1) << 40) << false;
}

void TestSettings::oversizedFileIsNeitherReadNorReplaced()
{
#ifndef Q_OS_UNIX
    QSKIP("makes sparse files with POSIX calls");
#else
    QFETCH(qint64, size);
    QFETCH(bool, used);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray tail = "\n[program]\nselect=0\nfirst=5\nsecond=6\n";
    if (!writeSparse(path, size, tail))
        QSKIP("this file system takes no sparse file of that size");

    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), used ? 5 : -7);
    QString message;
    try {
        settings::writeIntegers(path, kSection, kThree);
    } catch (const settings::WriteError &error) {
        message = QString::fromUtf8(error.what());
    }
    if (used) {
        QCOMPARE(message, QString());
        const QByteArray written = "\n[program]\nselect=0\nfirst=10\nsecond=20\n";
        QCOMPARE(tailOf(path, written.size()), written);
        QCOMPARE(QFileInfo(path).size(), size + 2);  // "5" and "6" became "10" and "20"
    } else {
        QCOMPARE(message, u"Unable to write to "_qs + QDir::toNativeSeparators(path));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(tailOf(path, tail.size()), tail);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_qs});
#endif
}

void TestSettings::oneReadServesEveryKey()
{
    // The three keys of the start come from one version of the file, even when
    // a second copy rewrites it between them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[program]\nselect=0\nfirst=11\nsecond=12\n");

    const settings::Snapshot file(path);
    QCOMPARE(file.integer(kSection, u"select"_qs), std::optional<qint32>(0));
    writeFile(path, "[program]\nselect=1\nfirst=21\nsecond=22\n");
    QCOMPARE(file.integer(kSection, u"first"_qs), std::optional<qint32>(11));
    QVERIFY(QFile::remove(path));
    QCOMPARE(file.integer(u"PROGRAM"_qs, u"Second"_qs), std::optional<qint32>(12));
    QCOMPARE(file.integer(kSection, u"third"_qs), std::nullopt);

    QCOMPARE(settings::Snapshot(path).integer(kSection, u"first"_qs), std::nullopt);
}

void TestSettings::writeNewFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);

    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 0}, {u"second"_qs, 0}});
    QCOMPARE(readFile(path), QByteArray("[program]\nselect=1\nfirst=0\nsecond=0\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_qs});
}

void TestSettings::writeExisting_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // after writing select=0, first=10, second=20

    QTest::newRow("empty file") << QByteArray("") << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("only values change")
        << QByteArray("; state of the window\n[view]\nzoom=3\n\n[program]\nselect=1\n; stops\nfirst=0\n"
                      "second=1\nother=9\n\n[tail]\nk=v\n")
        << QByteArray("; state of the window\n[view]\nzoom=3\n\n[program]\nselect=0\n; stops\nfirst=10\n"
                      "second=20\nother=9\n\n[tail]\nk=v\n");
    QTest::newRow("CR LF kept")
        << QByteArray("[program]\r\nselect=1\r\nfirst=0\r\nsecond=1\r\n")
        << QByteArray("[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n");
    QTest::newRow("mixed endings kept per line")
        << QByteArray("[program]\nselect=1\r\nfirst=0\nsecond=1\r\n")
        << QByteArray("[program]\nselect=0\r\nfirst=10\nsecond=20\r\n");
    QTest::newRow("names keep their case and spacing")
        << QByteArray("  [ PROGRAM ] ;x\nSELECT = 1 \t\n\tFirst=\t0x0A\nsecond =\n")
        << QByteArray("  [ PROGRAM ] ;x\nSELECT = 0 \t\n\tFirst=\t10\nsecond =20\n");
    QTest::newRow("missing keys go after the section's last line, in order")
        << QByteArray("[program]\nfirst=3\n; note\n\n\n[other]\nselect=5\n")
        << QByteArray("[program]\nfirst=10\n; note\nselect=0\nsecond=20\n\n\n[other]\nselect=5\n");
    QTest::newRow("missing keys after a bare header")
        << QByteArray("[program]\n[other]\nx=1\n")
        << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n[other]\nx=1\n");
    QTest::newRow("added keys use CR LF in a CR LF file")
        << QByteArray("[program]\r\nfirst=3\r\n\r\n[other]\r\n")
        << QByteArray("[program]\r\nfirst=10\r\nselect=0\r\nsecond=20\r\n\r\n[other]\r\n");
    QTest::newRow("section ends the file without a line ending")
        << QByteArray("[program]\nselect=1")
        << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20");
    QTest::newRow("missing section appended")
        << QByteArray("[other]\nfirst=1\n")
        << QByteArray("[other]\nfirst=1\n[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("missing section after a last line without ending")
        << QByteArray("[other]\r\nfirst=1")
        << QByteArray("[other]\r\nfirst=1\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n");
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

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, before);

    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(readFile(path), after);
    QCOMPARE(settings::readInteger(path, kSection, u"select"_qs, -7), 0);
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), 10);
    QCOMPARE(settings::readInteger(path, kSection, u"second"_qs, -7), 20);
}

void TestSettings::writeRoundTrip_data()
{
    QTest::addColumn<int>("value");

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
    QCOMPARE(readFile(path), "[program]\nfirst=" + QByteArray::number(value) + "\n");
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, 12345), value);
}

enum class Blocker { DirectoryAtPath, PathUnderFile, ReadOnlyDirectory, UnreadableFile, FileSizeLimit, ReadOnlyFile };

void TestSettings::writeFailure_data()
{
    QTest::addColumn<Blocker>("blocker");

    QTest::newRow("directory where the file should be") << Blocker::DirectoryAtPath;
    QTest::newRow("path under a regular file") << Blocker::PathUnderFile;
    QTest::newRow("read-only directory") << Blocker::ReadOnlyDirectory;
    QTest::newRow("file that cannot be read") << Blocker::UnreadableFile;
    QTest::newRow("file size limit hit while writing") << Blocker::FileSizeLimit;
#ifdef Q_OS_WIN
    // Windows' own "do not change" on a file; a Unix editor replaces a file of mode 444.
    QTest::newRow("read-only file") << Blocker::ReadOnlyFile;
#endif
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
        writeFile(path + u"/inside"_qs, old);
        break;
    case Blocker::PathUnderFile:
        writeFile(dir.filePath(u"plain"_qs), old);
        path = dir.filePath(u"plain/options.ini"_qs);
        break;
    case Blocker::ReadOnlyFile:
        writeFile(path, old);
        break;
    case Blocker::ReadOnlyDirectory:
    case Blocker::UnreadableFile:
        // The permissions are taken away below; an unreadable file is writable but not
        // readable, so rewriting it would throw its content away.
#ifdef Q_OS_WIN
        QSKIP("access rights stop this on Windows, which Wine does not model; the read-only attribute does not");
#endif
#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root");
#endif
        writeFile(path, old);
        break;
    case Blocker::FileSizeLimit:
#ifndef Q_OS_LINUX
        QSKIP("needs a file size limit");
#endif
        // The new file is as large as the old one, so the cap stops it partway.
        writeFile(path, old + "; " + QByteArray(64 * 1024, 'p') + "\n");
        break;
    }
    const auto before = snapshot(dir.path());
    if (blocker == Blocker::ReadOnlyDirectory)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (blocker == Blocker::UnreadableFile)
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    if (blocker == Blocker::ReadOnlyFile)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));

    QString message;
    try {
#ifdef Q_OS_LINUX
        std::optional<FileSizeCap> cap;
        if (blocker == Blocker::FileSizeLimit) {
            cap.emplace(16 * 1024);
            QVERIFY(cap->active());
        }
#endif
        settings::writeIntegers(path, kSection, kThree);
    } catch (const settings::WriteError &error) {
        message = QString::fromUtf8(error.what());
    }
    if (blocker == Blocker::ReadOnlyDirectory)
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (blocker == Blocker::UnreadableFile || blocker == Blocker::ReadOnlyFile)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(message, u"Unable to write to "_qs + QDir::toNativeSeparators(path));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestSettings::encodingsAndLineEndsKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // after writing select=0, first=10, second=20

    const QString three = u"select=0\nfirst=10\nsecond=20\n"_qs;
    QTest::newRow("UTF-8 mark kept, its section found")
        << QByteArray("\xEF\xBB\xBF[program]\nselect=1\nfirst=0\n")
        << QByteArray("\xEF\xBB\xBF[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("UTF-8 mark alone")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("UTF-16LE with CR LF")
        << le(u"; ёлка\r\n[program]\r\nselect=1\r\n"_qs)
        << le(u"; ёлка\r\n[program]\r\nselect=0\r\nfirst=10\r\nsecond=20\r\n"_qs);
    QTest::newRow("UTF-16BE, section appended")
        << be(u"[другое]\nключ=1\n"_qs) << be(u"[другое]\nключ=1\n[program]\n"_qs + three);
    QTest::newRow("UTF-16 mark alone") << le(QString()) << le(u"[program]\n"_qs + three);
    QTest::newRow("UTF-16 keeps an odd last byte")
        << le(u"[program]\nfirst=3\n"_qs) + "\x07" << le(u"[program]\nfirst=10\nselect=0\nsecond=20\n"_qs) + "\x07";
    QTest::newRow("UTF-16 keeps a lone surrogate")
        << le(u"[program]\n;"_qs + QChar(0xD800) + u"\n"_qs)
        << le(u"[program]\n;"_qs + QChar(0xD800) + u"\nselect=0\nfirst=10\nsecond=20\n"_qs);
    QTest::newRow("lone CR kept and used")
        << QByteArray("[program]\rselect=1\rfirst=0\r") << QByteArray("[program]\rselect=0\rfirst=10\rsecond=20\r");
    QTest::newRow("lone CR, section appended after a last line without ending")
        << QByteArray("[other]\rk=v") << QByteArray("[other]\rk=v\r[program]\rselect=0\rfirst=10\rsecond=20\r");
    QTest::newRow("the first line ending decides")
        << QByteArray("; a\r[other]\nk=v\r\n") << QByteArray("; a\r[other]\nk=v\r\n[program]\rselect=0\rfirst=10\rsecond=20\r");
    QTest::newRow("a line keeps its own ending, added lines take the first")
        << QByteArray("[program]\r\nfirst=1\r") << QByteArray("[program]\r\nfirst=10\rselect=0\r\nsecond=20\r\n");
}

void TestSettings::encodingsAndLineEndsKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, before);

    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(readFile(path), after);
    QCOMPARE(settings::readInteger(path, kSection, u"select"_qs, -7), 0);
    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), 10);
    QCOMPARE(settings::readInteger(path, kSection, u"second"_qs, -7), 20);
    // The next exit finds what this one wrote: no second section, nothing added.
    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(readFile(path), after);
}

enum class Special { Fifo, LinkToFifo, LinkToCharDevice, Socket, Directory, LinkLoop };

void TestSettings::onlyARegularFileIsReadOrReplaced_data()
{
    QTest::addColumn<Special>("special");

    QTest::newRow("named pipe") << Special::Fifo;
    QTest::newRow("link to a named pipe") << Special::LinkToFifo;
    QTest::newRow("link to a character device") << Special::LinkToCharDevice;
    QTest::newRow("socket") << Special::Socket;
    QTest::newRow("directory") << Special::Directory;
    QTest::newRow("link to itself") << Special::LinkLoop;
}

void TestSettings::onlyARegularFileIsReadOrReplaced()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes, devices and sockets are POSIX files");
#else
    QFETCH(Special, special);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray native = QFile::encodeName(path);
    const QByteArray pipe = QFile::encodeName(dir.filePath(u"pipe"_qs));
    QString device = u"/dev/null"_qs;
    int socketFd = -1;
    switch (special) {
    case Special::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        break;
    case Special::LinkToFifo:
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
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
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        break;
    }
    case Special::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Special::LinkLoop:
        QVERIFY(QFile::link(u"options.ini"_qs, path));
        break;
    }
    // A leftover of an interrupted write stays too: a refused write changes nothing.
    writeFile(dir.filePath(u"options.ini.AbCdEf"_qs), "[program]\nfirst=5\n");
    const auto before = snapshot(dir.path());

    int read = 0;
    QVERIFY2(endsInTime(dir.path(), [&] { read = settings::readInteger(path, kSection, u"first"_qs, -7); }),
             "reading did not end");
    QCOMPARE(read, -7);

    QString message;
    QVERIFY2(endsInTime(dir.path(),
                        [&] {
                            try {
                                settings::writeIntegers(path, kSection, kThree);
                            } catch (const settings::WriteError &error) {
                                message = QString::fromUtf8(error.what());
                            }
                        }),
             "writing did not end");
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(message, u"Unable to write to "_qs + QDir::toNativeSeparators(path));
    QCOMPARE(snapshot(dir.path()), before);
    QVERIFY(S_ISCHR(statusOf(device).st_mode));
#endif
}

void TestSettings::writeThroughLinks_data()
{
    QTest::addColumn<QStringList>("links");  // each "name -> target", options.ini first
    QTest::addColumn<QString>("target");     // the file the write replaces
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative link") << QStringList{u"options.ini -> real/target.ini"_qs} << u"real/target.ini"_qs << true;
    QTest::newRow("chain of two links")
        << QStringList{u"options.ini -> middle.ini"_qs, u"middle.ini -> real/target.ini"_qs} << u"real/target.ini"_qs
        << true;
    QTest::newRow("link relative to its own folder")
        << QStringList{u"options.ini -> real/link.ini"_qs, u"real/link.ini -> target.ini"_qs} << u"real/target.ini"_qs
        << true;
    QTest::newRow("link to a file not there yet")
        << QStringList{u"options.ini -> real/target.ini"_qs} << u"real/target.ini"_qs << false;
}

void TestSettings::writeThroughLinks()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes shortcuts on Windows, and symbolic links need a privilege there");
#endif
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"real"_qs));
    if (targetExists)
        writeFile(dir.filePath(target), "; kept\n[program]\nselect=1\n");
    QMap<QString, QByteArray> expected;
    for (const QString &link : links) {
        const QStringList parts = link.split(u" -> "_qs);
        QVERIFY(QFile::link(parts.at(1), dir.filePath(parts.at(0))));
        expected.insert(parts.at(0), describe(dir.filePath(parts.at(0))));
    }
    expected.insert(u"real"_qs, "<dir>");
    expected.insert(target, QByteArray(targetExists ? "; kept\n[program]\nselect=0\nfirst=10\nsecond=20\n"
                                                    : "[program]\nselect=0\nfirst=10\nsecond=20\n"));

    settings::writeIntegers(dir.filePath(u"options.ini"_qs), kSection, kThree);
    QCOMPARE(snapshot(dir.path()), expected);
    QCOMPARE(settings::readInteger(dir.filePath(u"options.ini"_qs), kSection, u"first"_qs, -7), 10);
}

void TestSettings::leftoversOfInterruptedWritesRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[program]\nselect=1\n");
    const QStringList leftovers = {u"options.ini.AbCdEf"_qs, u"options.ini.qwerty"_qs, u"options.ini.ZZZZZZ"_qs};
    for (const QString &name : leftovers) {
        writeFile(dir.filePath(name), "[program]\nfirst=");
        // Windows takes only a temporary file older than a minute for a leftover.
        QFile leftover(dir.filePath(name));
        QVERIFY(leftover.open(QIODevice::ReadWrite));
        QVERIFY(leftover.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QStringList kept = {u"options.ini.abc"_qs, u"options.ini.abcdefg"_qs, u"options.ini.abc12d"_qs,
                        u"options.ini.ab-cde"_qs, u"options.ini.bak"_qs, u"other.ini.AbCdEf"_qs,
                        u"options.iniXAbCdEf"_qs};
#ifndef Q_OS_WIN
    kept.append(u"OPTIONS.INI.AbCdEf"_qs);  // on Windows, the same name as a leftover's
#endif
    for (const QString &name : kept)
        writeFile(dir.filePath(name), "user's own");
    // Not regular files: a link (its target stays too), a folder, a pipe.
    writeFile(elsewhere.filePath(u"target"_qs), "linked");
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(elsewhere.filePath(u"target"_qs), dir.filePath(u"options.ini.LinkLk"_qs)));
#endif
    QVERIFY(QDir(dir.path()).mkdir(u"options.ini.Folder"_qs));
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"options.ini.PipePp"_qs)).constData(), 0644), 0);
    // A second copy writing at this moment holds its temporary file locked.
    writeFile(dir.filePath(u"options.ini.Locked"_qs), "being written");
    const int busy = ::open(QFile::encodeName(dir.filePath(u"options.ini.Locked"_qs)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(busy >= 0);
    QCOMPARE(::flock(busy, LOCK_EX), 0);
#endif
    auto expected = snapshot(dir.path());
    for (const QString &name : leftovers)
        expected.remove(name);
    expected[u"options.ini"_qs] = "[program]\nselect=0\nfirst=10\nsecond=20\n";

    settings::writeIntegers(path, kSection, kThree);
#ifdef Q_OS_UNIX
    ::close(busy);
#endif
    QCOMPARE(snapshot(dir.path()), expected);
    QCOMPARE(readFile(elsewhere.filePath(u"target"_qs)), QByteArray("linked"));
}

void TestSettings::linksInSharedFoldersFollowTheKernelsRule_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("othersFolder");  // the folder belongs to the other user
    QTest::addColumn<bool>("othersLink");    // the link belongs to the other user
    QTest::addColumn<bool>("followed");

    QTest::newRow("another user's link in a sticky shared folder") << 01777 << false << true << false;
    QTest::newRow("this user's link in a sticky shared folder") << 01777 << false << false << true;
    QTest::newRow("the folder owner's link in a sticky shared folder") << 01777 << true << true << true;
    QTest::newRow("another user's link, shared folder without the sticky bit") << 0777 << false << true << true;
    QTest::newRow("another user's link, sticky folder not writable by all") << 01775 << false << true << true;
}

// As root, another user can plant a link at options.ini in a folder like /tmp;
// followed, it would make root rewrite whatever file the link names.
void TestSettings::linksInSharedFoldersFollowTheKernelsRule()
{
#ifndef Q_OS_UNIX
    QSKIP("POSIX owners and sticky folders");
#else
    QFETCH(int, folderMode);
    QFETCH(bool, othersFolder);
    QFETCH(bool, othersLink);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("only root gives a folder and a link to another user");
    const uid_t other = 65534;

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString shared = top.filePath(u"shared"_qs);
    const QString victims = top.filePath(u"victims"_qs);
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(QDir().mkdir(victims));
    const QByteArray nativeShared = QFile::encodeName(shared);
    QCOMPARE(::chown(nativeShared.constData(), othersFolder ? other : 0, 0), 0);
    QCOMPARE(::chmod(nativeShared.constData(), mode_t(folderMode)), 0);

    const QString victim = QDir(victims).filePath(u"victim.ini"_qs);
    const QByteArray victimContent = "[program]\nselect=0\nfirst=5\nsecond=6\n";
    writeFile(victim, victimContent);
    // Root's own file of the form the clean-up of interrupted writes takes away.
    writeFile(victim + u".AbCdEf"_qs, "root's own");
    const QString path = QDir(shared).filePath(u"options.ini"_qs);
    QVERIFY(QFile::link(victim, path));
    QCOMPARE(::lchown(QFile::encodeName(path).constData(), othersLink ? other : 0, 0), 0);

    QCOMPARE(settings::readInteger(path, kSection, u"first"_qs, -7), followed ? 5 : -7);
    QString message;
    try {
        settings::writeIntegers(path, kSection, kThree);
    } catch (const settings::WriteError &error) {
        message = QString::fromUtf8(error.what());
    }

    QVERIFY(QFileInfo(path).isSymLink());
    if (followed) {
        QCOMPARE(message, QString());
        QCOMPARE(readFile(victim), QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n"));
        QVERIFY(!QFile::exists(victim + u".AbCdEf"_qs));
    } else {
        QCOMPARE(message, u"Unable to write to "_qs + QDir::toNativeSeparators(path));
        QCOMPARE(readFile(victim), victimContent);
        QCOMPARE(readFile(victim + u".AbCdEf"_qs), QByteArray("root's own"));
    }
#endif
}

void TestSettings::othersLeftoversInASharedFolderStay()
{
#ifndef Q_OS_UNIX
    QSKIP("POSIX owners and sticky folders");
#else
    if (::geteuid() != 0)
        QSKIP("only root gives a file to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[program]\nselect=1\n");
    writeFile(dir.filePath(u"options.ini.OwnOne"_qs), "[program]\nfirst=");
    const QString others = dir.filePath(u"options.ini.Theirs"_qs);
    writeFile(others, "another user's file");
    QCOMPARE(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);

    settings::writeIntegers(path, kSection, kThree);

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{u"options.ini"_qs, u"options.ini.Theirs"_qs}));
    QCOMPARE(readFile(others), QByteArray("another user's file"));
#endif
}

void TestSettings::replacementKeepsOwnerGroupAndMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner");  // -1: this process's own
    QTest::addColumn<int>("group");

    QTest::newRow("mode 640") << 0640 << -1 << -1;
    QTest::newRow("mode 604") << 0604 << -1 << -1;
    QTest::newRow("mode 600") << 0600 << -1 << -1;
    QTest::newRow("mode 000") << 0000 << -1 << -1;
    QTest::newRow("another user's file") << 0640 << 65534 << 65534;
    QTest::newRow("another group") << 0664 << -1 << 65534;
}

void TestSettings::replacementKeepsOwnerGroupAndMode()
{
#ifndef Q_OS_UNIX
    QSKIP("POSIX owners and modes");
#else
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(int, group);

    const bool root = ::geteuid() == 0;
    if (mode == 0 && !root)
        QSKIP("only root reads a file of mode 000");
    if (owner >= 0 && !root)
        QSKIP("only root gives a file to another user");
    if (group >= 0 && !root)
        QSKIP("only root gives a file to a group not its own here");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[program]\nselect=1\n");
    const QByteArray native = QFile::encodeName(path);
    const uid_t uid = owner < 0 ? ::geteuid() : uid_t(owner);
    const gid_t gid = group < 0 ? ::getegid() : gid_t(group);
    QCOMPARE(::chown(native.constData(), uid, gid), 0);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    const mode_t oldMask = ::umask(022);
    const ino_t oldInode = statusOf(path).st_ino;

    settings::writeIntegers(path, kSection, kThree);
    ::umask(oldMask);

    const struct stat after = statusOf(path);
    QVERIFY(after.st_ino != oldInode);  // replaced, not written in place
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, uid);
    QCOMPARE(after.st_gid, gid);
    QCOMPARE(readFile(path), QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n"));
#endif
}

void TestSettings::contentsReachTheDiskBeforeTheRename()
{
#ifndef Q_OS_LINUX
    QSKIP("watches fsync through symbol interposition");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[program]\nselect=1\n");
    const ino_t oldInode = statusOf(path).st_ino;

    QList<SyncSeen> seen;
    syncWatch.begin(QFile::encodeName(path), &seen);
    settings::writeIntegers(path, kSection, kThree);
    syncWatch.end();

    const ino_t newInode = statusOf(path).st_ino;
    QVERIFY(newInode != oldInode);
    const auto file = std::find_if(seen.begin(), seen.end(), [&](const SyncSeen &s) {
        return !s.directory && s.inode == newInode && s.inodeAtPath == oldInode;
    });
    QVERIFY2(file != seen.end(), "the new contents were not synced before the rename");
    const ino_t folderInode = statusOf(dir.path()).st_ino;
    QVERIFY2(std::any_of(file, seen.end(),
                         [&](const SyncSeen &s) {
                             return s.directory && s.inode == folderInode && s.inodeAtPath == newInode;
                         }),
             "the folder was not synced after the rename");
#endif
}

void TestSettings::lastWriterWins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    writeFile(path, "[view]\nzoom=2\n");

    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 5}, {u"second"_qs, 5}});
    settings::writeIntegers(path, kSection, kThree);
    QCOMPARE(readFile(path), QByteArray("[view]\nzoom=2\n[program]\nselect=0\nfirst=10\nsecond=20\n"));

    settings::writeIntegers(path, kSection, {{u"select"_qs, 1}, {u"first"_qs, 5}, {u"second"_qs, 5}});
    QCOMPARE(readFile(path), QByteArray("[view]\nzoom=2\n[program]\nselect=1\nfirst=5\nsecond=5\n"));
}

void TestSettings::concurrentWritersNeverExposeAPartialFile()
{
#ifdef Q_OS_WIN
    // Windows does not open a file while it is swapped, so a reader that never lets go keeps the
    // swaps out; and under Wine, threads swapping one file without pause leave temporary files.
    QSKIP("a reader holding the file without pause is not how Windows shares a file being replaced");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"options.ini"_qs);
    const QByteArray start = "; shared\n[program]\nselect=1\nfirst=0\nsecond=0\n[other]\nx=1\n" + QByteArray(8192, ';') + "\n";
    const QByteArray byA = "; shared\n[program]\nselect=1\nfirst=111\nsecond=111\n[other]\nx=1\n" + QByteArray(8192, ';') + "\n";
    const QByteArray byB = "; shared\n[program]\nselect=0\nfirst=222\nsecond=222\n[other]\nx=1\n" + QByteArray(8192, ';') + "\n";
    writeFile(path, start);

    std::atomic<int> writersLeft{2};
    std::atomic<int> writeErrors{0};
    const auto writer = [&](const Values &values) {
        for (int i = 0; i < 100; ++i) {
            try {
                settings::writeIntegers(path, kSection, values);
            } catch (const settings::WriteError &) {
                ++writeErrors;
            }
        }
        --writersLeft;
    };

    QByteArray torn;
    int reads = 0;
    std::thread a(writer, Values{{u"select"_qs, 1}, {u"first"_qs, 111}, {u"second"_qs, 111}});
    std::thread b(writer, Values{{u"select"_qs, 0}, {u"first"_qs, 222}, {u"second"_qs, 222}});
    while (writersLeft > 0 && torn.isNull()) {
        const QByteArray seen = readFile(path);
        ++reads;
        if (seen != start && seen != byA && seen != byB)
            torn = seen;
    }
    a.join();
    b.join();

    QCOMPARE(writeErrors.load(), 0);
    QVERIFY2(torn.isNull(), torn.left(200).constData());
    const QByteArray last = readFile(path);
    QVERIFY(last == byA || last == byB);
    QVERIFY(reads > 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_qs});
}

// The default build keeps options.ini beside the executable; the installed build, in the
// user's configuration folder, which it creates.
void TestSettings::optionsPathOfThisBuild()
{
#ifdef ZELTA_SETTINGS_IN_CONFIG_DIR
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QFileInfo options(settings::optionsPath());
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(options.fileName(), u"options.ini"_qs);
    QCOMPARE(options.absolutePath(), QDir(config.path()).filePath(QCoreApplication::applicationName()));
    QVERIFY(options.dir().exists());
#else
    const QFileInfo options(settings::optionsPath());
    QCOMPARE(options.fileName(), u"options.ini"_qs);
    QVERIFY(options.isAbsolute());
    QVERIFY(QFileInfo(options.dir(), QFileInfo(QCoreApplication::applicationFilePath()).fileName()).isExecutable());
#endif
}

void TestSettings::userConfigFolder_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");  // null: unset
    QTest::addColumn<QByteArray>("home");           // null: unset
    QTest::addColumn<QString>("expected");          // "<account>": the account's home from the password database

    QTest::newRow("XDG_CONFIG_HOME absolute") << QByteArray("/srv/cfg/") << QByteArray("/home/u") << u"/srv/cfg"_qs;
    QTest::newRow("XDG_CONFIG_HOME relative is ignored") << QByteArray("rel/cfg") << QByteArray("/home/u")
                                                         << u"/home/u/.config"_qs;
    QTest::newRow("XDG_CONFIG_HOME empty") << QByteArray("") << QByteArray("/home/u") << u"/home/u/.config"_qs;
    QTest::newRow("only HOME") << QByteArray() << QByteArray("/home/u") << u"/home/u/.config"_qs;
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << u"<account>/.config"_qs;
    QTest::newRow("HOME empty") << QByteArray() << QByteArray("") << u"<account>/.config"_qs;
    QTest::newRow("HOME relative") << QByteArray() << QByteArray("somewhere") << u"<account>/.config"_qs;
}

void TestSettings::userConfigFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("the XDG rules and the password database");
#else
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);

    const passwd *account = ::getpwuid(::geteuid());
    QVERIFY(account && account->pw_dir);
    expected.replace(u"<account>"_qs, QDir::cleanPath(QFile::decodeName(account->pw_dir)));
    const EnvironmentValue xdg("XDG_CONFIG_HOME", xdgConfigHome);
    const EnvironmentValue homeValue("HOME", home);
    QCOMPARE(settings::file::userConfigFolder(), expected);
#endif
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
