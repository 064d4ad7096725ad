#include "announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWidget>

Announcement::Announcement(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (!old || old != m_speaker)
            return;
        // Later, not now: Qt reports the new focus after this signal, and a reader that still
        // had the old control as its focus would read out the description coming back.
        QTimer::singleShot(0, this, [this, speaker = m_speaker] {
            if (speaker && speaker == m_speaker)
                restore();
        });
    });
}

void Announcement::say(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (focus != m_speaker) {
        restore();
        m_speaker = focus;
        m_ownDescription = focus->accessibleDescription();
    }
    if (focus->accessibleDescription() == text) {
        // The same answer again (Find pressed twice): Qt reports no change of an equal text.
        QAccessibleEvent event(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    } else {
        focus->setAccessibleDescription(text);
    }
}

void Announcement::restore()
{
    if (m_speaker)
        m_speaker->setAccessibleDescription(m_ownDescription);
    m_speaker.clear();
    m_ownDescription.clear();
}
