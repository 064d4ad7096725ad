// One copy at a time on a POSIX system: a lock on a file in a folder only this user may enter says
// that a copy runs (the kernel lets it go with the process, however that ends), and a local socket
// beside it takes the requests of later starts.
//
// The folder is chosen from the user id alone, never from the environment, so that every start of
// the same user meets the same name: the user's own runtime folder /run/user/UID when it is theirs
// and private (0700), else a private folder the program makes in the user's home.
#include "singleinstance.h"
#include "singleinstance_p.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace singleinstance {

QString keyText(const QString &settingsPath)
{
    // The folder exists by the time the program asks (the file itself may not yet): links and
    // dots in it resolve, so two ways of naming one folder give one name.
    const QFileInfo file(settingsPath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString path = folder.isEmpty() ? file.absoluteFilePath() : folder + u'/' + file.fileName();
    return path + u'\n' + QString::number(::geteuid());
}

}  // namespace singleinstance

namespace {

// Peers served at once; one more pushes out the one that waited longest.
constexpr size_t kMaxPeers = 16;
// A peer that has not sent its whole line by then is dropped.
constexpr int kPeerMs = 1000;
// A message, its line break included, is never longer: anything longer is not one of ours.
constexpr qsizetype kMaxMessage = 4096;
// How often a copy without the name tries for it again, and how often the copy holding it
// makes sure its socket is still there.
constexpr int kRetryMs = 100;
constexpr int kWatchMs = 1000;

bool isOwnPrivateFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 0777) == 0700;
}

// The folder at path, opened without following a link, when it is this user's and private.
int openPrivateFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && isOwnPrivateFolder(status))
        return fd;
    ::close(fd);
    return -1;
}

QByteArray homeFolder()
{
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return QByteArray(found->pw_dir);
}

struct Place {
    int folder = -1;
    QByteArray path;
    QString problem;
};

// Where this user's copies keep their names. The runtime folder goes with the user's sessions;
// without one (no session of the user's has been opened through the login manager) the names
// live in the home, which is the user's alone.
Place findPlace()
{
    Place place;
    place.path = "/run/user/" + QByteArray::number(::geteuid());
    place.folder = openPrivateFolder(place.path);
    if (place.folder >= 0)
        return place;
    const QByteArray home = homeFolder();
    if (!home.startsWith('/')) {
        place.problem = u"this user has no home folder to keep the name in"_qs;
        return place;
    }
    const QByteArray cache = home + "/.cache";
    place.path = cache + "/zelta-voronezh-run";
    ::mkdir(cache.constData(), 0700);
    ::mkdir(place.path.constData(), 0700);
    const int fd = ::open(place.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status = {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()) {
        // Made by this program: rights a mask or a copy widened are narrowed again.
        if ((status.st_mode & 0777) == 0700 || ::fchmod(fd, 0700) == 0) {
            place.folder = fd;
            return place;
        }
    }
    if (fd >= 0)
        ::close(fd);
    place.problem = QFile::decodeName(place.path) + u" is not a private folder of this user"_qs;
    return place;
}

// Puts whatever is called name in folder out of the way: a link, a FIFO, a socket, a folder or
// another's file is never anything a copy of this program holds.
void setAside(int folder, const QByteArray &name)
{
    if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
        return;
    if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0)
        return;
    const QByteArray aside = name + ".aside-" + QByteArray::number(::getpid()) + '-'
                             + QByteArray::number(qint64(QDeadlineTimer::current().deadlineNSecs()));
    ::renameat(folder, name.constData(), folder, aside.constData());
}

bool isOwnFile(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

// The lock file called name, made when missing; whatever else stands there is set aside first.
// Opening never blocks, whatever the file is.
int openLockFile(int folder, const QByteArray &name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::openat(folder, name.constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0 && isOwnFile(fd))
            return fd;
        if (fd >= 0)
            ::close(fd);
        else if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOSPC || errno == EROFS)
            return -1;
        setAside(folder, name);
    }
    return -1;
}

