// The X startup notification (freedesktop.org's startup-notification protocol): the id goes on
// the window as _NET_STARTUP_ID, and a "remove" message to the root window ends the launch.
#include "startupnotice.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The message, in pieces of 20 bytes, the first of its own type; its closing NUL included.
void broadcast(xcb_connection_t *c, xcb_window_t root, xcb_window_t from, const QByteArray &message)
{
    const xcb_atom_t begin = atomNamed(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atomNamed(c, "_NET_STARTUP_INFO");
    const QByteArray bytes = message + '\0';
    for (qsizetype at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + at, size_t(qMin<qsizetype>(20, bytes.size() - at)));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
}

}  // namespace

namespace startupnotice {

void complete(QWidget &window, const QByteArray &startupId)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || startupId.isEmpty())
        return;
    const auto id = xcb_window_t(window.winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atomNamed(c, "_NET_STARTUP_ID"), atomNamed(c, "UTF8_STRING"), 8,
                        quint32(startupId.size()), startupId.constData());
    QByteArray quoted = startupId;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    broadcast(c, root, id, "remove: ID=\"" + quoted + '"');
    xcb_flush(c);
}

}  // namespace startupnotice
