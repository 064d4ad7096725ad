#include "cooltrayicon.h"

#include "traywatch.h"
#include "windowsystem.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

std::function<bool()> &probe()
{
    static std::function<bool()> current;
    return current;
}

}  // namespace

CoolTrayIcon::CoolTrayIcon(QWidget *window, QMenu *menu)
    : QObject(window),
      m_window(window),
      m_icon(new QSystemTrayIcon(window->windowIcon(), this)),
      // After the icon, so it watches the kind of tray Qt chose for it.
      m_watch(new TrayWatch(this))
{
    setObjectName(QStringLiteral("CoolTrayIcon"));
    // The menu opens on a right click; left clicks and double clicks do nothing,
    // since the menu has no default item.
    m_icon->setContextMenu(menu);
    // On Wayland an icon has only a StatusNotifier tray to go to; with none there
    // at start Qt never finds one later, and asking it to try only prints a warning.
    if (m_watch->kind() != TrayWatch::Kind::None || !windowsystem::onWayland())
        m_icon->show();
    window->installEventFilter(this);
    connect(m_watch, &TrayWatch::gone, this, &CoolTrayIcon::trayGone);
}

CoolTrayIcon::~CoolTrayIcon()
{
    m_icon->hide();
}

bool CoolTrayIcon::trayAvailable() const
{
    return probe() ? probe()() : m_watch->available();
}

void CoolTrayIcon::setAvailabilityProbe(std::function<bool()> p)
{
    probe() = std::move(p);
}

void CoolTrayIcon::showMainForm()
{
    m_hiddenInTray = false;
    // On Wayland the compositor alone gives the focus, to the window it maps.
    const bool canActivate = !windowsystem::onWayland();
    Qt::WindowStates state = m_window->windowState() & ~Qt::WindowMinimized;
    if (canActivate)
        state |= Qt::WindowActive;
    m_window->setWindowState(state);
    m_window->show();
    m_window->raise();
    if (canActivate)
        m_window->activateWindow();
}

void CoolTrayIcon::hideMainForm()
{
    m_hiddenInTray = true;
    m_window->hide();
}

void CoolTrayIcon::trayGone()
{
    // With no tray to show the icon, nothing would bring the window back.
    if (m_hiddenInTray)
        showMainForm();
}

bool CoolTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && MinimizeToTray && m_window->isMinimized()
        && trayAvailable()) {
        // Hiding inside the state change would fight the window manager's own handling.
        QTimer::singleShot(0, this, [this] {
            if (m_window->isMinimized())
                hideMainForm();
        });
    }
    return QObject::eventFilter(watched, event);
}
