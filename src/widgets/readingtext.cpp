#include "readingtext.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>

ReadingText::ReadingText(QPlainTextEdit *text, QMenu *menu) : QObject(text), m_text(text), m_menu(menu)
{
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    // The Menu key arrives here too, at the caret.
    connect(text, &QWidget::customContextMenuRequested, this, &ReadingText::openMenu);
    text->installEventFilter(this);
    // The focus never left the text while the menu was open, so Qt tells no one it is back: a
    // screen reader that followed the menu would stay with the window. Said after the menu's
    // command, so a new text is what is heard.
    connect(menu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, &ReadingText::tellFocus, Qt::QueuedConnection); });
}

void ReadingText::tellFocus()
{
    if (!m_text->hasFocus())
        return;
    QAccessibleEvent focus(m_text, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void ReadingText::openMenu(const QPoint &point)
{
    // A desktop that also turns Shift+F10 into a menu request must not open it a second time.
    if (m_menu->isVisible())
        return;
    m_menu->popup(m_text->viewport()->mapToGlobal(point));
    const QList<QAction *> items = m_menu->actions();
    // Made current after the menu shows: that is what tells assistive technology the item has the focus.
    if (!items.isEmpty())
        m_menu->setActiveAction(items.first());
}

bool ReadingText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_text || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
        return false;
    openMenu(m_text->cursorRect().center());
    return true;
}
