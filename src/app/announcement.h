#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Says a short text to assistive technology without moving the keyboard focus.
//
// Qt 6.4 has no announcement call, and screen readers pass over name changes of a
// label that has no focus. What they do present is a change of the focused control's
// description, so the text becomes that description until the focus moves on, when
// the control's own description comes back.
class Announcement : public QObject
{
    Q_OBJECT

public:
    explicit Announcement(QObject *parent = nullptr);

    // Says text through the control that has the focus; with no focus (the window not
    // yet shown, or inactive) there is no one listening and nothing is said.
    void say(const QString &text);

private:
    void restore();

    QPointer<QWidget> m_speaker;  // the control whose description carries the text
    QString m_ownDescription;
};
