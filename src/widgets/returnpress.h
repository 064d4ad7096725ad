#pragma once

#include <QObject>

class QPushButton;

// Return and Enter press the button while it has the focus, as Space does. Qt gives that only to
// a dialog's default buttons, and a default button would take Return from the window's lists and
// fields too, so a dialog's buttons get this instead. Owned by the button.
class ReturnPress : public QObject
{
    Q_OBJECT

public:
    explicit ReturnPress(QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
