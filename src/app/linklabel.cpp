/*
 * Turns a sized label into a link. The constructor underlines the font and sets the hand cursor
 * and the normal colour. followText runs after every setText and setDescriptions, keeping the
 * focus policy and the accessible description in step with whether any text is shown. A left
 * release inside the label emits clicked, and so do Enter, Return or Space with no modifier but
 * the keypad's. Move and leave events go out as signals, so a caller can recolour the link with
 * setColor. The focus frame is drawn over the label's own painting only while it has focus.
 */
#include "linklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : SizedLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);  // move events without a pressed button, for the hover colour
    setColor(kNormal);
    followText();
}

void LinkLabel::setText(const QString &text)
{
    SizedLabel::setText(text);
    followText();
}

void LinkLabel::setDescriptions(const QString &shown, const QString &empty)
{
    m_shownDescription = shown;
    m_emptyDescription = empty;
    followText();
}

// Tab only: a click opens the link and need not take the focus from where the user works.
void LinkLabel::followText()
{
    const bool shown = !text().isEmpty();
    setFocusPolicy(shown ? Qt::TabFocus : Qt::NoFocus);
    const QString description = shown ? m_shownDescription : m_emptyDescription;
    // Compared first, so a setText that keeps the link shown, or keeps it empty, leaves the
    // description as it is.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void LinkLabel::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor LinkLabel::color() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the label and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    SizedLabel::mouseReleaseEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    SizedLabel::mouseMoveEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    emit mouseLeft();
    SizedLabel::leaveEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // A held key opens the page once, not once per repeat.
        if (!event->isAutoRepeat())
            emit clicked();
        event->accept();
        return;
    }
    SizedLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    SizedLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
