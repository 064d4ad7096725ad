#include "cooltrayicon.h"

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
    : QObject(window), m_window(window), m_icon(new QSystemTrayIcon(window->windowIcon(), this))
{
    setObjectName(QStringLiteral("CoolTrayIcon"));
    // The menu opens on a right click; left clicks and double clicks do nothing,
    // since the menu has no default item.
    m_icon->setContextMenu(menu);
    m_icon->show();
    window->installEventFilter(this);
}

CoolTrayIcon::~CoolTrayIcon()
{
    m_icon->hide();
}

bool CoolTrayIcon::trayAvailable()
{
    return probe() ? probe()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void CoolTrayIcon::setAvailabilityProbe(std::function<bool()> p)
{
    probe() = std::move(p);
}

void CoolTrayIcon::showMainForm()
{
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void CoolTrayIcon::hideMainForm()
{
    m_window->hide();
}

bool CoolTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && MinimizeToTray
        && m_window->isMinimized() && trayAvailable()) {
        // Hiding inside the state change would fight the window manager's own handling.
        QTimer::singleShot(0, this, [this] {
            if (m_window->isMinimized())
                hideMainForm();
        });
    }
    return QObject::eventFilter(watched, event);
}
