// The settings file on a POSIX system.
#include "settingsfile_p.h"

#include <QFile>
#include <QDir>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings::file {

namespace {

class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The kernel's rule for links in shared folders (fs.protected_symlinks), kept
// whether the kernel enforces it or not: in a sticky, world-writable folder
// such as /tmp, a link is followed only when it is this user's own or the
// folder owner's, so nobody can plant one there to aim root's writes elsewhere.
bool mayFollow(const QByteArray &link, const struct stat &linkStatus)
{
    struct stat folder = {};
    if (::stat(folderOf(link).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// Where the chain of links at path ends. None for a loop, an unreadable link,
// or a link that may not be followed.
std::optional<QByteArray> resolveLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status = {};
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return path;
        if (!mayFollow(path, status))
            return std::nullopt;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0 || size_t(n) == sizeof target)
            return std::nullopt;
        const QByteArray next(target, n);
        path = next.startsWith('/') ? next : besideOf(path, next);
    }
    return std::nullopt;
}

// Removes the temporary files of earlier writes that never finished. A write
// under way holds a lock on its temporary file, so a second copy of the
// program writing at this moment keeps its own. Only this user's own files go:
// in a shared folder another user's file of that name is none of ours.
void removeLeftovers(int folder, const QByteArray &base)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTempName(QByteArrayView(entry->d_name, qsizetype(std::strlen(entry->d_name))), base))
            continue;
        struct stat named = {};
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
            || named.st_uid != ::geteuid())
            continue;
        const Fd fd(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened = {};
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != named.st_ino
            || opened.st_dev != named.st_dev || opened.st_uid != ::geteuid()
            || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new, locked temporary file beside the target; its name in name.
int createTemp(int folder, const QByteArray &base, bool replacing, QByteArray &name)
{
    // Until it takes the old file's mode, a replacement is private to its owner.
    const mode_t mode = replacing ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName(base);
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat status = {};
        // A cleanup running in a second copy may have taken the name away before the lock.
        if (locked == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

bool writeAll(int fd, const QByteArrayList &pieces)
{
    return writePieces(pieces, [fd](const char *data, qsizetype count) {
        ssize_t n;
        while ((n = ::write(fd, data, size_t(count))) < 0 && errno == EINTR) {
        }
        return qsizetype(n);
    });
}

// The replacement keeps the old file's owner and group where this process may
// give them (root may; others only a group they belong to), and its mode.
void keepOwnerAndMode(int fd, const struct stat &old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither may be given: the replacement is this process's own.
        }
    }
    // After the owner: changing the owner clears the set-id bits.
    ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

// Only a regular file is read. Anything else at the path (a named pipe, a
// device, a directory, a link that may not be followed) is not even opened
// where that can be seen in advance, and where it is swapped in meanwhile the
// open neither follows a link nor waits for a writer.
Contents read(const QString &path, qsizetype limit)
{
    const std::optional<QByteArray> native = resolveLinks(QFile::encodeName(path));
    if (!native)
        return {Found::NotRegular, {}};
    struct stat status = {};
    if (::lstat(native->constData(), &status) != 0)
        return {errno == ENOENT ? Found::Missing : Found::Unreadable, {}};
    if (!S_ISREG(status.st_mode))
        return {Found::NotRegular, {}};
    const Fd fd(::open(native->constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return {errno == ENOENT ? Found::Missing : errno == ELOOP ? Found::NotRegular : Found::Unreadable, {}};
    if (::fstat(fd.get(), &status) != 0)
        return {Found::Unreadable, {}};
    if (!S_ISREG(status.st_mode))
        return {Found::NotRegular, {}};
    return readBounded(status.st_size, limit, [&fd](char *buffer, qsizetype count) {
        ssize_t n;
        while ((n = ::read(fd.get(), buffer, size_t(count))) < 0 && errno == EINTR) {
        }
        return qsizetype(n);
    });
}

std::optional<QString> replacedBy(const QString &path)
{
    const std::optional<QByteArray> target = resolveLinks(QFile::encodeName(path));
    if (!target)
        return std::nullopt;
    return QFile::decodeName(*target);
}

// Writes the pieces to a temporary file beside target and renames it over
// target; the lock on the temporary file is held until the rename is done.
bool replace(const QString &targetPath, const QByteArrayList &pieces)
{
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray base = nameOf(target);
    Fd folder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#ifdef O_PATH
    // A folder that may be written but not listed: no cleanup, the rest as usual.
    if (!folder.valid() && errno == EACCES)
        folder.reset(::open(folderOf(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    if (!folder.valid())
        return false;

    struct stat old = {};
    const bool replacing = ::fstatat(folder.get(), base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT)
        return false;
    if (replacing && !S_ISREG(old.st_mode))
        return false;

    removeLeftovers(folder.get(), base);

    QByteArray name;
    const Fd temp(createTemp(folder.get(), base, replacing, name));
    if (!temp.valid())
        return false;
    if (replacing)
        keepOwnerAndMode(temp.get(), old);
    // The contents reach the disk before the rename makes them the file.
    if (!writeAll(temp.get(), pieces) || (::fsync(temp.get()) != 0 && errno != EINVAL)
        || ::renameat(folder.get(), name.constData(), folder.get(), base.constData()) != 0) {
        ::unlinkat(folder.get(), name.constData(), 0);
        return false;
    }
    // The new name itself reaches the disk; a failure here leaves a written
    // file behind, so it is not reported.
    ::fsync(folder.get());
    return true;
}

// Never taken here: the rename is one step, so a write stopped before it leaves the old file as it
// was, and the next write's cleanup removes what it left.
bool restoreLeftover(const QString &, qsizetype, const WholeTest &)
{
    return false;
}

// The XDG rules: XDG_CONFIG_HOME when it is an absolute path (a relative one is
// ignored), else .config in the home folder. Without HOME (as under some
// service managers) the account's own home from the password database, never
// the root of the file system.
QString userConfigFolder()
{
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (configured.startsWith(u'/'))
        return QDir::cleanPath(configured);
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (!home.startsWith(u'/')) {
        home.clear();
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
        struct passwd entry {
        };
        struct passwd *found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found
            && found->pw_dir && found->pw_dir[0] == '/')
            home = QFile::decodeName(found->pw_dir);
    }
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + u"/.config"_qs);
}

}  // namespace settings::file
