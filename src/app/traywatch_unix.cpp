/*
 * Works out once, at construction, which kind of tray is in use and then follows its host by
 * events alone. A StatusNotifier tray is followed through a D-Bus service watcher on the watcher's
 * bus name. An XEmbed tray is followed through XFixes selection events, caught by a native event
 * filter installed on the application. Both paths end in ownerChanged, which emits came or gone
 * only when presence flips. Without XCB only the StatusNotifier kind can be watched.
 */
#include "traywatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#ifdef ZELTA_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#endif

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

TrayWatch::TrayWatch(QObject *parent) : QObject(parent)
{
    // StatusNotifier is tried first; with neither kind found, m_kind stays None and nothing is
    // watched.
    if (statusNotifierHostThere())
        watchStatusNotifier();
    else if (watchXEmbed())
        m_kind = Kind::XEmbed;
}

TrayWatch::~TrayWatch()
{
    // m_selectionNotify is nonzero only once watchXEmbed has installed the filter, so only then is
    // there one to remove.
    if (m_selectionNotify != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The same test Qt makes when it chooses the tray: a watcher with a host registered.
bool TrayWatch::statusNotifierHostThere()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without the watcher's name on the bus, the answer is no and no call is made.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get);
    // An error reply, an empty reply or a false value all count as no host.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

void TrayWatch::watchStatusNotifier()
{
    m_kind = Kind::StatusNotifier;
    // A host was just seen registered, so the tray starts as present.
    m_present = true;
    m_busWatcher = new QDBusServiceWatcher(kWatcherService, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_busWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { ownerChanged(!newOwner.isEmpty()); });
}

bool TrayWatch::available() const
{
    if (m_kind == Kind::StatusNotifier) {
        // Qt would still answer yes from the XEmbed tray of the screen, where the icon is not.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        // Only the watcher's name is checked here, not whether a host is registered with it.
        return bus.isConnected() && bus.interface()->isServiceRegistered(kWatcherService);
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayWatch::ownerChanged(bool present)
{
    // A repeated report of the same state emits nothing.
    if (present == m_present)
        return;
    m_present = present;
    if (present)
        emit came();
    else
        emit gone();
}

#ifdef ZELTA_HAVE_XCB

bool TrayWatch::watchXEmbed()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    // The XFixes version is agreed before any XFixes request; its reply is only freed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    // The screen Qt opened, as named by DISPLAY.
    char *host = nullptr;
    int display = 0;
    int screenNumber = 0;
    // A null name parses DISPLAY; if parsing fails, screenNumber stays 0, and the host part is
    // never used.
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    // With screenNumber 2 and three screens, this takes two steps; a number past the last screen
    // stops on the last one.
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    if (!screen.data)
        return false;

    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    m_trayAtom = atom->atom;
    std::free(atom);

    // Events are selected before the owner is read, so a change in between still arrives.
    xcb_xfixes_select_selection_input(c, screen.data->root, m_trayAtom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_trayAtom), nullptr);
    m_present = owner && owner->owner != XCB_NONE;
    std::free(owner);
    // XFixes event codes are offsets from the extension's first event code.
    m_selectionNotify = quint8(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

bool TrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_selectionNotify == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; it is masked so those match as well.
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection == m_trayAtom)
        ownerChanged(notify->owner != XCB_NONE);
    // Qt's own handling of the event goes on.
    return false;
}

#else

bool TrayWatch::watchXEmbed()
{
    return false;
}

bool TrayWatch::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

#endif