// Whether some process holds the lock on the file called name: shared (exclusive: also a shared
// one). Whatever is not this user's regular file is nobody's lock.
bool lockHeld(int folder, const QByteArray &name, bool exclusive = false)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = isOwnFile(fd) && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0
                      && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Waits for fd to be ready for events until deadline; false when it was not.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        struct pollfd p = {fd, events, 0};
        const int n = ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 60000)));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A later start connected to this copy: it has a second to send its line.
class Peer : public QObject
{
public:
    Peer(int fd, QObject *parent) : QObject(parent), fd(fd), notifier(fd, QSocketNotifier::Read) {}
    ~Peer() override { close(); }

    void close()
    {
        notifier.setEnabled(false);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int fd;
    QSocketNotifier notifier;
    QByteArray received;
};

enum class Take { Taken, Held, Failed };

}  // namespace

struct SingleInstance::Private {
    explicit Private(SingleInstance &owner) : owner(owner) {}

    SingleInstance &owner;
    Place place;
    QByteArray lockName, waitName, socketName;  // in place.folder
    QByteArray address;                         // the socket's path as bind() and connect() take it
    int lockFd = -1;                            // held while this copy has the name
    bool lockToTheEnd = false;                  // left for the kernel to let go at exit
    int waitFd = -1;                            // held, shared, while this copy waits for it
    int listenFd = -1;
    struct stat listening = {};  // the socket file this copy made, to know it is still there
    QSocketNotifier *incoming = nullptr;
    std::list<Peer *> peers;  // the one that came first, first
    QTimer *retry = nullptr;  // tries for the name while this copy waits for it
    QTimer *watcher = nullptr;

    bool guarded() const { return place.folder >= 0; }
    Take take();
    // Marks this copy as one waiting for the name.
    void markWaiting();
    // Makes the socket afresh (whatever was there goes) and takes the requests of later starts.
    void listen();
    void stopListening();
    // Rebuilds the socket when it is gone, or is no longer the one this copy made.
    void watch();
    void accept();
    void read(Peer *peer);
    void drop(Peer *peer);
    // Sends line to the running copy and waits for its answer, trying again while the lock
    // says a copy runs that does not listen yet (it is starting).
    bool request(const QByteArray &line, QDeadlineTimer deadline) const;
    int connectToServer() const;
};

SingleInstance::SingleInstance(const QString &settingsPath, QObject *parent)
    : QObject(parent),
      m_name(nameFor(settingsPath)),
      d(std::make_unique<Private>(*this))
{
    d->place = findPlace();
    if (!d->guarded())
        return;
    d->socketName = m_name.toLatin1();
    d->lockName = d->socketName + ".lock";
    d->waitName = d->socketName + ".wait";
    d->address = d->place.path + '/' + d->socketName;
    // A path too long for a socket's address is reached through the open folder instead.
    if (d->address.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        d->address = "/proc/self/fd/" + QByteArray::number(d->place.folder) + '/' + d->socketName;
}

SingleInstance::~SingleInstance()
{
    d->stopListening();
    if (d->lockFd >= 0 && !d->lockToTheEnd)
        ::close(d->lockFd);
    if (d->waitFd >= 0)
        ::close(d->waitFd);
    if (d->place.folder >= 0)
        ::close(d->place.folder);
}

QString SingleInstance::unguarded() const
{
    return d->place.problem;
}

Take SingleInstance::Private::take()
{
    if (lockFd >= 0)
        return Take::Taken;
    const int fd = openLockFile(place.folder, lockName);
    if (fd < 0)
        return Take::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Take::Held : Take::Failed;
    }
    lockFd = fd;
    return Take::Taken;
}

