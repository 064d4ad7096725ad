#include "ownerfollower.h"

#include <QEvent>
#include <QWidget>

#include <utility>

OwnerFollower::OwnerFollower(QWidget *window, QWidget *owner) : QObject(window), m_window(window), m_owner(owner)
{
    owner->installEventFilter(this);
}

bool OwnerFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner || event->spontaneous())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Hide && m_window->isVisible()) {
        m_hiddenWithOwner = true;
        m_window->hide();
    } else if (event->type() == QEvent::Show && std::exchange(m_hiddenWithOwner, false)) {
        // A minimize of the owner by the desktop minimizes this window too; shown minimized, it
        // would take the owner back down with it (the window manager minimizes a window's family).
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
    }
    return QObject::eventFilter(watched, event);
}
