#pragma once

#include <QObject>

class QWidget;

// Hides a window standing over its owner when the program hides the owner (to the tray), and
// shows it back with the owner, in the normal state. A minimize by the desktop is the desktop's
// own and is left to it. Belongs to the window it moves.
class OwnerFollower : public QObject
{
    Q_OBJECT

public:
    OwnerFollower(QWidget *window, QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QWidget *m_owner;
    bool m_hiddenWithOwner = false;
};