bool SingleInstance::claim()
{
    if (!d->guarded())
        return true;
    switch (d->take()) {
    case Take::Held:
        return false;
    case Take::Failed:
        // Nowhere to hold it: run unguarded, and say so, rather than not at all.
        d->place.problem = u"the lock in "_qs + QFile::decodeName(d->place.path) + u" cannot be taken"_qs;
        return true;
    case Take::Taken:
        break;
    }
    // The lock decides; the socket may follow once the window is on its way, off the path of a
    // first start (a later start meanwhile tries again while the lock is held).
    QTimer::singleShot(0, this, [this] { d->listen(); });
    return true;
}

void SingleInstance::Private::markWaiting()
{
    if (waitFd >= 0)
        return;
    waitFd = openLockFile(place.folder, waitName);
    if (waitFd >= 0 && ::flock(waitFd, LOCK_SH | LOCK_NB) != 0) {
        ::close(waitFd);
        waitFd = -1;
    }
}

void SingleInstance::claimWhenFree()
{
    if (!d->guarded() || d->lockFd >= 0 || d->retry)
        return;
    d->retry = new QTimer(this);
    const auto tryNow = [this] {
        // Marked before each try, so that a `--quit` never finds both the name and the mark free.
        d->markWaiting();
        if (d->take() != Take::Taken)
            return;
        d->retry->stop();
        d->listen();
        // The name is held before the mark goes.
        if (d->waitFd >= 0)
            ::close(d->waitFd);
        d->waitFd = -1;
    };
    connect(d->retry, &QTimer::timeout, this, tryNow);
    d->retry->start(kRetryMs);
    tryNow();
}

bool SingleInstance::claimed() const
{
    return d->lockFd >= 0;
}

void SingleInstance::holdUntilExit()
{
    d->lockToTheEnd = true;
}

void SingleInstance::Private::listen()
{
    stopListening();
    setAside(place.folder, socketName);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, address.constData(), size_t(address.size()));
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0 && ::listen(fd, 64) == 0
        && ::fstatat(place.folder, socketName.constData(), &listening, AT_SYMLINK_NOFOLLOW) == 0) {
        listenFd = fd;
        incoming = new QSocketNotifier(fd, QSocketNotifier::Read, &owner);
        QObject::connect(incoming, &QSocketNotifier::activated, &owner, [this] { accept(); });
    } else if (fd >= 0) {
        ::close(fd);
    }
    // Also when the socket could not be made now (no descriptor left): the watch tries again.
    if (!watcher) {
        watcher = new QTimer(&owner);
        QObject::connect(watcher, &QTimer::timeout, &owner, [this] { watch(); });
        watcher->start(kWatchMs);
    }
}

void SingleInstance::Private::stopListening()
{
    while (!peers.empty())
        drop(peers.front());
    delete incoming;
    incoming = nullptr;
    if (listenFd < 0)
        return;
    // The socket file goes with it while it is still the one this copy made.
    struct stat now = {};
    if (::fstatat(place.folder, socketName.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(now.st_mode)
        && now.st_ino == listening.st_ino && now.st_dev == listening.st_dev)
        ::unlinkat(place.folder, socketName.constData(), 0);
    ::close(listenFd);
    listenFd = -1;
}

void SingleInstance::Private::watch()
{
    struct stat now = {};
    const bool same = listenFd >= 0 && ::fstatat(place.folder, socketName.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
                      && S_ISSOCK(now.st_mode) && now.st_ino == listening.st_ino && now.st_dev == listening.st_dev;
    if (!same)
        listen();
}

void SingleInstance::Private::accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (peers.size() >= kMaxPeers)
                drop(peers.front());
            auto *peer = new Peer(fd, &owner);
            peers.push_back(peer);
            QObject::connect(&peer->notifier, &QSocketNotifier::activated, peer, [this, peer] { read(peer); });
            QTimer::singleShot(kPeerMs, peer, [this, peer] { drop(peer); });
            // A later start writes its line as it connects: most are answered here and now.
            read(peer);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors: the peer that waited longest makes room; with none to drop, the
            // socket rests a moment rather than wake the loop again at once.
            if (!peers.empty()) {
                drop(peers.front());
                continue;
            }
            incoming->setEnabled(false);
            QTimer::singleShot(kRetryMs, incoming, [this] { incoming->setEnabled(true); });
            return;
        }
        // The socket itself failed: made anew, once.
        incoming->setEnabled(false);
        QTimer::singleShot(0, &owner, [this] { listen(); });
        return;
    }
}

