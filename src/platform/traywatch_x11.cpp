// The XEmbed tray: its host is the owner of the screen's _NET_SYSTEM_TRAY_S<n> selection.
#include "traywatch_x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

// The root window of the screen Qt opened, as named by DISPLAY.
xcb_window_t rootOfDisplayScreen(xcb_connection_t *c, int *screenNumber)
{
    char *host = nullptr;
    int display = 0;
    *screenNumber = 0;
    // Only the screen number is wanted, so the host name it allocates is freed at once; screen 0
    // is preset for a DISPLAY that does not parse.
    if (xcb_parse_display(nullptr, &host, &display, screenNumber))
        std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen: asking for screen 3 on a server with two gives screen 1's root.
    for (int i = 0; i < *screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    return screen.data ? screen.data->root : XCB_NONE;
}

xcb_atom_t internAtom(xcb_connection_t *c, const QByteArray &name)
{
    // Creates the atom if the server lacks it; no reply gives XCB_NONE.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = atom ? atom->atom : XCB_NONE;
    std::free(atom);
    return result;
}

bool selectionOwned(xcb_connection_t *c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection),
                                                                           nullptr);
    // No reply counts as no owner, so no tray.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

// A native event filter for the application's lifetime: XFixes selection-notify events on the tray
// selection are turned into owner callbacks.
class XEmbedHost : public TrayHost, public QAbstractNativeEventFilter
{
public:
    XEmbedHost(xcb_atom_t trayAtom, quint8 selectionNotify, bool present, TrayHost::OwnerChanged ownerChanged)
        : m_trayAtom(trayAtom),
          m_selectionNotify(selectionNotify),
          m_presentAtStart(present),
          m_ownerChanged(std::move(ownerChanged))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~XEmbedHost() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    TrayKind kind() const override { return TrayKind::XEmbed; }
    bool presentAtStart() const override { return m_presentAtStart; }
    // Qt's own test looks at this same XEmbed tray.
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit only marks an event sent by another client, so it is masked off before
        // comparing codes.
        if ((event->response_type & 0x7f) != m_selectionNotify)
            return false;
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        // No owner means the tray window was destroyed or its client closed.
        if (notify->selection == m_trayAtom)
            m_ownerChanged(notify->owner != XCB_NONE);
        // Qt's own handling of the event goes on.
        return false;
    }

private:
    xcb_atom_t m_trayAtom;
    quint8 m_selectionNotify;  // the XFixes event code
    bool m_presentAtStart;
    TrayHost::OwnerChanged m_ownerChanged;
};

}  // namespace

std::unique_ptr<TrayHost> findXEmbedHost(TrayHost::OwnerChanged ownerChanged)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return nullptr;
    // Without XFixes no owner change can be heard, so there is no host and TrayWatch falls back on
    // Qt's answer.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return nullptr;
    // XFixes needs its version asked before its requests are used; the reply itself is not needed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    int screenNumber = 0;
    const xcb_window_t root = rootOfDisplayScreen(c, &screenNumber);
    if (root == XCB_NONE)
        return nullptr;
    // Screen 0, for example, gives _NET_SYSTEM_TRAY_S0.
    const xcb_atom_t tray = internAtom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    if (tray == XCB_NONE)
        return nullptr;
    // Input is selected before the owner is read below, so a change in between still arrives as an
    // event.
    xcb_xfixes_select_selection_input(c, root, tray,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The XFixes selection-notify code is offset from the extension's first event number, which
    // the server assigns.
    const quint8 selectionNotify = quint8(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    return std::make_unique<XEmbedHost>(tray, selectionNotify, selectionOwned(c, tray), std::move(ownerChanged));
}
