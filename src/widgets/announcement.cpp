#include "announcement.h"

#include "accessiblereading.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

const QString kBarName = QStringLiteral("AnnouncementBar");

// Orca names the role of a notification before its text ("notification …", in English) unless it
// stands in a status bar: the notification stands in one of its own, which shows nothing.
QWidget *statusBarIn(QWidget *parent)
{
    static const bool installed =
        (QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
             if (className == QLatin1String("QWidget") && object && object->objectName() == kBarName)
                 return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StatusBar);
             return nullptr;
         }),
         true);
    Q_UNUSED(installed);
    auto *bar = new QWidget(parent);
    bar->setObjectName(kBarName);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setGeometry(0, 0, 1, 1);
    bar->show();  // also when made after its window came into view
    return bar;
}

}  // namespace

Announcement::Announcement(QWidget *parent) : QWidget(statusBarIn(parent))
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
    m_last = text;
    if (!QApplication::focusWidget() || !window()->isActiveWindow())
        return;
    hide();
    setAccessibleName(text);
    show();
}

void Announcement::repeatOnActivation()
{
    window()->installEventFilter(this);
}

bool Announcement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        window()->removeEventFilter(this);
        // Queued: the focus of the window that has just become active is told first.
        QTimer::singleShot(0, this, [this] {
            if (!m_last.isEmpty())
                say(m_last);
        });
    }
    return QWidget::eventFilter(watched, event);
}
