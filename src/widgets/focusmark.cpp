#include "focusmark.h"

#include <QApplication>
#include <QFocusFrame>

namespace {

// The control the rider sees: a box's edit is its box's focus proxy, and a ring inside the box
// would cover its frame.
QWidget *shownControl(QWidget *focused)
{
    QWidget *control = focused;
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control
           && !control->parentWidget()->isWindow())
        control = control->parentWidget();
    return control;
}

}  // namespace

FocusMark::FocusMark(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    follow(QApplication::focusWidget());
}

QWidget *FocusMark::marked() const
{
    return m_ring && m_ring->isVisible() ? m_ring->widget() : nullptr;
}

void FocusMark::follow(QWidget *focused)
{
    if (!focused || focused->window() != m_window || focused == m_window) {
        if (m_ring)
            m_ring->setWidget(nullptr);  // and hides
        return;
    }
    if (!m_ring) {
        m_ring = new QFocusFrame(m_window);
        // Qt leaves focus frames out of the accessibility tree: nothing for a screen reader to stop at.
        m_ring->setObjectName(QStringLiteral("FocusMark"));
    }
    m_ring->setWidget(shownControl(focused));
}
