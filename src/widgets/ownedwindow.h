#pragma once

#include <QDialog>

class QPushButton;

// A window that stands beside the main window and serves it (the journeys, a route's stops): the
// main window's own colours and font, a focus mark, Return pressing the focused button, Escape
// closing it, and a place beside its owner, clear of the answer it came from. Not modal: the owner
// hides and shows it with itself. Deleted when closed.
class OwnedWindow : public QDialog
{
    Q_OBJECT

public:
    OwnedWindow(QWidget *owner, const QString &name);

protected:
    // A button that Return presses while it has the focus; no button of the window is the default,
    // so Return on a list or a field means that control's own action.
    QPushButton *button(const QString &caption, const char *name, const QString &description);
    // Once the controls are made: every control takes the window's palette, and the window takes
    // its place beside the owner, computed afresh from where the owner stands now.
    void ready();

    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_owner;
};
