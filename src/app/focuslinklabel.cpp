/*
 * Makes a link label reachable by Tab and usable from the keyboard, and draws the style's focus
 * frame over the finished label while it has the focus.
 */
#include "focuslinklabel.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

FocusLinkLabel::FocusLinkLabel(const QString &text, QWidget *parent) : LinkLabel(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
    // Room for the focus frame, so it never crosses the letters.
    setContentsMargins(1, 1, 1, 1);
    adjustSize();
}

void FocusLinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key clicks only once, but its repeats are still accepted, so they never reach the
        // parent widget.
        if (!event->isAutoRepeat())
            emit clicked();
        event->accept();
        return;
    default:
        LinkLabel::keyPressEvent(event);
    }
}

void FocusLinkLabel::paintEvent(QPaintEvent *event)
{
    LinkLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A second painter, made after the label has painted itself, so the frame lies on top of it.
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The frame gets the window colour as its background, so the style can draw the frame to stand
    // out against it.
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