void SingleInstance::Private::read(Peer *peer)
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(peer->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            drop(peer);
            return;
        }
        peer->received.append(buffer, n);
        const qsizetype end = peer->received.indexOf('\n');
        if (end < 0 && peer->received.size() < kMaxMessage)
            continue;
        if (end < 0 || end >= kMaxMessage) {
            drop(peer);
            return;
        }
        // One message a connection: answered, and the peer goes, whatever else it sent.
        const QByteArray message = peer->received.left(end);
        const ssize_t sent = ::send(peer->fd, "ok\n", 3, MSG_DONTWAIT | MSG_NOSIGNAL);
        static_cast<void>(sent);
        drop(peer);
        // Outside the socket's own handling: the request may open a box with a loop of its own.
        QMetaObject::invokeMethod(
            &owner, [this, message] { singleinstance::deliver(owner, message); }, Qt::QueuedConnection);
        return;
    }
}

void SingleInstance::Private::drop(Peer *peer)
{
    const auto found = std::find(peers.begin(), peers.end(), peer);
    if (found == peers.end())
        return;
    peers.erase(found);
    // Closed at once: a copy out of descriptors needs this one now.
    peer->close();
    peer->deleteLater();
}

int SingleInstance::Private::connectToServer() const
{
    // Never blocks: a copy that does not take its connections (it is stopped) has a full queue.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, address.constData(), size_t(address.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0)
        return fd;
    ::close(fd);
    return -1;
}

bool SingleInstance::Private::request(const QByteArray &line, QDeadlineTimer deadline) const
{
    int fd = -1;
    while ((fd = connectToServer()) < 0) {
        if (deadline.hasExpired() || !lockHeld(place.folder, lockName))
            return false;
        QThread::msleep(50);
    }
    const QByteArray text = line + '\n';
    bool answered = waitFor(fd, POLLOUT, deadline)
                    && ::send(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL) == text.size();
    QByteArray answer;
    while (answered && !answer.contains('\n') && answer.size() < 16) {
        char buffer[16];
        answered = waitFor(fd, POLLIN, deadline);
        const ssize_t n = answered ? ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        answered = n > 0;
        if (answered)
            answer.append(buffer, n);
    }
    ::close(fd);
    return answered && answer == "ok\n";
}

bool SingleInstance::askToShow(const QByteArray &token)
{
    if (!d->guarded())
        return false;
    return d->request(singleinstance::showMessage(token), QDeadlineTimer(3000));
}

SingleInstance::QuitResult SingleInstance::askToQuit(int timeoutMs)
{
    if (!d->guarded())
        return QuitResult::CannotTell;
    const QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer askAgain(0);
    for (;;) {
        // The mark first: a copy waiting for the name takes the name before it lets the mark go.
        const bool waiting = lockHeld(d->place.folder, d->waitName, true);
        const bool running = lockHeld(d->place.folder, d->lockName);
        if (!waiting && !running)
            return QuitResult::NoneRuns;
        if (deadline.hasExpired())
            return QuitResult::StillRuns;
        // The lock goes with the process, after it has written its settings; a copy that takes the
        // name meanwhile is asked in turn, a second later at most.
        if (running && askAgain.hasExpired()) {
            d->request(singleinstance::quitMessage(), QDeadlineTimer(qMin<qint64>(deadline.remainingTime(), 1000)));
            askAgain.setRemainingTime(1000);
        }
        QThread::msleep(50);
    }
}
