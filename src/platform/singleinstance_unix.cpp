// One copy at a time on a POSIX system: a lock on a file in the user's runtime folder says that a
// copy runs (the kernel lets it go with the process, however that ends), and a local socket beside
// it takes the requests of later starts.
#include "singleinstance.h"
#include "singleinstance_p.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A folder only this user may enter: nobody else can take or plant the names in it.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
           && (status.st_mode & 077) == 0;
}

// The user's runtime folder, or a private one in /tmp where the session has none. Empty when
// neither can be had: the program then runs without the guard.
QByteArray runtimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return runtime;
    const QByteArray own = "/tmp/zelta-voronezh-" + QByteArray::number(::geteuid());
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own) ? own : QByteArray();
}

// Whether some process holds the lock on the file at path; a missing file is nobody's.
bool lockHeld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace

struct SingleInstance::Private {
    QByteArray lockPath;  // empty: no place for the guard
    QString socketPath;
    int lockFd = -1;  // held while this copy runs
    QLocalServer *server = nullptr;

    // Takes the requests of later starts for owner.
    void listen(SingleInstance &owner);
    // Sends line to the running copy and waits for its answer, trying again while the lock
    // says a copy runs that does not listen yet (it is starting).
    bool request(const QByteArray &line, QDeadlineTimer deadline) const;
};

SingleInstance::SingleInstance(const QString &settingsPath, QObject *parent)
    : QObject(parent),
      m_name(nameFor(settingsPath)),
      d(std::make_unique<Private>())
{
    const QByteArray folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    d->socketPath = QFile::decodeName(folder) + u'/' + m_name;
    d->lockPath = QFile::encodeName(d->socketPath) + ".lock";
}

SingleInstance::~SingleInstance()
{
    if (d->server)
        d->server->close();
    if (d->lockFd >= 0)
        ::close(d->lockFd);
}

bool SingleInstance::claim()
{
    if (d->lockPath.isEmpty())
        return true;
    const int fd = ::open(d->lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // nowhere to hold it: run unguarded rather than not at all
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno != EWOULDBLOCK;
    }
    d->lockFd = fd;
    // The lock decides; the socket may follow once the window is on its way, off the path of a
    // first start (a later start meanwhile tries again while the lock is held).
    QTimer::singleShot(0, this, [this] { d->listen(*this); });
    return true;
}

void SingleInstance::Private::listen(SingleInstance &owner)
{
    server = new QLocalServer(&owner);
    // Whatever socket is there was left by a copy that crashed: the lock was free. The folder is
    // this user's alone, so the socket needs no rights of its own.
    QLocalServer::removeServer(socketPath);
    server->listen(socketPath);
    QObject::connect(server, &QLocalServer::newConnection, &owner, [this, &owner] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, &owner, [socket, &owner] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 4096)
                        socket->abort();
                    return;
                }
                const QByteArray message = socket->readLine();
                socket->write("ok\n");
                socket->flush();
                singleinstance::deliver(owner, message);
            });
        }
    });
}

bool SingleInstance::claimed() const
{
    return d->lockFd >= 0;
}

bool SingleInstance::Private::request(const QByteArray &line, QDeadlineTimer deadline) const
{
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired() || !lockHeld(lockPath))
            return false;
        QThread::msleep(50);
    }
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == "ok\n";
}

bool SingleInstance::askToShow(const QByteArray &token)
{
    if (d->lockPath.isEmpty())
        return false;
    return d->request(singleinstance::showMessage(token), QDeadlineTimer(3000));
}

bool SingleInstance::askToQuit(int timeoutMs)
{
    if (d->lockPath.isEmpty() || !lockHeld(d->lockPath))
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    d->request(singleinstance::quitMessage(), deadline);
    // The lock goes with the process, after it has written its settings.
    while (lockHeld(d->lockPath)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
