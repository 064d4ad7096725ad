// An X display named by DISPLAY, or a Wayland one named by WAYLAND_DISPLAY, that takes a
// connection. Only the local sockets are tried: a display on another host is left to the toolkit.
#include "display.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connects to the local socket at path; abstract: in the abstract namespace (X servers on
// Linux listen there too).
bool answers(const QByteArray &path, bool abstract = false)
{
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || size_t(path.size()) + offset >= sizeof where.sun_path)
        return false;
    std::memcpy(where.sun_path + offset, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&where), length) == 0;
    ::close(fd);
    return connected;
}

bool xAnswers(const QByteArray &name)
{
    if (name.startsWith('/'))
        return answers(name);
    const qsizetype colon = name.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = name.left(colon);
    if (!host.isEmpty() && host != "unix")
        return true;  // over the network: the toolkit tells
    const QByteArray number = name.mid(colon + 1).split('.').value(0);
    bool ok = false;
    number.toUInt(&ok);
    if (!ok)
        return false;
    const QByteArray socket = "/tmp/.X11-unix/X" + number;
    return answers(socket, true) || answers(socket);
}

bool waylandAnswers(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    if (name.startsWith('/'))
        return answers(name);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && answers(runtime + '/' + name);
}

}  // namespace

namespace display {

QString missing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.contains("xcb") && !platform.contains("wayland"))
        return {};
    if (xAnswers(qgetenv("DISPLAY")) || waylandAnswers(qgetenv("WAYLAND_DISPLAY")))
        return {};
    return u"neither DISPLAY nor WAYLAND_DISPLAY names a display that answers"_qs;
}

}  // namespace display
