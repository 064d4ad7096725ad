/*
 * Speaks a short text to assistive technology through a hidden one-pixel widget that reports
 * itself as a notification. say() sets the widget's accessible name and shows it again, but only
 * while some control has the focus in the active window.
 */
#include "announcement.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace {

QAccessibleInterface *notificationFactory(const QString &className, QObject *object)
{
    if (className == u"Announcement" && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

}  // namespace

Announcement::Announcement(QWidget *parent) : QWidget(parent)
{
    // The static initialiser runs installFactory only on the first construction, however many of
    // these widgets are made.
    static const bool installed = (QAccessible::installFactory(notificationFactory), true);
    Q_UNUSED(installed);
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
    // Hiding before renaming and showing again shows the widget anew on each call, even when the
    // text repeats.
    hide();
    setAccessibleName(text);
    show();
}
