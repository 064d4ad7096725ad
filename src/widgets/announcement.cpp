#include "announcement.h"

#include "accessiblereading.h"

#include <QAccessibleWidget>
#include <QApplication>

Announcement::Announcement(QWidget *parent) : QWidget(parent)
{
    installReading<Announcement, QAccessibleWidget, QAccessible::Notification>();
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcement::say(const QString &text)
{
    if (!QApplication::focusWidget() || !window()->isActiveWindow())
        return;
    hide();
    setAccessibleName(text);
    show();
}
