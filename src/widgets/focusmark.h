#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// A ring 2 px wide, in the window's text colour, just outside whichever control of the window has
// the keyboard focus: lists (with rows or none), the joke and links show no mark of their own that
// can be seen, and the styles' own marks are 1 px. It follows the focus, hides while the focus is in
// another window, and never takes a click. Owned by the window.
class FocusMark : public QObject
{
    Q_OBJECT

public:
    explicit FocusMark(QWidget *window);

    // The control the ring stands around now; none while it is hidden.
    QWidget *marked() const;

private:
    void follow(QWidget *focused);

    QWidget *m_window;
    // Lives among the marked control's siblings, so it goes when they go (a list of links rebuilt).
    QPointer<QFocusFrame> m_ring;
};
