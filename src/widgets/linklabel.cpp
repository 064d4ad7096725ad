#include "linklabel.h"

#include "accessiblereading.h"
#include "labelaccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <utility>

namespace {

// A link label is read as a link whose press action clicks it.
class LinkAccessible : public LabelAccessible
{
public:
    using LabelAccessible::LabelAccessible;

    QStringList actionNames() const override
    {
        if (widget()->isEnabled())
            return {pressAction()};
        return LabelAccessible::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled()) {
            static_cast<LinkLabel *>(widget())->pressAction();
            return;
        }
        LabelAccessible::doAction(actionName);
    }
};

}  // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : SizedLabel(text, parent)
{
    installReading<LinkLabel, LinkAccessible, QAccessible::Link>();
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
    // A link to something else now.
    m_lastClick.invalidate();
    m_lastPressAction.invalidate();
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

namespace {

bool within(const QElapsedTimer &since, int ms)
{
    return since.isValid() && since.elapsed() < ms;
}

}  // namespace

// A screen reader's click is not always one. When Orca 43 does not see the pointer move after
// its click, it clicks again at the link's centre and then presses the link through its action;
// both clicks may reach the program late, together, as a double click, and after the press
// action. One page for all three.
void LinkLabel::pressAction()
{
    const bool clickedJustNow = within(m_lastClick, kOneActivation);
    m_lastPressAction.start();
    if (!clickedJustNow)
        emit clicked();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click on this link, not one that began on another control.
    m_doubleClick = event->button() == Qt::LeftButton && within(m_lastClick, kOneActivation);
    SizedLabel::mouseDoubleClickEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool second = std::exchange(m_doubleClick, false);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !second) {
        m_lastClick.start();
        if (!within(m_lastPressAction, kOneActivation))
            emit clicked();
    }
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
        // A held key opens the page once, not once per repeat; each press of its own is meant.
        if (!event->isAutoRepeat()) {
            m_lastClick.invalidate();
            m_lastPressAction.invalidate();
            emit clicked();
        }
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
